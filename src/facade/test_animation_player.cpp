/*
 * Binds key P to an authored timeline player, for trying one animation by hand.
 */
#include "facade/test_animation_player.h"

#include "platform/input/input.h"

void TestAnimationPlayer::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("animationPlayer", animationPlayer);
}

void TestAnimationPlayer::Start() {
    engine::Application::SetTargetFrameRate(30);
}

void TestAnimationPlayer::Update() {
    if (!engine::Input::GetKeyDown("p")) return;
    // play() resets the player's flags and time, so a press during playback starts over.
    animationPlayer->play();
    engine::Debug::Log("TestAnimationPlayer: key P plays '" + animationPlayer->node()->name + "'");
}
