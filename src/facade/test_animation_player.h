#pragma once
// A test tool: runs the app at 30 frames a second and plays a timeline player
// when the key P goes down.
#include "facade/timeline_animation_player.h"
#include "platform/core/engine.h"

class TestAnimationPlayer : public engine::Behaviour {
    VZ_BEHAVIOUR(TestAnimationPlayer)
  public:
    engine::Ref<TimelineAnimationPlayer> animationPlayer;

    void Start() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
};
