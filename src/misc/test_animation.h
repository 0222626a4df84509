#pragma once
// Keyboard test tool: key A restarts the animator's state "CINEMA_4D____"
// from its beginning, also while it plays, and says so in the log.
#include "platform/anim/fwd.h"
#include "platform/core/engine.h"

class TestAnimation : public engine::Behaviour {
    VZ_BEHAVIOUR(TestAnimation)
  public:
    engine::Ref<engine::Animator> animator;

    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
};
