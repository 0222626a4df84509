/*
 * Checks how a node's local placement and its chain of parents give its world placement, and how
 * nodes are found by name or path. Positions are compared by distance with a small tolerance,
 * because turning vectors leaves rounding errors. Refused changes are tested too: a parent cycle
 * and a layer out of range.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/core_world_fixture.h"

namespace vztest {

using engine::math::Euler;

class Nodes : public CoreWorldTest {
  protected:
    static void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
        EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-4f) << a.x << "," << a.y << "," << a.z;
    }
};

TEST_F(Nodes, WorldPlacementComposesParents) {
    engine::Node* p = Node("p");
    p->SetLocalPosition({1, 0, 0});
    p->SetLocalRotation(Euler(0, 90, 0));
    p->SetLocalScale({2, 2, 2});
    engine::Node* c = Node("c", p);
    c->SetLocalPosition({0, 0, 1});
    // +z of the parent is +x of the world after a 90 degree turn about y.
    ExpectNear(c->position(), {3, 0, 0});
    ExpectNear(c->forward(), {1, 0, 0});
    // glm stores matrices by column, so column 3 holds the translation.
    ExpectNear(glm::vec3(c->localToWorldMatrix()[3]), c->position());
    c->SetPosition({1, 0, 0});
    ExpectNear(c->localPosition(), {0, 0, 0});
}

TEST_F(Nodes, SetParentKeepsWorldOrLocalPlacement) {
    engine::Node* p = Node("p");
    p->SetLocalPosition({5, 0, 0});
    p->SetLocalRotation(Euler(0, 0, 90));
    engine::Node* keepWorld = Node("w");
    keepWorld->SetLocalPosition({1, 1, 1});
    // Keeping the world placement means rewriting the local one: under this parent, (1, 1, 1) in
    // the world is (1, 4, 1) locally.
    keepWorld->SetParent(p, true);
    ExpectNear(keepWorld->position(), {1, 1, 1});
    engine::Node* keepLocal = Node("l");
    keepLocal->SetLocalPosition({1, 1, 1});
    keepLocal->SetParent(p, false);
    ExpectNear(keepLocal->localPosition(), {1, 1, 1});
    // keepWorld is already a child of p, so p would become its own ancestor.
    EXPECT_THROW(p->SetParent(keepWorld), engine::EngineError);  // a cycle
}

TEST_F(Nodes, FindBySlashPathAndActiveByName) {
    engine::Node* root = Node("Containers");
    engine::Node* a = Node("A_Container", root);
    Node("Inner", a)->SetActive(false);
    EXPECT_EQ(root->Find("A_Container/Inner")->name, "Inner");  // inactive still found by path
    EXPECT_EQ(root->Find("A_Container/Missing"), nullptr);
    EXPECT_EQ(world.FindNode("Inner"), nullptr);
    EXPECT_EQ(world.FindNode("Containers/A_Container"), a);
    EXPECT_EQ(a->Path(), "Containers/A_Container");
    // The root has one child, so index 1 is the first one outside.
    EXPECT_THROW(root->GetChild(1), engine::OutOfRangeError);
}

TEST_F(Nodes, LayerIsZeroToThirtyOne) {
    engine::Node* n = Node("n");
    EXPECT_EQ(n->layer(), 0);
    n->SetLayer(31);
    EXPECT_EQ(n->layer(), 31);
    for (int bad : {-1, 32}) {
        EXPECT_THROW(n->SetLayer(bad), engine::OutOfRangeError) << bad;
        EXPECT_EQ(n->layer(), 31) << "a refused layer leaves the old one";
    }
}

}  // namespace vztest
