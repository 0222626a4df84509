/*
 * Checks how a particle system counts, ages, moves and stops its particles, stepping a world in
 * frames of 1/30 s. Make sets up a system whose live count can be worked out by hand, and MakeTree
 * nests such systems to see how far a call on the parent reaches. A system emits nothing until
 * Play is called and a frame has run, so tests call Play, step, then compare exact counts. The
 * last test runs whole worlds of its own to compare seeds.
 */
#include "platform/media/particles/particle_system.h"

#include <gtest/gtest.h>

#include "platform/media/particles/particle_runner.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::ParticleSystem;
using Stop = engine::ParticleSystemStopBehavior;

class Particles : public CoreWorldTest {
  protected:
    Particles() { engine::ParticleRunner::Install(world); }
    // A steady system: 30 per second after a burst of 5, long-lived.
    ParticleSystem* Make(engine::Node* n) {
        auto* ps = n->AddComponent<ParticleSystem>();
        // At 30 frames per second this is one particle a frame, so n frames after Play the count
        // is 5 + n.
        ps->emissionRate = 30;
        ps->burstCount = 5;
        // Longer than the tests run, so unless a test shortens it, no particle dies of age and
        // counts change only by emission and clearing.
        ps->startLifetime = 100;
        return ps;
    }
    // parent with a child system on an inactive child and one on a grandchild.
    struct Tree {
        ParticleSystem *parent, *child, *grandchild;
    };
    Tree MakeTree() {
        engine::Node* root = Node("fx");
        engine::Node* kid = Node("sparks", root);
        // The "puff" node between root and "smoke" has no system of its own, so a call that
        // reaches the grandchild has to pass through a node without one.
        Tree t{Make(root), Make(kid), Make(Node("smoke", Node("puff", root)))};
        kid->SetActive(false);
        return t;
    }
};

TEST_F(Particles, PlayEmitsTheBurstThenTheRateFromTheNextStep) {
    ParticleSystem* ps = Make(Node("fx"));
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 0);  // not playing on awake
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    Frame();
    EXPECT_EQ(ps->particleCount(), 5 + 1);
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 5 + 30);
    // A restart would add the burst again and give 41 instead of 36.
    ps->Play();  // already playing: goes on, no second burst
    Frame();
    EXPECT_EQ(ps->particleCount(), 5 + 31);
}

TEST_F(Particles, PlayReachesChildrenOnlyWhenAskedInactiveOnesIncluded) {
    for (bool withChildren : {true, false}) {
        SCOPED_TRACE(withChildren);
        Tree t = MakeTree();
        t.parent->Play(withChildren);
        Frames(2);
        EXPECT_TRUE(t.parent->isPlaying());
        // Playing is a state of its own: the child on the inactive node reports it although it
        // emits nothing.
        EXPECT_EQ(t.child->isPlaying(), withChildren);
        EXPECT_EQ(t.grandchild->isPlaying(), withChildren);
        // The burst of 5 plus one particle for each of the two frames.
        EXPECT_EQ(t.grandchild->particleCount(), withChildren ? 7 : 0);
        EXPECT_EQ(t.child->particleCount(), 0);  // its node is inactive: it does not run
        world.Destroy(t.parent->node());
    }
}

