#pragma once
// Every frame, places the emitter shape of the particle system on this node
// where `transformFrom` sits relative to the parent of `root`: the local
// placements from `transformFrom` up to and including `root`, composed and
// decomposed into position, rotation and scale (a mirror in the chain comes out
// as positive scales). Runs after the other behaviours (order 1), once they have
// moved their nodes.
#include "platform/core/engine.h"
#include "platform/media/particles/fwd.h"

class TransformParticleShape : public engine::Behaviour {
    VZ_BEHAVIOUR(TransformParticleShape)
  public:
    static constexpr int EXECUTION_ORDER = 1;

    engine::Ref<engine::Node> transformFrom;
    // `transformFrom` or one of its ancestors; anything else is the engine's
    // error once the climb runs out of parents.
    engine::Ref<engine::Node> root;

    int ExecutionOrder() const override { return EXECUTION_ORDER; }
    void Start() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    engine::Ref<engine::ParticleSystem> _pSystem;
};
