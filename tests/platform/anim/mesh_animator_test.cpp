// The mesh animator's play operation: the first range of the name and the
// offset handed to this renderer's own material, and the faults that write
// nothing.
#include "support/mesh_animator_fixture.h"

using namespace engine;

namespace {

// Two ranges share the name "Fly" and differ in all their numbers, so the values a test reads back
// show which one was chosen.
class MeshAnimatorTest : public vztest::MeshAnimatorWorld {
  protected:
    // "Fly" twice: the first is played.
    void SetUp() override {
        Ranges({{"Idle", 0, 9, 10}, {"Fly", 10, 39, 30}, {"Fly", 50, 59, 10}});
    }
};

TEST_F(MeshAnimatorTest, PlayWritesTheFirstNamedRangeAndTheOffsetOnThisRendererAlone) {
    // A second renderer on the same shared material: a write to that material, or to the wrong
    // renderer, would show up here.
    MeshRenderer* other = Node("Other")->AddComponent<MeshRenderer>();
    other->sharedMaterial = shared;
    animator->Play("Fly", 1.25f);
    EXPECT_TRUE(animator->isPlaying());
    EXPECT_EQ(animator->current(), "Fly");
    EXPECT_EQ(Property("_OffsetSeconds"), 1.25f);
    EXPECT_EQ(Property("_StartFrame"), 10.0f);
    EXPECT_EQ(Property("_EndFrame"), 39.0f);
    // Frames 10 to 39 count both ends: 39 - 10 + 1 = 30. The second "Fly" would have given 50, 59
    // and 10.
    EXPECT_EQ(Property("_FrameCount"), 30.0f);
    EXPECT_FALSE(shared->HasProperty("_StartFrame")) << "the shared material keeps its values";
    EXPECT_FALSE(other->hasOwnMaterial());

    animator->Play("Idle", 0.0f);
    EXPECT_EQ(Property("_StartFrame"), 0.0f);
    EXPECT_EQ(Property("_FrameCount"), 10.0f);
    EXPECT_EQ(Property("_OffsetSeconds"), 0.0f);
}

TEST_F(MeshAnimatorTest, AnUnknownNameOrAMissingRendererWritesNothing) {
    try {
        animator->Play("Swim", 0.0f);
        FAIL() << "no range is called Swim";
    } catch (const OutOfRangeError& e) {
        // The message lists the range names in their stored order, duplicates included.
        EXPECT_STREQ(e.what(), "MeshAnimator.Play: no animation 'Swim' (it has Idle, Fly, Fly)");
    }
    EXPECT_FALSE(animator->isPlaying());
    EXPECT_FALSE(renderer->hasOwnMaterial());

    // This node has the range but no MeshRenderer, so the name is found and the missing renderer
    // alone makes Play throw.
    MeshAnimator* bare = Node("Bare")->AddComponent<MeshAnimator>();
    bare->animations.Add({"Fly", 0, 1, 2});
    EXPECT_THROW(bare->Play("Fly", 0.0f), MissingReferenceError);
    EXPECT_FALSE(bare->isPlaying());
    EXPECT_TRUE(bare->properties().empty());
}

}  // namespace
