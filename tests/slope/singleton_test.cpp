/*
 * Checks how the shared display reference is found, made, cleared and given up, and that the
 * shared config outlives scene loads. Instance searches for an authored component, makes a node of
 * its own when it finds none, and keeps the result registered until an instance is destroyed or
 * the World quits. The tests therefore depend on the order in which they author, call Instance,
 * destroy and step frames.
 */
#include <gtest/gtest.h>

#include "slope/slope_display_reference.h"
#include "slope/slope_shared_config.h"
#include "support/world_fixture.h"

namespace vztest {

class Displays : public WorldTest {
  protected:
    // An authored reference with `count` displays named Display1..N.
    SlopeDisplayReference* Authored(int count) {
        engine::Node* n = Node("Displays");
        auto* ref = n->AddComponent<SlopeDisplayReference>();
        // The order in the list sets the numbering, so Display1 must be added first.
        for (int i = 1; i <= count; ++i) ref->displays.Add(Node("Display" + std::to_string(i), n));
        return ref;
    }
};

TEST_F(Displays, DisplayAtCountsFromOneAndChecksItsRange) {
    SlopeDisplayReference* ref = Authored(3);
    EXPECT_EQ(ref->DisplayAt(1)->name, "Display1");
    EXPECT_EQ(ref->DisplayAt(3)->name, "Display3");
    // With three displays, 0 and 4 are the nearest numbers outside the range.
    for (int bad : {0, -1, 4}) EXPECT_THROW(ref->DisplayAt(bad), engine::OutOfRangeError) << bad;
    EXPECT_EQ(ref->NumDisplay(), 3);
}

TEST_F(Displays, InstanceFindsTheAuthoredOneAndCreatesNoNode) {
    SlopeDisplayReference* ref = Authored(2);
    EXPECT_EQ(SlopeDisplayReference::Instance(), ref);
    EXPECT_EQ(world.FindNode("SlopeDisplayReference (singleton)"), nullptr);
}

TEST_F(Displays, WithoutAnAuthoredOneInstanceCreatesExactlyOneSurvivingNode) {
    SlopeDisplayReference* made = SlopeDisplayReference::Instance();
    ASSERT_NE(made, nullptr);
    // The second call must return the one already made instead of making another; the count of
    // objects below confirms it.
    EXPECT_EQ(SlopeDisplayReference::Instance(), made);
    engine::Node* n = world.FindNode("SlopeDisplayReference (singleton)");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n, made->node());
    EXPECT_EQ(n->scene()->kind, engine::Scene::Kind::SurvivesLoads);
    EXPECT_EQ(world.FindObjectsOfType<SlopeDisplayReference>().size(), 1u);
    EXPECT_THROW(made->DisplayAt(1), engine::OutOfRangeError);  // a made one has no displays
}

TEST_F(Displays, TwoAuthoredTheFirstIsUsed) {
    SlopeDisplayReference* first = Authored(1);
    Authored(2);
    EXPECT_EQ(SlopeDisplayReference::Instance(), first);
}

TEST_F(Displays, DestroyingAnyInstanceClearsTheRegisteredOne) {
    SlopeDisplayReference* first = Authored(1);
    SlopeDisplayReference* second = Authored(2);
    EXPECT_EQ(SlopeDisplayReference::Instance(), first);
    world.Destroy(second);
    Frame();
    // The registered one was cleared although another was destroyed: search again.
    first->node()->SetActive(false);
    // With the second gone and the first inactive, a new search finds neither and has to make a
    // node. Had the first stayed active, the search would return it again, and a cleared
    // registration would look the same as a kept one.
    SlopeDisplayReference* again = SlopeDisplayReference::Instance();
    EXPECT_NE(again, first);
    EXPECT_NE(world.FindNode("SlopeDisplayReference (singleton)"), nullptr);
}

TEST_F(Displays, AfterQuitInstanceYieldsNone) {
    Authored(1);
    ASSERT_NE(SlopeDisplayReference::Instance(), nullptr);
    world.Quit();
    // Once the World has quit, the call neither finds an authored component nor makes a new one.
    EXPECT_EQ(SlopeDisplayReference::Instance(), nullptr);
    engine::World fresh;  // a new World starts over
    EXPECT_NE(SlopeDisplayReference::Instance(), nullptr);
}

TEST_F(Displays, SharedConfigSurvivesLoadsAndClearsItsDebugFlag) {
    engine::Node* n = Node("Config");
    auto* cfg = n->AddComponent<SlopeSharedConfig>();
    // No frame has run, so the cleared flag and the move to the surviving scene must both come
    // with AddComponent.
    EXPECT_FALSE(cfg->isDebug);
    EXPECT_EQ(n->scene()->kind, engine::Scene::Kind::SurvivesLoads);
}

}  // namespace vztest
