/*
 * Runs tweens on a world's frames and checks when values arrive, how they are eased and what ends
 * a tween early. The fixture installs the tween runner and makes the node that owns the tweens;
 * Start then records the updated values and counts completions. A frame lasts 1/30 s, so the
 * number of recorded values tells how many steps a tween took.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include "support/core_world_fixture.h"

namespace vztest {

using engine::Ease;
using engine::Tween;

class Tweens : public CoreWorldTest {
  protected:
    std::vector<float> values;
    int completed = 0;
    engine::Node* owner = nullptr;
    void SetUp() override {
        engine::TweenRunner::Install(world);
        owner = Node("owner");
    }
    void Start(float from, float to, double seconds, Ease ease) {
        Tween::Value(owner, from, to, seconds)
            .SetEase(ease)
            .OnUpdate([this](float v) { values.push_back(v); })
            .OnComplete([this] { ++completed; });
    }
};

TEST_F(Tweens, FirstStepNextFrameAndExactEndValue) {
    Start(0.5f, 1.0f, 0.1, Ease::InOutSine);
    EXPECT_TRUE(values.empty());
    Frames(5);
    ASSERT_EQ(values.size(), 3u);  // 1/30, 2/30, 3/30 = 0.1 s
    // The first step is a third of the way through, where the sine ease gives (1 - cos 60°) / 2 =
    // 0.25, so the value is 0.625.
    EXPECT_NEAR(values[0], 0.5f + 0.5f * (1 - std::cos(M_PI / 3)) / 2, 1e-6);
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(Tweens, EaseCurves) {
    struct Case {
        Ease ease;
        double t;
        double want;
    } cases[] = {
        {Ease::Linear, 0.25, 0.25},
        {Ease::InOutSine, 0.5, 0.5},
        {Ease::InOutSine, 0.25, (1 - std::cos(M_PI * 0.25)) / 2},
        {Ease::OutExpo, 0.5, 1 - std::pow(2.0, -5.0)},
        {Ease::OutExpo, 0.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.want, 1e-12);
}

TEST_F(Tweens, CancelByOwnerStopsSetterAndCompletion) {
    Start(0, 1, 1.0, Ease::Linear);
    Frames(2);
    Tween::Cancel(owner);
    Frames(40);
    // One value for each of the two frames before the cancel.
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(completed, 0);
}

TEST_F(Tweens, EndWithTheirOwnerNode) {
    Start(0, 1, 1.0, Ease::Linear);
    world.Destroy(owner);
    Frames(40);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(completed, 0);
}

TEST_F(Tweens, ZeroDurationDeliversTheEndAtItsFirstStep) {
    Start(3, 7, 0.0, Ease::OutExpo);
    Frame();
    EXPECT_EQ(values, std::vector<float>{7});
    EXPECT_EQ(completed, 1);
}

TEST_F(Tweens, ACompletionMayStartTheNextTween) {
    Tween::Value(owner, 0, 1, 0.1).OnComplete([this] { Start(1, 0, 0.2, Ease::InOutSine); });
    Frames(3);
    // The first tween has no update callback, so nothing is recorded while it runs. The second
    // starts inside its completion on frame 3, takes its first step on frame 4 and needs six steps
    // for 0.2 s.
    EXPECT_TRUE(values.empty());
    Frames(6);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 0.0f);
    EXPECT_EQ(values.size(), 6u);
}

}  // namespace vztest