TEST_F(Particles, StopAndClearActOnTheSystemAndItsChildrenAsAsked) {
    struct Case {
        const char* what;
        std::function<void(ParticleSystem*)> act;
        // Read before another frame runs, so stopping and clearing must take effect within the
        // call itself.
        int parentNow, grandchildNow;       // particles right after
        bool parentEmits, grandchildEmits;  // emitting afterwards
    };
    const Case cases[] = {
        {"stop and clear with children",
         [](ParticleSystem* p) { p->Stop(true, Stop::StopEmittingAndClear); }, 0, 0, false, false},
        {"stop and clear alone",
         [](ParticleSystem* p) { p->Stop(false, Stop::StopEmittingAndClear); }, 0, 15, false, true},
        {"stop emitting with children",
         [](ParticleSystem* p) { p->Stop(true, Stop::StopEmitting); }, 15, 15, false, false},
        {"clear with children", [](ParticleSystem* p) { p->Clear(true); }, 0, 0, true, true},
        {"clear alone", [](ParticleSystem* p) { p->Clear(false); }, 0, 15, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t = MakeTree();
        t.parent->Play(true);
        Frames(10);  // 5 + 10 each
        c.act(t.parent);
        EXPECT_EQ(t.parent->particleCount(), c.parentNow);
        EXPECT_EQ(t.grandchild->particleCount(), c.grandchildNow);
        EXPECT_EQ(t.parent->isEmitting(), c.parentEmits);
        // After StopEmitting 15 particles are still alive, yet the system no longer counts as
        // playing. This differs from a system that runs out its duration, which plays on until its
        // particles are gone.
        EXPECT_EQ(t.parent->isPlaying(), c.parentEmits);
        EXPECT_EQ(t.grandchild->isEmitting(), c.grandchildEmits);
        const int before = t.parent->particleCount();
        Frame();
        // A cleared system that still emits goes from 0 to 1, not to 6: Clear does not bring the
        // burst back.
        EXPECT_EQ(t.parent->particleCount(), before + (c.parentEmits ? 1 : 0));
        world.Destroy(t.parent->node());
    }
}

TEST_F(Particles, StoppedParticlesDieOutAtTheirLifetime) {
    ParticleSystem* ps = Make(Node("fx"));
    ps->startLifetime = 1;
    ps->Play();
    Frame();  // 6 particles born together
    ps->Stop(true, Stop::StopEmitting);
    // The birth frame does not age the particles, so they are now 29/30 s old, one frame short of
    // their lifetime. They keep ageing although the system is stopped.
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 6);
    Frame();  // 1 s old
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, LifetimeAndTheCapBoundTheLiveCount) {
    ParticleSystem* ps = Make(Node("fx"));
    ps->burstCount = 0;
    ps->startLifetime = 0.5f;
    ps->Play();
    // Long enough for births and deaths to balance: 30 per second × 0.5 s = 15 alive.
    Seconds(2);
    EXPECT_EQ(ps->particleCount(), 15);  // a steady half second's worth
    ps->maxParticles = 8;
    // Removes the 15 already alive, so the count has to grow again under the new cap. Without the
    // cap it would return to 15.
    ps->Clear();
    Seconds(1);
    EXPECT_EQ(ps->particleCount(), 8);
}

