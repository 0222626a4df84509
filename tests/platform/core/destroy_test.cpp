/*
 * Checks what destroying a node does to its subtree, to the references held on it and to the frame
 * in progress. References go false within the Destroy call while the objects stay readable until
 * the frame ends, so the first test looks once right after the call and again after a frame. The
 * remaining tests cover references across two worlds and the bounds check of CheckedList.
 */
#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "support/core_world_fixture.h"

namespace vztest {

class Destruction : public CoreWorldTest {};

TEST_F(Destruction, RefsTestFalseAtOnceAndMemoryLastsUntilEndOfFrame) {
    engine::Node* n = Node("a");
    engine::Node* child = Node("child", n);
    Probe* p = child->AddComponent<Probe>();
    engine::Ref<engine::Node> rn(n), rc(child);
    engine::Ref<Probe> rp(p);
    world.Destroy(n);
    EXPECT_FALSE(rn);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rp);
    EXPECT_TRUE(p->isDestroyed());  // still readable until the frame ends
    EXPECT_EQ(p->node(), child);
    EXPECT_EQ(world.FindNode("a"), nullptr);
    // The end of the frame releases both nodes and the probe, so n, child and p must not be
    // touched after this.
    Frame();
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(Destruction, ReachingThroughEmptyOrDestroyedRefThrowsTheEngineError) {
    engine::Ref<engine::Node> empty;
    EXPECT_THROW((void)empty->name, engine::MissingReferenceError);
    engine::Ref<engine::Node> r(Node("a"));
    world.Destroy(r.get());
    try {
        (void)r->name;
        FAIL();
    } catch (const engine::MissingReferenceError& e) {
        EXPECT_STREQ(e.what(), "missing reference: the Node it refers to has been destroyed");
    }
}

TEST_F(Destruction, DestroyedInUpdateSkipsTheRestOfTheFrame) {
    std::vector<std::string> trail;
    Probe* a = Node("a")->AddComponent<Probe>();
    Probe* b = Node("b")->AddComponent<Probe>();
    a->trail = &trail;
    b->trail = &trail;
    b->tag = "b";
    a->tag = "a";
    Frame();
    trail.clear();
    // a destroys b in the middle of the per-frame steps.
    struct Killer : engine::Behaviour {
        VZ_BEHAVIOUR(Killer)
        engine::Ref<engine::Node> victim;
        // A lower number updates earlier. The killer is added after a and b, so on a tie it would
        // come last and b would already have had its Update.
        int ExecutionOrder() const override { return -1; }
        void Update() override { world()->Destroy(victim.get()); }
    };
    Node("k")->AddComponent<Killer>()->victim = b->node();
    Frame();
    // b gets no Update once destroyed, yet its OnDisable and OnDestroy wait until a has updated.
    EXPECT_EQ(trail, (std::vector<std::string>{"a.Update", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(Destruction, IdsAreNeverReusedAcrossWorlds) {
    engine::Ref<engine::Node> old(Node("a"));
    {
        engine::World other;
        // Had this world handed out the id of "a" again, the old reference would now find "b" and
        // test true.
        engine::Node* n = other.CreateNode("b");
        EXPECT_FALSE(old);  // resolves in `other` now, where it names nothing
        EXPECT_TRUE(engine::Ref<engine::Node>(n));
    }
    EXPECT_TRUE(old);
}

TEST(CheckedList, IndexOutsideThrowsOutOfRange) {
    engine::CheckedList<int> list{1, 2, 3};
    EXPECT_EQ(list[2], 3);
    // The valid indexes are 0 to 2: -1 and 3 lie just outside either end.
    for (long long bad : {-1LL, 3LL, 100LL})
        EXPECT_THROW((void)list[bad], engine::OutOfRangeError) << bad;
}

}  // namespace vztest
