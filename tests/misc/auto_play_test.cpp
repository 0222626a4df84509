// AutoPlay: the animation "CINEMA_4D____" of its node's mesh animator started
// before the first frame, at 0 or at a random delay, and the faults.
#include "misc/auto_play.h"

#include "support/mesh_animator_fixture.h"

using namespace engine;

namespace {

class AutoPlayTest : public vztest::MeshAnimatorWorld {
  protected:
    // The wanted range comes second, so playing simply the first entry, Idle, would fail the
    // checks.
    void SetUp() override { Ranges({{"Idle", 0, 9, 10}, {"CINEMA_4D____", 10, 39, 30}}); }
};

TEST_F(AutoPlayTest, WithoutDelayPlaysTheFirstNamedRangeAtZeroAndDrawsNoNumber) {
    auto* play = bird->AddComponent<AutoPlay>();
    play->isAnimationRandomDelay = false;
    Random::InitState(7);
    // The first number after seed 7. With the same seed set again before the frame, a draw made by
    // AutoPlay would leave the generator at its second number, and the comparison would fail.
    const float expectedNext = [] {
        Random::InitState(7);
        return Random::value();
    }();
    Random::InitState(7);
    Frame();
    EXPECT_EQ(Random::value(), expectedNext) << "no number was drawn";

    EXPECT_TRUE(animator->isPlaying());
    EXPECT_EQ(animator->current(), "CINEMA_4D____");
    EXPECT_EQ(Property("_OffsetSeconds"), 0.0f);
    EXPECT_EQ(Property("_StartFrame"), 10.0f);
    EXPECT_EQ(Property("_EndFrame"), 39.0f);
    // Both ends count: 39 - 10 + 1 = 30.
    EXPECT_EQ(Property("_FrameCount"), 30.0f);
}

TEST_F(AutoPlayTest, WithDelayTheOffsetIsTheSharedGeneratorsNextNumberInZeroToThree) {
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        Random::InitState(seed);
        const float expected = Random::Range(0.0f, 3.0f);
        engine::Node* copy = Node("Copy");
        copy->AddComponent<MeshRenderer>()->sharedMaterial = shared;
        copy->AddComponent<MeshAnimator>()->animations.Add({"CINEMA_4D____", 0, 29, 30});
        // The delay flag is left alone, so this also tests that the random delay is on by default.
        copy->AddComponent<AutoPlay>();
        // Seeded again just before the frame, so that the component's draw is the first one.
        // Copies from earlier rounds have already started and must not draw again, or the offset
        // would differ.
        Random::InitState(seed);
        Frame();
        const float offset = copy->GetComponent<MeshAnimator>()->properties().at("_OffsetSeconds");
        EXPECT_EQ(offset, expected) << "seed " << seed;
        EXPECT_GE(offset, 0.0f);
        EXPECT_LE(offset, 3.0f);
    }
}

TEST_F(AutoPlayTest, AMissingAnimatorOrAnimationEndsTheStepWithANamedError) {
    engine::Node* bare = Node("Bare");
    bare->AddComponent<AutoPlay>();
    Frame();
    EXPECT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains("AutoPlay on 'Bare'"));
    EXPECT_TRUE(log().Contains("MeshAnimator"));

    // The animator stays but loses the wanted name, which leads to the second kind of failure.
    animator->animations.Clear();
    animator->animations.Add({"Walk", 0, 9, 10});
    bird->AddComponent<AutoPlay>();
    Frame();
    // The count is cumulative: one error from the bare node and one from this one, so the first
    // component has not logged again.
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(log().Contains("no animation 'CINEMA_4D____' (it has Walk)"));
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_FALSE(renderer->hasOwnMaterial()) << "nothing written";
}

}  // namespace
