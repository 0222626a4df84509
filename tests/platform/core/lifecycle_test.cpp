/*
 * Pins down when a behaviour wakes, starts, updates, is disabled, quits and is destroyed. Probes
 * write "tag.Moment" strings into one shared trail, and the tests step frames and compare what it
 * holds. On an active node a probe wakes inside AddComponent, before the trail can be set, so
 * tests that need to see Awake deactivate the node first.
 */
#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "support/core_world_fixture.h"

namespace vztest {

using Trail = std::vector<std::string>;

class Lifecycle : public CoreWorldTest {
  protected:
    Trail trail;
    Probe* Add(engine::Node* n, std::string tag, int order = 0) {
        auto* p = n->AddComponent<Probe>();
        p->trail = &trail;
        p->tag = std::move(tag);
        // The order arrives after an active node's probe has woken, so the sort of the updates has
        // to respect a number set that late.
        p->order = order;
        return p;
    }
};

TEST_F(Lifecycle, MomentsRunInOrderAndStartOnlyOnce) {
    Probe* p = Node("a")->AddComponent<Probe>();
    p->trail = &trail;  // Awake and OnEnable ran inside AddComponent, before the trail was set
    Frames(3);
    p->SetEnabled(false);
    p->SetEnabled(true);
    Frame();
    world.Destroy(p->node());
    Frame();
    // Three frames give one Start and three Updates. Switching off and on adds OnDisable and
    // OnEnable but no second Start, and the fourth frame adds the last Update.
    EXPECT_EQ(trail, (Trail{"p.Start", "p.Update", "p.Update", "p.Update", "p.OnDisable",
                            "p.OnEnable", "p.Update", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveNodeWakesWhenActivated) {
    engine::Node* n = Node("a");
    n->SetActive(false);
    Add(n, "p");
    Frame();
    EXPECT_TRUE(trail.empty());
    n->SetActive(true);
    Frame();
    EXPECT_EQ(trail, (Trail{"p.Awake", "p.OnEnable", "p.Start", "p.Update"}));
}

TEST_F(Lifecycle, DisabledBehaviourWakesButDoesNotStart) {
    engine::Node* n = Node("a");
    n->SetActive(false);
    Probe* p = Add(n, "p");
    p->SetEnabled(false);
    n->SetActive(true);
    Frames(2);
    // Awake needs only an active node; OnEnable, Start and Update also need the behaviour itself
    // to be enabled.
    EXPECT_EQ(trail, (Trail{"p.Awake"}));
}

TEST_F(Lifecycle, OrderNumbersSortUpdatesAndTiesKeepCreationOrder) {
    Add(Node("a"), "late", 200);
    Add(Node("b"), "first", -5);
    Add(Node("c"), "x", 0);
    Add(Node("d"), "y", 0);
    trail.clear();
    Frame();
    Trail updates;
    // The first frame records each probe's Start as well, so only the updates are kept for the
    // comparison.
    for (auto& t : trail)
        if (t.ends_with(".Update")) updates.push_back(t);
    EXPECT_EQ(updates, (Trail{"first.Update", "x.Update", "y.Update", "late.Update"}));
}

TEST_F(Lifecycle, BehaviourCreatedDuringAFrameStartsInTheNext) {
    Probe* a = Add(Node("a"), "a");
    Frame();
    trail.clear();
    Add(a->node(), "b");  // wakes at once (before the helper sets the trail)
    EXPECT_TRUE(trail.empty());
    Frame();
    // b starts before a updates, although a is older: the pending Start comes first, and b then
    // updates in the same frame.
    EXPECT_EQ(trail, (Trail{"b.Start", "a.Update", "b.Update"}));
}

TEST_F(Lifecycle, AnExceptionEndsOnlyThatStepAndIsLoggedWithClassAndPath) {
    engine::Node* parent = Node("Root");
    Probe* bad = Add(Node("Bad", parent), "bad");
    bad->throwInUpdate = true;
    Add(Node("Good"), "good");
    Frames(2);
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "good.Update"), 2);
    // The throwing probe is still called in the second frame, so an exception does not disable it;
    // hence two logged errors, one a frame.
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "bad.Update"), 2);
    ASSERT_EQ(log().ErrorCount(), 2);
    EXPECT_EQ(log().lines().back().text, "Probe on 'Root/Bad', Update: boom");
}

TEST_F(Lifecycle, QuitReachesEveryBehaviourOnce) {
    Add(Node("a"), "a");
    Add(Node("b"), "b");
    trail.clear();
    world.Quit();
    world.Quit();
    EXPECT_EQ(trail, (Trail{"a.OnApplicationQuit", "b.OnApplicationQuit"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtree) {
    engine::Node* root = Node("root");
    Add(Node("child", root), "c");
    Frame();
    trail.clear();
    root->SetActive(false);
    Frame();
    EXPECT_EQ(trail, (Trail{"c.OnDisable"}));
    // The child's own switch stays on. It is inactive only through its parent.
    EXPECT_FALSE(root->Find("child")->activeInHierarchy());
    EXPECT_TRUE(root->Find("child")->activeSelf());
}

}  // namespace vztest
