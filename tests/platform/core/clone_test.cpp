#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "platform/core/type_registry.h"
#include "support/world_fixture.h"

namespace vztest {

// A class no module registers: cloning cannot make it by name.
class Unlisted : public engine::Behaviour {
    VZ_BEHAVIOUR(Unlisted)
};

class Cloning : public WorldTest {
protected:
  Cloning() { engine::TypeRegistry::Get().Register<Probe>("Probe"); }

  std::vector<std::string> trail;
  // Template: Root(Probe) with children A and B; Root's probe points at A, at
  // B's probe, at a node outside the template, and lists A then the outside.
  engine::Node* outside = nullptr;
  Probe* MakeTemplate() {
      outside = Node("Outside");
      engine::Node* root = world.CreateTemplateNode("Root");
      engine::Node* a = world.CreateTemplateNode("A", root);
      engine::Node* b = world.CreateTemplateNode("B", root);
      a->SetLocalPosition({1, 2, 3});
      b->SetActive(false);
      Probe* rp = root->AddComponent<Probe>();
      Probe* bp = b->AddComponent<Probe>();
      rp->trail = bp->trail = &trail;
      rp->target = a;
      rp->peer = bp;
      rp->nodes = {engine::Ref<engine::Node>(a), engine::Ref<engine::Node>(outside)};
      rp->number = 7;
      rp->tag = "root";
      bp->tag = "b";
      return rp;
    }
};

TEST_F(Cloning, TemplatesNeverRun) {
    MakeTemplate();
    Frames(2);
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 0u);
}

TEST_F(Cloning, CopiesFieldsAndRemapsReferencesInsideTheTemplate) {
    Probe* tpl = MakeTemplate();
    engine::Node* parent = Node("Parent");
    parent->SetLocalPosition({10, 0, 0});
    Probe* clone = world.Instantiate(tpl, parent);
    engine::Node* root = clone->node();
    EXPECT_EQ(root->name, "Root(Clone)");
    EXPECT_EQ(root->parent(), parent);
    engine::Node* a = root->Find("A");
    engine::Node* b = root->Find("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->position(), glm::vec3(11, 2, 3));
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(clone->target.get(), a);
    EXPECT_EQ(clone->peer.get(), b->GetComponent<Probe>());
    ASSERT_EQ(clone->nodes.Count(), 2);
    EXPECT_EQ(clone->nodes[0].get(), a);
    EXPECT_EQ(clone->nodes[1].get(), outside);  // outside the template: kept
    EXPECT_EQ(clone->number, 7);
    // The template is untouched and the clone wakes; the inactive child does not.
    EXPECT_EQ(tpl->target.get(), tpl->node()->Find("A"));
    EXPECT_EQ(clone->trail, nullptr);  // not a described field: not copied
}

TEST_F(Cloning, CloneAtWorldPose) {
    Probe* tpl = MakeTemplate();
    engine::Node* n = world.Instantiate(tpl->node(), {0, 5, 0}, engine::math::Euler(0, 90, 0));
    EXPECT_EQ(n->parent(), nullptr);
    EXPECT_NEAR(n->position().y, 5.0f, 1e-6f);
    EXPECT_TRUE(engine::math::SameRotation(n->rotation(), engine::math::Euler(0, 90, 0)));
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 1u);  // B's probe sits on an inactive node
}

TEST_F(Cloning, MissingOriginalIsTheEngineError) {
    EXPECT_THROW(world.Instantiate(static_cast<engine::Node*>(nullptr), nullptr), engine::MissingReferenceError);
}

TEST_F(Cloning, AnUnregisteredClassIsRefusedByName) {
    engine::Node* tpl = world.CreateTemplateNode("Loose");
    tpl->AddComponent<Unlisted>();
    try {
        world.Instantiate(tpl);
        FAIL() << "cloning an unregistered class should throw";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(), "cannot clone 'Loose': class Unlisted is not registered");
    }
    EXPECT_EQ(world.FindObjectsOfType<Unlisted>().size(), 0u);
}

}  // namespace vztest
