/*
 * Steps a test World frame by frame and reads back what LightTick and UnactiveAfterPlaying did to
 * their nodes. LightTick rewrites the intensity of the light beside it, so samples are taken after
 * each frame and compared with a second World. UnactiveAfterPlaying acts once, ahead of the node's
 * other steps, which StepCounter makes visible.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "misc/light_tick.h"
#include "misc/unactive_after_playing.h"
#include "misc_fixture.h"
#include "platform/render/light.h"

namespace vztest {

class LightAndActivity : public WorldTest {};

TEST_F(LightAndActivity, LightTickFlickersWithinItsBoundsFromTheSharedGenerator) {
    auto* light = Node("Lamp")->AddComponent<engine::Light>();
    light->node()->AddComponent<LightTick>();
    // Both start outside the flicker's range, on the wrong side, so the first sample replaces
    // them.
    float lo = 10, hi = 0;
    std::vector<float> seen;
    for (int i = 0; i < 2000; ++i) {
        Frame();
        seen.push_back(light->intensity);
        lo = std::min(lo, light->intensity);
        hi = std::max(hi, light->intensity);
    }
    EXPECT_GE(lo, 1.4f);
    EXPECT_LE(hi, 1.8f);
    // The margin of 0.01 is a fortieth of the 0.4 range; 2000 evenly spread draws put about 50
    // inside it.
    EXPECT_LT(lo, 1.41f) << "the whole range is used";
    EXPECT_GT(hi, 1.79f);

    // The same seed repeats the flicker: it draws from the World's generator.
    engine::World again;
    auto* light2 = again.CreateNode("Lamp")->AddComponent<engine::Light>();
    light2->node()->AddComponent<LightTick>();
    // Exact equality needs both Worlds to draw the same numbers in the same order.
    for (int i = 0; i < 5; ++i) {
        again.Step(kDt);
        EXPECT_EQ(light2->intensity, seen[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(LightAndActivity, LightTickWithoutALightIsTheEnginesErrorEachFrame) {
    Node("Bare")->AddComponent<LightTick>();
    // Two frames give two errors: a failed step is tried again in the next frame.
    Frames(2);
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(log().Contains("'Bare' has no Light"));
}

// Counts the frame steps of its node.
class StepCounter : public engine::Behaviour {
    VZ_BEHAVIOUR(StepCounter)
  public:
    int steps = 0;
    void Update() override { ++steps; }
};

TEST_F(LightAndActivity, UnactiveAfterPlayingDeactivatesItsNodeOnceBeforeItsFirstFrame) {
    engine::Node* n = Node("Intro");
    n->AddComponent<UnactiveAfterPlaying>();
    auto* counter = n->AddComponent<StepCounter>();
    Frame();
    EXPECT_FALSE(n->activeSelf());
    EXPECT_EQ(counter->steps, 0) << "the node's other behaviours do not run";
    // The single deactivation is spent, so all three frames now count.
    n->SetActive(true);
    Frames(3);
    EXPECT_TRUE(n->activeSelf()) << "only once in its life";
    EXPECT_EQ(counter->steps, 3);
}

TEST_F(LightAndActivity, UnactiveAfterPlayingOnANodeThatStartsInactiveWaitsForItsActivation) {
    engine::Node* n = Node("Later");
    n->SetActive(false);
    n->AddComponent<UnactiveAfterPlaying>();
    Frames(3);
    EXPECT_FALSE(n->activeSelf());
    n->SetActive(true);
    EXPECT_TRUE(n->activeSelf());
    Frame();
    EXPECT_FALSE(n->activeSelf()) << "deactivated before its first frame";
    n->SetActive(true);
    Frames(2);
    EXPECT_TRUE(n->activeSelf());
}

}  // namespace vztest
