// The tools example (examples/tools) played from its session, in-process on
// the recording device: every key press the session makes is answered once,
// in the frame it goes down, by the tool that listens to that key, and read
// back from the run's log.
#include <gmock/gmock.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "example_world.h"
#include "misc/fps_counter_script.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_elements.h"

namespace {

using ::testing::ElementsAreArray;

class ToolsExampleTest : public vztest::ExampleWorldTest {
  protected:
    ToolsExampleTest()
        : ExampleWorldTest(std::filesystem::path(VUZ_SOURCE_DIR) / "examples/tools") {}
};

// The frame in which a session entry fires, at 30 frames a second from frame 1.
uint64_t FrameOf(double time) {
    return std::max<uint64_t>(1, uint64_t(std::ceil(time * 30 - 1e-6)));
}

TEST_F(ToolsExampleTest, EveryKeyPressActsOnceInItsFrame) {
    const engine::ar::Session session =
        LoadExampleSceneWithSession("tools.scene.json", "session.json");
    engine::Node* bench = world->FindNode("Bench");
    ASSERT_NE(bench, nullptr);

    // The log line each tool writes when it acts, by the key it listens to.
    const std::map<char, std::string> acts = {{'a', "TestAnimation: key A restarts"},
                                              {'p', "TestAnimationPlayer: key P plays"},
                                              {'r', "ParticleTest: key R clones"}};
    std::map<char, std::set<uint64_t>> pressed;  // the frames a key went down in
    for (const engine::ar::SessionEntry& e : session.entries)
        if (e.kind == engine::ar::SessionEntryKind::Key)
            pressed[char(std::tolower(e.key[0]))].insert(FrameOf(e.time));
    for (const auto& [key, act] : acts) ASSERT_FALSE(pressed[key].empty()) << key;

    // The session's pose wanders; the bench is held where it is authored.
    const glm::vec3 held{0, -0.7f, 0.6f};
    float strayed = 0;
    const uint64_t frames = FrameOf(session.EndTime());
    for (uint64_t f = 1; f <= frames; ++f) {
        world->Step(kDt);
        strayed = std::max(strayed, glm::distance(bench->localPosition(), held));
    }
    EXPECT_LT(strayed, 1e-5f);

    std::map<char, std::vector<uint64_t>> acted;
    std::string problems;
    for (const engine::LogLine& l : world->log().lines()) {
        for (const auto& [key, act] : acts)
            if (l.text.rfind(act, 0) == 0) acted[key].push_back(l.frame);
        if (l.level != engine::LogLevel::Info) problems += l.text + "\n";
    }
    for (const auto& [key, act] : acts) {
        SCOPED_TRACE(act);
        // Once per press, in the press's frame: never again while the key stays down.
        EXPECT_THAT(acted[key], ElementsAreArray(pressed[key]));
    }
    int clones = 0;
    for (const auto& r : world->activeScene()->roots) clones += r && r->name == "Burst(Clone)";
    EXPECT_EQ(clones, int(pressed['r'].size()));
    EXPECT_EQ(problems, "");
}

// The frame-rate label (screen pixels from the top-left) and the keys' help
// line (on the canvas) stay apart at every screen size the player is run at.
TEST_F(ToolsExampleTest, TheFrameRateLabelLeavesTheKeyHelpClear) {
    LoadExampleSceneWithSession("tools.scene.json", "session.json");
    world->Step(kDt);
    // The label as the script queues it in the GUI moment of a drawn frame.
    auto* counter = world->FindNode("Debug")->GetComponent<FpsCounterScript>();
    ASSERT_NE(counter, nullptr);
    counter->OnGUI();
    const std::vector<engine::GUILabel>& labels = engine::GUI::queuedLabels();
    ASSERT_EQ(labels.size(), 1u);
    const engine::GUILabel& fps = labels[0];
    // The label's text reaches below its rectangle at its font size.
    const float fpsBottom =
        fps.position.y + std::max(fps.position.height, 1.5f * float(fps.style.fontSize));
    for (const glm::vec2 screen :
         {glm::vec2(540, 960), glm::vec2(720, 1280), glm::vec2(1080, 1920)}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        bool found = false;
        for (const engine::UIElementEntry& e : engine::CollectUIElements(*world, screen)) {
            if (e.element->node()->name != "Keys") continue;
            found = true;
            EXPECT_GT(e.screenRect.y, fpsBottom);
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
