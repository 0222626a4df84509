// The timeline test tool: 30 frames a second, and key P plays its player.
#include "facade/test_animation_player.h"

#include <gtest/gtest.h>

#include "platform/input/input_state.h"
#include "support/world_fixture.h"

namespace vztest {

// The tool and the player sit on separate nodes, joined only by the tool's animationPlayer field,
// which a test can clear.
class AnimationPlayerTool : public WorldTest {
  protected:
    TestAnimationPlayer* tool = nullptr;
    engine::PlayableDirector* director = nullptr;
    // While set, P is pressed in the Events phase of every frame, so a test raises it for a single
    // Frame.
    bool pressP = false;

    engine::Registration _keys;

    void SetUp() override {
        _keys = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            if (pressP) engine::InputState::Of(w).PressKey("p");
        });
        engine::Node* player = Node("Player");
        auto* asset = world.CreateObject<engine::TimelineAsset>();
        asset->SetDuration(10);
        director = player->AddComponent<engine::PlayableDirector>();
        director->playableAsset = asset;
        tool = Node("Tool")->AddComponent<TestAnimationPlayer>();
        tool->animationPlayer = player->AddComponent<TimelineAnimationPlayer>();
    }
};

TEST_F(AnimationPlayerTool, SetsThirtyFramesASecondAndPlaysFromTheStartOnP) {
    Frame();
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    Seconds(1);
    EXPECT_EQ(director->state(), engine::PlayState::Paused);
    // A time other than 0 tells playing from the start apart from merely resuming.
    director->time = 4;
    pressP = true;
    Frame();
    pressP = false;
    EXPECT_EQ(director->state(), engine::PlayState::Playing);
    // The frame of the press already advances the clock, so 1 + 29 frames make exactly one second.
    Frames(29);
    EXPECT_NEAR(director->time, 1.0, 1e-9);  // from 0, not from where it stood
}

TEST_F(AnimationPlayerTool, WithoutAPlayerTheKeyEndsItsStepWithAnError) {
    tool->animationPlayer = nullptr;
    // A missing player goes unreported while the key is up; only the press uses it.
    Frames(3);
    EXPECT_EQ(log().ErrorCount(), 0);
    pressP = true;
    Frame();
    EXPECT_EQ(log().ErrorCount(), 1);
}

}  // namespace vztest
