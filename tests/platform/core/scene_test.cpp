/*
 * Checks which objects the searches of a world see, and what is left when a scene loaded beside
 * the others is unloaded. Loading creates the scene and hands it to the loader callback to be
 * filled, so a loader must be set before the first load.
 */
#include <gtest/gtest.h>

#include "platform/core/probe.h"
#include "support/core_world_fixture.h"

namespace vztest {

class Scenes : public CoreWorldTest {};

TEST_F(Scenes, FindSeesOnlyActiveBehavioursInLoadedScenes) {
    Node("on")->AddComponent<Probe>()->tag = "on";
    engine::Node* off = Node("off");
    off->AddComponent<Probe>();
    off->SetActive(false);
    // This node is never switched off; being a template is enough to keep it and its probe out of
    // the searches.
    world.CreateTemplateNode("tpl")->AddComponent<Probe>();
    auto found = world.FindObjectsOfType<Probe>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->tag, "on");
    EXPECT_EQ(world.FindNode("off"), nullptr);
    EXPECT_EQ(world.FindNode("tpl"), nullptr);
    EXPECT_NE(world.FindNode("on"), nullptr);
}

TEST_F(Scenes, AdditiveLoadAndUnloadByName) {
    world.SetSceneLoader([](engine::World& w, engine::Scene& s) {
        w.CreateNodeInScene(s.name + "-root", &s)->AddComponent<Probe>();
    });
    world.LoadSceneAdditive("Extra");
    EXPECT_NE(world.FindNode("Extra-root"), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_TRUE(world.UnloadScene("Extra"));
    EXPECT_EQ(world.FindNode("Extra-root"), nullptr);
    // The name no longer belongs to a loaded scene, which is reported as false and not as an
    // error.
    EXPECT_FALSE(world.UnloadScene("Extra"));
    Frame();
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(Scenes, SurvivorsOutliveTheirScene) {
    world.SetSceneLoader([](engine::World& w, engine::Scene& s) {
        engine::Node* root = w.CreateNodeInScene("keep", &s);
        // The call names the child, but "keep" has to survive as well, since the child hangs below
        // it.
        w.DontDestroyOnLoad(w.CreateNode("child", root));  // moves the whole root
        w.CreateNodeInScene("drop", &s);
    });
    world.LoadSceneAdditive("Level");
    world.UnloadScene("Level");
    EXPECT_NE(world.FindNode("keep"), nullptr);
    EXPECT_NE(world.FindNode("child"), nullptr);
    EXPECT_EQ(world.FindNode("drop"), nullptr);
}

TEST_F(Scenes, LoadingWithoutALoaderIsAnError) {
    EXPECT_THROW(world.LoadSceneAdditive("X"), engine::EngineError);
}

TEST_F(Scenes, PerWorldStaticsStartOver) {
    static engine::PerWorld<int> counter{5};
    counter = 9;
    EXPECT_EQ(counter.get(), 9);
    // The new world becomes the current one, so the same static reads its starting value 5 here
    // and not the 9 set in the fixture's world.
    engine::World fresh;
    EXPECT_EQ(counter.get(), 5);
}

}  // namespace vztest
