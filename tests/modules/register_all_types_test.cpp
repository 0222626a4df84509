#include <gtest/gtest.h>

#include "platform/core/behaviour.h"
#include "platform/core/type_registry.h"
#include "platform/timeline/timeline_clip_asset.h"
#include "support/world_fixture.h"

namespace vztest {

// The test program's main has called RegisterAllTypes, as the player does.
class RegisteredTypes : public WorldTest {
  protected:
    const engine::TypeRegistry& types = engine::TypeRegistry::Get();
};

// A module left out of RegisterAllTypes would leave its classes unknown to
// content files: one class of each module stands for it.
TEST_F(RegisteredTypes, EveryModuleIsListed) {
    for (const char* name : {"Camera", "Animator", "AudioSource", "UIButton", "ImageTarget",
                             "PostFxNoise", "UIcontrollerScript", "ExtendTrackingManager",
                             "SlopeController", "SlopeB_7_1SceneController", "VATLoader"})
        EXPECT_NE(types.Find(name), nullptr) << name;
}

// A class registered under another class's name would make the wrong object
// from a content file; every entry also carries its one-line summary, and is
// found as its own kind only.
TEST_F(RegisteredTypes, EachNameMakesItsOwnClassAndHasASummary) {
    for (const std::string& name : types.Names(engine::ClassKind::Behaviour)) {
        const engine::BehaviourClass* c = types.FindBehaviour(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_FALSE(c->summary.empty()) << name;
        EXPECT_EQ(types.FindClip(name), nullptr) << name;
        // On a template node, where nothing runs.
        engine::Behaviour* made = world.AddComponentByName(world.CreateTemplateNode(name), name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->ClassName(), name);
    }
    for (const std::string& name : types.Names(engine::ClassKind::TimelineClip)) {
        const engine::ClipClass* c = types.FindClip(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->name, name);
        EXPECT_FALSE(c->summary.empty()) << name;
        EXPECT_EQ(types.FindBehaviour(name), nullptr) << name;
        EXPECT_EQ(c->make()->ClassName(), name);
        // A scene cannot make a clip as a component.
        EXPECT_EQ(world.AddComponentByName(Node("holder"), name), nullptr) << name;
    }
}

// Each module registers the asset file formats it owns: a module left out
// would make its files an unknown kind to the content.
TEST_F(RegisteredTypes, EveryModuleRegistersItsFileFormats) {
    for (const char* suffix : {".material.json", ".timeline.json",
                               ".glsl",          ".png",
                               ".jpg",           ".jpeg",
                               ".gltf",          ".glb",
                               ".exr",                                // content's
                               ".clip.json",     ".controller.json",  // anim's
                               ".wav",           ".ogg",
                               ".mp3",           ".flac",
                               ".m4a",           ".opus",
                               ".mp4",  // media's
                               ".m4v",           ".mov",
                               ".mkv",           ".webm"})
        EXPECT_NE(types.FindLoader(std::string("assets/a") + suffix), nullptr) << suffix;
}

TEST_F(RegisteredTypes, AnUnknownNameMakesNothing) {
    engine::Node* n = Node("n");
    EXPECT_EQ(types.Find("SlopeControler"), nullptr);
    EXPECT_EQ(world.AddComponentByName(n, "SlopeControler"), nullptr);
    EXPECT_TRUE(n->components().empty());
}

}  // namespace vztest
