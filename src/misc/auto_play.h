#pragma once
// Before its first frame, starts the vertex animation "CINEMA_4D____" of the
// MeshAnimator on its own node, at a random offset of 0 to 3 s from the
// World's shared generator when `isAnimationRandomDelay` is on (so a crowd of
// copies does not move in step), else at 0 with no number drawn.
#include "platform/anim/fwd.h"
#include "platform/core/engine.h"

class AutoPlay : public engine::Behaviour {
    VZ_BEHAVIOUR(AutoPlay)
  public:
    static constexpr const char* ANIMATION_NAME = "CINEMA_4D____";
    static constexpr float MAX_DELAY_SECONDS = 3.0f;

    bool isAnimationRandomDelay = true;

    void Start() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    engine::Ref<engine::MeshAnimator> BodyMeshAnimator;
};
