#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "platform/core/type_registry.h"
#include "support/core_world_fixture.h"

namespace vztest {

// A class no module registers: cloning cannot make it by name.
class Unlisted : public engine::Behaviour {
    VZ_BEHAVIOUR(Unlisted)
};

class Cloning : public CoreWorldTest {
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
        b->SetLayer(2);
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
    EXPECT_EQ(b->layer(), 2);
    EXPECT_EQ(a->layer(), 0);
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

// Two trees copied together, as a scene file's roots are: references between
// them land on the copies, and nothing wakes until the caller wakes the roots.
TEST_F(Cloning, TreesCopiedTogetherReferToEachOthersCopies) {
    engine::Node* first = world.CreateTemplateNode("First");
    engine::Node* second = world.CreateTemplateNode("Second");
    engine::Node* child = world.CreateTemplateNode("Child", second);
    Probe* fp = first->AddComponent<Probe>();
    Probe* sp = second->AddComponent<Probe>();
    fp->target = child;
    fp->peer = sp;
    sp->peer = fp;
    sp->nodes = {engine::Ref<engine::Node>(first)};
    engine::Scene* scene = world.CreateScene("Copies");

    std::vector<engine::Node*> copies = world.CopyTrees({first, second}, nullptr, scene);
    ASSERT_EQ(copies.size(), 2u);
    Probe* fc = copies[0]->GetComponent<Probe>();
    Probe* sc = copies[1]->GetComponent<Probe>();
    ASSERT_TRUE(fc && sc);
    EXPECT_EQ(copies[0]->scene(), scene);
    EXPECT_EQ(copies[1]->name, "Second");
    EXPECT_EQ(fc->target.get(), copies[1]->Find("Child"));
    EXPECT_EQ(fc->peer.get(), sc);
    EXPECT_EQ(sc->peer.get(), fc);
    EXPECT_EQ(sc->nodes[0].get(), copies[0]);
    EXPECT_FALSE(fc->isActiveAndEnabled());

    for (engine::Node* r : copies) world.WakeTree(r);
    EXPECT_TRUE(fc->isActiveAndEnabled());
    EXPECT_TRUE(sc->isActiveAndEnabled());
}

// A copy that fails half way leaves no node behind and no lifecycle held.
TEST_F(Cloning, AFailedCopyLeavesNothingBehind) {
    Probe* tpl = MakeTemplate();
    world.CreateTemplateNode("Odd", tpl->node())->AddComponent<Unlisted>();
    const size_t roots = world.activeScene()->roots.size();
    try {
        world.Instantiate(tpl->node());
        FAIL() << "copied a tree with an unregistered class";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(), "cannot copy 'Root/Odd': class Unlisted is not registered");
    }
    EXPECT_EQ(world.activeScene()->roots.size(), roots);
    Frame();
    EXPECT_TRUE(trail.empty());
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 0u);
    // The hold ended with the failed copy: a new behaviour wakes at once.
    Probe* later = Node("Later")->AddComponent<Probe>();
    EXPECT_TRUE(later->isActiveAndEnabled());
}

TEST_F(Cloning, MissingOriginalIsTheEngineError) {
    EXPECT_THROW(world.Instantiate(static_cast<engine::Node*>(nullptr), nullptr),
                 engine::MissingReferenceError);
}

TEST_F(Cloning, AnUnregisteredClassIsRefusedByName) {
    engine::Node* tpl = world.CreateTemplateNode("Loose");
    tpl->AddComponent<Unlisted>();
    try {
        world.Instantiate(tpl);
        FAIL() << "cloning an unregistered class should throw";
    } catch (const engine::EngineError& e) {
        EXPECT_STREQ(e.what(), "cannot copy 'Loose': class Unlisted is not registered");
    }
    EXPECT_EQ(world.FindObjectsOfType<Unlisted>().size(), 0u);
}

}  // namespace vztest
