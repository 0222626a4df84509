#pragma once
// Keeps a handle on the material of an instanced-drawing object: before the
// first frame it takes the renderer of `_instancingObject` and stores that
// renderer's shared material (the one every user of it draws with, never a
// copy of its own). A missing object or renderer ends the step with a
// missing-reference error. It does nothing every frame.
#include "platform/core/engine.h"
#include "platform/render/fwd.h"

class Vived2020ORAnimationBManager : public engine::Behaviour {
    VZ_BEHAVIOUR(Vived2020ORAnimationBManager)
  public:
    void Start() override;
    void Describe(engine::FieldVisitor& v) override;

    // For tests and diagnostics.
    engine::Material* instancingMat() const;

  private:
    engine::Ref<engine::Node> _instancingObject;  // authored
    engine::Ref<engine::Material> _instancingMat;
};
