#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/type_registry.h"
#include "support/world_fixture.h"

namespace vztest {

// The test program's main has called RegisterAllTypes, as the player does.
class RegisteredTypes : public WorldTest {
  protected:
    const engine::TypeRegistry& types = engine::TypeRegistry::Get();
};

// A module left out of RegisterAllTypes would leave its classes unknown to
// scene files: one class of each module stands for it.
TEST_F(RegisteredTypes, EveryModuleIsListed) {
    for (const char* name : {"Camera", "Animator", "AudioSource", "UIButton", "ImageTarget",
                             "PostFxNoise", "UIcontrollerScript", "ExtendTrackingManager",
                             "SlopeController", "SlopeB_7_1SceneController"})
        EXPECT_NE(types.Find(name), nullptr) << name;
}

// A class registered under another class's name would make the wrong behaviour
// from a scene file; every entry also carries its one-line summary.
TEST_F(RegisteredTypes, EachNameMakesItsOwnClassAndHasASummary) {
    for (const std::string& name : types.Names()) {
        const engine::BehaviourClass* c = types.Find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_FALSE(c->summary.empty()) << name;
        // On a template node, where nothing runs.
        engine::Behaviour* made = world.AddComponentByName(world.CreateTemplateNode(name), name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->ClassName(), name);
    }
}

TEST_F(RegisteredTypes, AnUnknownNameMakesNothing) {
    engine::Node* n = Node("n");
    EXPECT_EQ(types.Find("SlopeControler"), nullptr);
    EXPECT_EQ(world.AddComponentByName(n, "SlopeControler"), nullptr);
    EXPECT_TRUE(n->components().empty());
}

}  // namespace vztest
