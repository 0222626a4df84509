/*
 * Node trees are built, a transform helper is added, a frame is stepped, and the test reads what
 * the helper wrote to its node or, for the particle placer, to the particle system's shape.
 * Parents often have a placement of their own, so that a local value mistaken for a world one
 * shows as a wrong number. Where a helper has to run after the node it reads has moved, a Mover
 * changes that node within the same frame.
 */
#include <gtest/gtest.h>

#include "misc/circle.h"
#include "misc/follow_other_transform.h"
#include "misc/local_trancform_changer.h"
#include "misc/target.h"
#include "misc/transform_particle_shape.h"
#include "misc_fixture.h"
#include "platform/media/particles/particle_system.h"

namespace vztest {

using engine::math::Euler;
using engine::math::SameRotation;
using engine::math::TRS;

class TransformHelpers : public WorldTest {};

TEST_F(TransformHelpers, FollowOtherTransformTakesWorldPositionAndRotationButNotScale) {
    engine::Node* parent = Node("Parent");
    parent->SetPosition({1, 2, 3});
    parent->SetRotation(Euler(0, 90, 0));
    parent->SetLocalScale({2, 2, 2});
    engine::Node* other = Node("Other", parent);
    other->SetLocalPosition({1, 0, 0});
    other->SetLocalRotation(Euler(30, 0, 0));
    engine::Node* holder = Node("Holder");
    // The holder's offset and 45 degree turn make local and world values differ, so copying the
    // target's world values into the follower's local ones would fail.
    holder->SetPosition({-5, 0, 0});
    holder->SetRotation(Euler(0, 0, 45));
    engine::Node* follower = Node("Follower", holder);
    follower->SetLocalScale({3, 3, 3});
    follower->AddComponent<FollowOtherTransform>()->target = other;
    Frame();
    ExpectVecNear(follower->position(), other->position(), "position");
    EXPECT_TRUE(SameRotation(follower->rotation(), other->rotation(), 1e-5f));
    // The target sits under a parent scaled by 2, yet the follower keeps its own 3.
    EXPECT_EQ(follower->localScale(), glm::vec3(3));

    // A second frame after a move shows that the following goes on, not that it is done once at
    // the start.
    other->SetLocalPosition({0, 4, 0});
    Frame();
    ExpectVecNear(follower->position(), other->position(), "after a move");
}

TEST_F(TransformHelpers, LocalTrancformChangerHoldsTheLocalPositionOnly) {
    engine::Node* parent = Node("Parent");
    parent->SetPosition({10, 0, 0});
    engine::Node* n = Node("N", parent);
    n->SetLocalRotation(Euler(0, 45, 0));
    n->SetLocalScale({2, 1, 1});
    auto* changer = n->AddComponent<LocalTrancformChanger>();
    Frame();
    EXPECT_EQ(n->localPosition(), glm::vec3(0)) << "the initial (0, 0, 0)";
    changer->position = {1, 2, 3};
    // Written between frames, so the next frame's step has to put the changer's position back over
    // it.
    n->SetLocalPosition({9, 9, 9});
    Frame();
    EXPECT_EQ(n->localPosition(), glm::vec3(1, 2, 3));
    ExpectVecNear(n->position(), {11, 2, 3}, "world");
    EXPECT_TRUE(SameRotation(n->localRotation(), Euler(0, 45, 0)));
    EXPECT_EQ(n->localScale(), glm::vec3(2, 1, 1));
}

// Scene: World (placed, not part of the chain) / Root / Mid / From, and the
// particle system on a node of its own.
class ParticleShape : public WorldTest {
  protected:
    engine::Node *world_ = nullptr, *root = nullptr, *mid = nullptr, *from = nullptr;
    engine::ParticleSystem* system = nullptr;
    TransformParticleShape* placer = nullptr;