TEST_F(Particles, ANonLoopingSystemStopsEmittingAfterItsDurationThenStopsPlaying) {
    ParticleSystem* ps = Make(Node("fx"));
    ps->looping = false;
    ps->duration = 1;
    ps->startLifetime = 2;
    ps->Play();
    Seconds(1);
    EXPECT_EQ(ps->particleCount(), 5 + 30);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    // At 1.5 s the oldest particles have not reached their 2 s lifetime and nothing new is born,
    // so the count stands still.
    Frames(15);
    EXPECT_EQ(ps->particleCount(), 5 + 30);
    // Now at 3.5 s. The last particles were born at 1 s and died at 3 s, and with none left the
    // system stops playing.
    Seconds(2);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();  // a finished system plays again
    Frame();
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST_F(Particles, ADisabledSystemHoldsItsParticles) {
    ParticleSystem* ps = Make(Node("fx"));
    ps->startLifetime = 0.2f;
    ps->Play();
    Frame();
    ps->SetEnabled(false);
    // Five times the lifetime: if a disabled system still aged its particles, none of these would
    // be left.
    Seconds(1);
    EXPECT_EQ(ps->particleCount(), 6);
    ps->SetEnabled(true);
    Seconds(1);
    EXPECT_EQ(ps->particleCount(), 6);  // steady state: 0.2 s of 30 per second
}

TEST_F(Particles, ParticlesStartInsideTheShapeAndFollowTheNodeOnlyInLocalSpace) {
    // The shape is placed by the node's position and scale in both modes; the mode decides only
    // whether particles already born follow the node later.
    for (bool world_space : {false, true}) {
        SCOPED_TRACE(world_space);
        engine::Node* n = Node("fx");
        n->SetLocalPosition({10, 0, 0});
        n->SetLocalScale({2, 2, 2});
        ParticleSystem* ps = Make(n);
        ps->startSpeed = 0;
        ps->simulateInWorldSpace = world_space;
        ps->shape.position = {0, 3, 0};
        ps->shape.radius = 0.5f;
        ps->Play();
        Frame();
        // Shape centre in world space: node position + node scale * shape position.
        for (const auto& s : ps->CollectSprites())
            EXPECT_LE(glm::distance(s.position, glm::vec3(10, 6, 0)), 2 * 0.5f + 1e-4f);
        const auto before = ps->CollectSprites();
        // No frame runs between the two collections, so a local-space system has to apply the
        // node's current transform while collecting.
        n->SetLocalPosition({10, 0, 5});
        const auto after = ps->CollectSprites();
        ASSERT_EQ(before.size(), after.size());
        const glm::vec3 moved = after[0].position - before[0].position;
        EXPECT_NEAR(glm::length(moved - (world_space ? glm::vec3(0) : glm::vec3(0, 0, 5))), 0,
                    1e-4f);
        // The node's scale of 2 widens the shape but leaves the sprite size at 1.
        EXPECT_FLOAT_EQ(after[0].size, 1);
        world.Destroy(n);
    }
}

TEST_F(Particles, SpeedCarriesParticlesAwayFromTheCentreAndGravityPullsThemDown) {
    engine::Node* n = Node("fx");
    ParticleSystem* ps = Make(n);
    ps->startSpeed = 2;
    // All particles start at one point, so their distance from the origin is exactly the way they
    // travelled: 2 × 0.5 s = 1.
    ps->shape.radius = 0;
    ps->simulateInWorldSpace = true;
    ps->Play();
    Frame();
    // Later births would have travelled for a shorter time and would fail the common distance.
    ps->Stop(true, Stop::StopEmitting);
    Frames(15);  // half a second
    for (const auto& s : ps->CollectSprites()) EXPECT_NEAR(glm::length(s.position), 1.0f, 1e-4f);

    ps->Clear();
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    // Play after a stop starts afresh, so the next frame emits the burst again.
    ps->Play();
    Frame();
    ps->Stop(true, Stop::StopEmitting);
    // With k = 30 the formula gives about -5.07, while the exact fall over one second would be
    // -4.905. The tolerance is tight enough to tell the two apart.
    Frames(30);
    // Semi-implicit Euler: after k steps, y = -g dt² k(k+1)/2.
    const float expected = -9.81f * float(kDt * kDt) * 30 * 31 / 2;
    for (const auto& s : ps->CollectSprites()) EXPECT_NEAR(s.position.y, expected, 1e-3f);
}

// Each call builds its own world, so two runs share nothing but the seed. The sprites are returned
// as a list that outlives the world.
std::vector<engine::ParticleSprite> RunWithSeed(uint32_t seed) {
    engine::World w({seed});
    engine::ParticleRunner::Install(w);
    auto* ps = w.CreateNode("fx")->AddComponent<ParticleSystem>();
    ps->burstCount = 20;
    ps->shape.radius = 1;
    ps->Play();
    w.RunFrames(10, 1.0 / 30);
    return ps->CollectSprites();
}

TEST(ParticleDeterminism, TheSameSeedGivesTheSameParticles) {
    const auto a = RunWithSeed(7), b = RunWithSeed(7), c = RunWithSeed(8);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // One differing position is enough: another seed need not change every particle.
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        differs |= a[i].position != c[i].position;
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace vztest
