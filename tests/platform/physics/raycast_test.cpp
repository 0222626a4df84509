/*
 * Casts rays at box, sphere and mesh colliders and checks which one is hit, where, and with what
 * normal. The tests place colliders through the PhysicsTest helpers, run a frame, then call
 * Physics::Raycast, which takes no World and returns an optional hit. Several tests go on to
 * change nodes, shapes, layers or meshes and cast again without a frame in between, so they also
 * require a cast to see the current state of the scene rather than that of the last step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"

namespace vztest {

using engine::BoxCollider;
using engine::Physics;
using engine::SphereCollider;
using engine::math::Euler;

// Hit points and normals are exact but for single-precision rounding: a
// looser convex cast (Bullet's default) misses the sphere's by 3e-3 and 0.05.
constexpr float EPS = 1e-4f;

TEST_F(PhysicsTest, RaysHitBoxesSpheresAndMeshesWhereTheirNodesPlaceThem) {
    struct Case {
        const char* what;
        // A function rather than a node, because the node has to be made inside the World that the
        // loop below creates for the case, not while the table is built.
        std::function<engine::Node*()> make;
        glm::vec3 origin, direction;
        float distance;
        glm::vec3 normal;
    };
    const std::vector<Case> cases = {
        {"box scaled by 2",
         [] {
             // Half of size 1 scaled by 2 is 1, so the front face is at z = 4, which is 14 from
             // the origin at -10.
             return Box("B", {0, 0, 5}, {2, 2, 2})->node();
         },
         {0, 0, -10},
         {0, 0, 1},
         14.0f,
         {0, 0, -1}},
        {"box centre and size turned with the node",
         [] {
             BoxCollider* b =
                 Placed("B", {0, 0, 0}, {1, 1, 1}, Euler(0, 90, 0))->AddComponent<BoxCollider>();
             b->center = {0, 0, 1};  // +z of the node is world +x
             // The long side lies along world x, from 1 - 2 = -1 to 3, so the ray from -10 travels
             // 9.
             b->size = {1, 1, 4};
             return b->node();
         },
         {-10, 0, 0},
         {1, 0, 0},
         9.0f,
         {-1, 0, 0}},
        {"sphere under a non-uniform scale takes the largest",
         [] {
             // The default radius 0.5 times the largest scale, 4, gives 2, so the surface is at z
             // = -2. The direction of length 2 checks that distance is in world units: 8, not 4.
             return Placed("S", {0, 3, 0}, {1, 4, 1})->AddComponent<SphereCollider>()->node();
         },
         {0, 3, -10},
         {0, 0, 2},
         8.0f,
         {0, 0, -1}},
        {"sphere off its axis",
         [] {
             auto* s = Placed("S", {0, 0, 0})->AddComponent<SphereCollider>();
             // At x = 1 a sphere of radius 2 has its surface at z = -sqrt(4 - 1), hence the
             // distance 10 - sqrt(3). The normal is the hit point divided by the radius.
             s->radius = 2;
             return s->node();
         },
         {1, 0, -10},
         {0, 0, 1},
         10.0f - std::sqrt(3.0f),
         {0.5f, 0, -std::sqrt(3.0f) / 2}},
        {"mesh of the node's renderer, stretched",
         [] {
             return MeshCube("M", {0, 0, 5}, {1, 1, 3})->node();
         },
         {0, 0, -10},
         {0, 0, 1},
         13.5f,
         {0, 0, -1}},
        {"mirrored mesh",
         [] {
             // A negative scale turns the triangles' winding around; the normal must still face
             // the ray's origin.
             return MeshCube("M", {0, 0, 0}, {-2, 1, 1})->node();
         },
         {-10, 0, 0},
         {1, 0, 0},
         9.0f,
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh World for the case, so colliders of earlier cases can't be hit. It needs its own
        // physics scene, as the fixture installed one only in its own World.
        engine::World w;
        engine::PhysicsScene::Install(w);
        engine::Node* target = c.make();
        w.Step(kDt);
        const auto hit = Physics::Raycast(c.origin, c.direction);
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->node, target) << c.what;
        EXPECT_NEAR(hit->distance, c.distance, EPS) << c.what;
        // The direction is normalized here since a case may give one of another length.
        ExpectVecNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance, c.what, EPS);
        ExpectVecNear(hit->normal, c.normal, c.what, EPS);
        EXPECT_EQ(w.log().ErrorCount(), 0) << c.what;
    }
}

// Far is created before Near, so a cast that returned the first collider made would fail. Near's
// front face is at 4 - 0.5 = 3.5, and Aside spans x from 2.5 to 3.5, clear of the ray.
TEST_F(PhysicsTest, TheClosestColliderAlongTheRayWins) {
    Box("Far", {0, 0, 10});
    BoxCollider* nearBox = Box("Near", {0, 0, 4});
    Box("Aside", {3, 0, 1});
    Frame();
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, nearBox);
    EXPECT_NEAR(hit->distance, 3.5f, EPS);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1})) << "behind the origin";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0})) << "nothing above";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction";
}

TEST_F(PhysicsTest, DefaultCastsPassThroughTheIgnoreRaycastLayer) {
    BoxCollider* front = Box("Front", {0, 0, 2});
    BoxCollider* back = Box("Back", {0, 0, 6});
    // SetLayer takes a layer's number, while Raycast takes a mask with one bit per layer: layer 5
    // is matched by 1u << 5.
    front->node()->SetLayer(Physics::IgnoreRaycastLayer);
    back->node()->SetLayer(5);
    Frame();
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider, back);
    EXPECT_EQ(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, Physics::AllLayers)->collider,
        front);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, 1u << 0))
        << "neither is on layer 0";
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, 1u << 5)->collider, back);

    front->node()->SetLayer(0);  // a layer change counts at the next cast
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider, front);
    EXPECT_EQ(Physics::DefaultRaycastLayers, ~(1u << 2));
}

// Limits just short of the face and just past it fix where the ray ends. Zero, negative and NaN
// limits give no hit instead of counting as unlimited.
TEST_F(PhysicsTest, MaxDistanceEndsTheRay) {
    Box("B", {0, 0, 10});  // front face at 9.5
    Frame();
    struct Case {
        float maxDistance;
        bool hits;
    } cases[] = {{9.4f, false}, {9.6f, true},   {Physics::Infinity, true},
                 {0.0f, false}, {-1.0f, false}, {std::nanf(""), false}};
    for (const Case& c : cases)
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance).has_value(), c.hits)
            << c.maxDistance;
}

TEST_F(PhysicsTest, AnUnlimitedRayKeepsItsPrecisionFarAway) {
    Box("Far", {0, 0, 100000});
    Frame();
    const auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    // Near 100000 neighbouring floats are about 0.008 apart, so EPS would ask for more than a
    // float can hold; 0.05 allows some six steps.
    EXPECT_NEAR(hit->distance, 99999.5f, 0.05f);
}

TEST_F(PhysicsTest, CollidersFollowTheirNodesWithinTheFrame) {
    engine::Node* parent = Node("Parent");
    BoxCollider* box = Node("Child", parent)->AddComponent<BoxCollider>();
    box->node()->SetLocalPosition({0, 0, 5});
    Frame();
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 4.5f, EPS);

    // The parent moves and turns: the next cast, in the same frame, sees it.
    parent->SetPosition({10, 0, 0});
    // The child is now at (10, 0, 5), well off the z axis.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // That puts the child at x = 10 - 5 = 5, with its near face at 4.5.
    parent->SetRotation(Euler(0, -90, 0));  // the child's +5 z now points to world -x
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {1, 0, 0})->distance, 4.5f, EPS);
    parent->SetLocalScale({2, 2, 2});  // child at x = 10 - 10, box 2 wide
    EXPECT_NEAR(Physics::Raycast({-10, 0, 0}, {1, 0, 0})->distance, 9.0f, EPS);
    // With the parent's scale of 2 the box measures 6 x 2 x 2. Its long side lies along world z,
    // so the casts along y and x still travel 10 - 1 = 9, and the one along z travels 10 - 3 = 7.
    box->size = {3, 1, 1};  // a shape setting, also at once
    EXPECT_NEAR(Physics::Raycast({0, -10, 0}, {0, 1, 0})->distance, 9.0f, EPS);
    EXPECT_NEAR(Physics::Raycast({-10, 0, 0}, {1, 0, 0})->distance, 9.0f, EPS)
        << "x of the box is world z";
    EXPECT_NEAR(Physics::Raycast({0, 0, -10}, {0, 0, 1})->distance, 7.0f, EPS);
}

TEST_F(PhysicsTest, OnlyActiveEnabledLiveCollidersAreHit) {
    BoxCollider* box = Box("B", {0, 0, 5});
    Box("Behind", {0, 0, 9});
    Frame();
    // Names the nearest hit, so a collider that drops out shows up as "Behind" and not merely as a
    // miss.
    auto hitName = [] {
        auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
        return hit ? hit->node->name : std::string("none");
    };
    EXPECT_EQ(hitName(), "B");
    box->SetEnabled(false);
    EXPECT_EQ(hitName(), "Behind");
    box->SetEnabled(true);
    EXPECT_EQ(hitName(), "B");
    box->node()->SetActive(false);
    EXPECT_EQ(hitName(), "Behind");
    box->node()->SetActive(true);
    EXPECT_EQ(hitName(), "B");
    world.Destroy(box->node());
    EXPECT_EQ(hitName(), "Behind") << "gone at once, before the end of the frame";
    Frame();
    EXPECT_EQ(hitName(), "Behind");
    EXPECT_EQ(engine::PhysicsScene::Of(world).colliderCount(), 1);

    // A template's collider never takes part; its clone does.
    engine::Node* tpl = world.CreateTemplateNode("T");
    // Nearer than Behind, so the template would be the one hit if it took part, and its clone must
    // be.
    tpl->SetLocalPosition({0, 0, 2});
    tpl->AddComponent<BoxCollider>();
    EXPECT_EQ(hitName(), "Behind");
    world.Instantiate(tpl);
    EXPECT_EQ(hitName(), "T(Clone)");
}

TEST_F(PhysicsTest, AMeshColliderFollowsItsMeshAndReportsAMissingOneOnce) {
    engine::MeshCollider* meshed = MeshCube("M", {0, 0, 5});
    engine::MeshCollider* bare = Placed("Bare", {0, 0, 2})->AddComponent<engine::MeshCollider>();
    Frame();
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node->name, "M");
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node->name, "M");
    // Two casts met the bare collider, yet one error is logged: it is reported when the mesh goes
    // missing, not at each cast.
    EXPECT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(
        log().Contains("MeshCollider on 'Bare', physics: MeshCollider on 'Bare' has no mesh"));

    // Its own mesh takes over from the renderer's; the renderer's can change.
    bare->sharedMesh = engine::Mesh::Quad();  // facing -z, 1 x 1
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node->name, "Bare");
    bare->sharedMesh = nullptr;  // gone again, while it takes part
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1})->node->name, "M");
    // Having had a mesh in between, the collider reports the loss anew.
    EXPECT_EQ(log().ErrorCount(), 2);
    engine::Mesh* cube = meshed->mesh();
    std::vector<glm::vec3> v = cube->vertices();
    for (glm::vec3& p : v) p *= 4.0f;
    // The Mesh object stays the same and only its contents change, so comparing pointers would not
    // reveal it. The cube now reaches 0.5 * 4 = 2 up from its centre, and the ray from y = 10
    // travels 8.
    cube->SetVertices(v);
    EXPECT_NEAR(Physics::Raycast({0, 10, 5}, {0, -1, 0})->distance, 8.0f, EPS);

    // Indices outside the vertices: reported, and the collider is left out.
    cube->SetIndices({0, 1, 99});
    EXPECT_FALSE(Physics::Raycast({0, 10, 5}, {0, -1, 0}));
    EXPECT_EQ(log().ErrorCount(), 3);
}

}  // namespace vztest