    // Leaves the placer's root unset: each test has to choose it before its first frame, since a
    // frame with a null root logs an error.
    ParticleShape() {
        world_ = Node("World");
        world_->SetPosition({100, 0, 0});
        world_->SetRotation(Euler(0, 90, 0));
        world_->SetLocalScale({5, 5, 5});
        root = Node("Root", world_);
        root->SetLocalPosition({0, 1, 0});
        root->SetLocalRotation(Euler(0, 90, 0));
        root->SetLocalScale({2, 2, 2});
        mid = Node("Mid", root);
        mid->SetLocalPosition({1, 0, 0});
        mid->SetLocalRotation(Euler(20, 0, 0));
        from = Node("From", mid);
        from->SetLocalPosition({0, 0, 3});
        from->SetLocalRotation(Euler(0, 0, 30));
        from->SetLocalScale({0.5f, 0.5f, 0.5f});
        engine::Node* fx = Node("Fx");
        system = fx->AddComponent<engine::ParticleSystem>();
        placer = fx->AddComponent<TransformParticleShape>();
        placer->transformFrom = from;
    }
    void ExpectShape(const glm::vec3& p, const glm::quat& q, const glm::vec3& s,
                     const std::string& what) {
        ExpectVecNear(system->shape.position, p, what + ", position");
        // The shape keeps its rotation as Euler angles; compared as quaternions, different triples
        // of the same turn count as equal.
        EXPECT_TRUE(SameRotation(Euler(system->shape.rotation), q, 1e-4f)) << what;
        ExpectVecNear(system->shape.scale, s, what + ", scale");
    }
};

TEST_F(ParticleShape, RootIsTransformFromGivesItsLocalPlacement) {
    placer->root = from;
    Frame();
    // The chain is From alone, so these are its local values from the constructor, without Mid,
    // Root or World.
    ExpectShape({0, 0, 3}, Euler(0, 0, 30), {0.5f, 0.5f, 0.5f}, "root = from");
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(ParticleShape, TwoLevelsDownGivesThePlacementRelativeToTheParentOfRoot) {
    placer->root = root;
    Frame();
    // Parents stand on the left: a point passes through From's matrix first, then Mid's, then
    // Root's.
    const glm::mat4 m = TRS(root->localPosition(), root->localRotation(), root->localScale()) *
                        TRS(mid->localPosition(), mid->localRotation(), mid->localScale()) *
                        TRS(from->localPosition(), from->localRotation(), from->localScale());
    // The same as From seen from World: Root's own placement is included.
    const glm::vec3 inWorld =
        glm::vec3(world_->worldToLocalMatrix() * glm::vec4(from->position(), 1));
    ExpectVecNear(inWorld, glm::vec3(m[3]), "check of the expectation");
    // Scales multiply along the chain, 2 × 1 × 0.5 = 1. World's scale of 5 stays out, and the
    // inverse takes its turn out of the expected rotation.
    ExpectShape(inWorld, glm::inverse(world_->rotation()) * from->rotation(), {1, 1, 1},
                "two levels down");

    // Rebuilt every frame: a move of a node in the chain shows at once.
    mid->SetLocalPosition({1, 0, 1});
    Frame();
    ExpectVecNear(system->shape.position,
                  glm::vec3(world_->worldToLocalMatrix() * glm::vec4(from->position(), 1)),
                  "moved");
}

TEST_F(ParticleShape, AMirrorInTheChainComesOutAsPositiveScales) {
    mid->SetLocalScale({-1, 1, 1});
    mid->SetLocalRotation(engine::math::kIdentityQuat);
    from->SetLocalRotation(engine::math::kIdentityQuat);
    placer->root = mid;
    Frame();
    // From's x is 0, so the mirror does not move it: Mid's (1, 0, 0) plus (0, 0, 3). The x scale
    // of -1 × 0.5 comes out as 0.5.
    ExpectShape({1, 0, 3}, engine::math::kIdentityQuat, {0.5f, 0.5f, 0.5f}, "mirrored");
}

TEST_F(ParticleShape, RunsAfterTheOtherBehavioursAndEmitsFromThePlacedShape) {
    placer->root = from;
    // Made after the placer, but at order 0 it moves From first in each frame.
    auto* mover = Node("Mover")->AddComponent<Mover>();
    mover->node = from;
    mover->to = {0, 0, 3.5f};
    // With no speed and no radius, the single particle stays exactly at the shape's position.
    system->startSpeed = 0;
    system->shape.radius = 0;
    system->burstCount = 1;
    system->Play();
    Frame();
    ExpectVecNear(system->shape.position, {0, 0, 3.5f}, "seen after the move");
    ASSERT_EQ(system->particleCount(), 1);
    ExpectVecNear(system->CollectSprites()[0].position, {0, 0, 3.5f}, "the particle");
}

TEST_F(ParticleShape, ARootOutsideTheChainIsTheEnginesErrorEveryFrame) {
    placer->root = Node("Elsewhere");
    Frames(2);
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(
        log().Contains("root 'Elsewhere' is not 'World/Root/Mid/From' or one of its ancestors"));
    // A null root is reported as well, which takes the count from 2 to 3.
    placer->root = engine::Ref<engine::Node>();
    Frame();
    EXPECT_EQ(log().ErrorCount(), 3);
}

// The expected points lie on a circle of radius 2 around (1, 1, 1) in the local x-z plane,
// starting on its -z side. The turn is speed × seconds × 180 degrees: 2 × 0.25 × 180 = 90, which
// gives (3, 1, 1).
TEST_F(TransformHelpers, CircleFollowsTheRealTimeClock) {
    struct Case {
        const char* what;
        float speed;
        double realTime;
        glm::vec3 expected;
    } cases[] = {
        {"speed 0", 0, 0.25, {1, 1, -1}},
        {"a quarter turn", 2, 0.25, {3, 1, 1}},
        {"half a turn", 2, 0.5, {1, 1, 3}},
        {"a whole turn", 2, 1.0, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        // A fresh World for each case, so that one step brings its clock to c.realTime with
        // nothing left over from the case before.
        engine::World w;
        w.time().timeScale = 0.5f;  // real time, not game time
        engine::Node* parent = w.CreateNode("Parent");
        parent->SetPosition({0, 10, 0});
        engine::Node* n = w.CreateNode("N", parent);
        auto* circle = n->AddComponent<Circle>();
        SetField(*circle, "_speed", c.speed);
        w.Step(c.realTime);  // the frame's step sees the clock at c.realTime
        ExpectVecNear(n->localPosition(), c.expected, c.what, 1e-5f);
    }
}

TEST_F(TransformHelpers, TargetTurnsForwardOntoTheTargetWithItsUpAsHintAndRunsLast) {
    engine::Node* looker = Node("Looker");
    looker->SetPosition({1, 0, 0});
    looker->SetLocalScale({2, 2, 2});
    engine::Node* goal = Node("Goal");
    goal->SetRotation(Euler(0, 0, 90));  // its up is world -x
    auto* target = looker->AddComponent<Target>();
    SetRef(*target, "_target", goal);
    auto* mover = Node("Mover")->AddComponent<Mover>();
    mover->node = goal;
    mover->to = {1, 0, 5};
    Frame();
    // From (1, 0, 0) to the moved goal at (1, 0, 5) is +z; aiming at the goal before its move
    // would give another direction.
    ExpectVecNear(looker->forward(), {0, 0, 1}, "forward at the moved goal");
    // Forward is at right angles to the goal's up, so the hint can be met exactly.
    ExpectVecNear(looker->up(), goal->up(), "up");
    ExpectVecNear(looker->position(), {1, 0, 0}, "position");
    EXPECT_EQ(looker->localScale(), glm::vec3(2));
}

}  // namespace vztest
