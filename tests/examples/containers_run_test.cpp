// The motion-container example played from its recorded walk: in-process on
// the recording device (what each find sets on the drawn motion and the video
// loop), and through the `vuruz` program on the GL device, reading the log's
// markers for every moment of the walk and repeating the shuffle by its seed.
#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "example_world.h"
#include "motion/video_player_loop.h"
#include "motion/vived2020_or_image_target_manager.h"
#include "platform/media/video_player.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Manager = Vived2020ORImageTargetManager;

fs::path ContainersExample() {
    return fs::path(VUZ_SOURCE_DIR) / "examples/containers";
}
const char* SCENE = "scenes/containers.scene.json";
const char* SESSION = "session/walk.json";

class ContainersExampleTest : public vztest::ExampleWorldTest {
  protected:
    ContainersExampleTest() : ExampleWorldTest(ContainersExample()) {}
};

// Each find gives the drawn motion's material its target's density and loops
// the target's segment, whichever motion the shuffle drew.
TEST_F(ContainersExampleTest, EachFindSetsItsTargetsDensityAndSegmentOnTheDrawnMotion) {
    const engine::ar::Session session = LoadExampleSceneWithSession(SCENE, SESSION);
    Manager* manager = world->FindObjectsOfType<Manager>().at(0);
    engine::VideoPlayer* player = world->FindObjectsOfType<engine::VideoPlayer>().at(0);
    std::vector<int> targets;
    std::set<int> motionsOfFirstRun;
    int checkIn = -1, target = -1;
    const int frames = int(std::ceil(session.EndTime() * 30 - 1e-6));
    for (int f = 1; f <= frames; ++f) {
        const int before = manager->isTracked() ? manager->currentMotionIndex() : -1;
        const int beforeTarget = manager->currentIndex();
        world->Step(kDt);
        const bool found = manager->isTracked() && (manager->currentMotionIndex() != before ||
                                                    manager->currentIndex() != beforeTarget);
        if (found) {
            target = manager->currentIndex();
            targets.push_back(target);
            if (targets.size() <= 4) motionsOfFirstRun.insert(manager->currentMotionIndex());
            const engine::Material* m =
                manager->renderers[manager->currentMotionIndex()]->sharedMaterial.get();
            EXPECT_FLOAT_EQ(m->GetFloat("_TextureDensity"), Manager::TEXTURE_DENSITY[target])
                << "target " << target;
            checkIn = 3;  // the seek shows from the next frame on
        }
        if (checkIn >= 0 && checkIn-- == 0) {
            const int64_t start = int64_t{target} * 300;
            EXPECT_GE(player->frame(), start) << "target " << target;
            EXPECT_LE(player->frame(), start + 297) << "target " << target;
        }
    }
    EXPECT_THAT(targets, ElementsAre(0, 1, 2, 3, 0, 1, 2));
    EXPECT_EQ(motionsOfFirstRun.size(), 4u) << "four finds in a row show the four motions";
}

const std::string PREFIX = "Vived2020ORImageTargetManager: ";

// The manager's lines of a log, without the prefix, with their times.
std::vector<vztest::LogEvent> ManagerLines(const std::string& log) {
    std::vector<vztest::LogEvent> out;
    for (vztest::LogEvent& e : vztest::ReadLog(log))
        if (e.text.starts_with(PREFIX)) out.push_back({e.time, e.text.substr(PREFIX.size())});
    return out;
}

// The motion numbers of the finds, in order.
std::vector<int> Motions(const std::vector<vztest::LogEvent>& lines) {
    std::vector<int> motions;
    const std::regex found(R"(target \d found: motion (\d) .*)");
    std::smatch m;
    for (const vztest::LogEvent& e : lines)
        if (std::regex_match(e.text, m, found)) motions.push_back(std::stoi(m[1]));
    return motions;
}

TEST(ContainersPlayer, ItsLogMarksEveryMomentOfTheWalk) {
    const fs::path example = ContainersExample();
    const vztest::PlayerRun run = vztest::RunPlayer(
        {example.string(), "--session", (example / SESSION).string(), "--size", "540x960"}, false);
    ASSERT_TRUE(run.exitedWithZero) << run.output;
    EXPECT_THAT(run.log, HasSubstr(" 0 errors logged"));

    // Found and lost lines, with the motion's name and the density left out
    // (checked below); bursts as "burst", "restart" and "over".
    std::vector<std::string> story;
    std::vector<double> bursts, overs;
    std::vector<std::string> takes;
    const std::regex found(
        R"(target (\d) found: motion \d '\w+' \((take \d of run \d)\), density ([0-9.]+), video segment (\d))");
    std::smatch m;
    const auto lines = ManagerLines(run.log);
    for (const vztest::LogEvent& e : lines) {
        if (std::regex_match(e.text, m, found)) {
            const int target = std::stoi(m[1]);
            story.push_back("found " + m[1].str());
            takes.push_back(m[2]);
            EXPECT_FLOAT_EQ(std::stof(m[3]), Manager::TEXTURE_DENSITY[target]);
            EXPECT_EQ(std::stoi(m[4]), target);
        } else if (e.text.starts_with("glitch burst over")) {
            overs.push_back(e.time);
        } else if (e.text.starts_with("glitch burst")) {
            bursts.push_back(e.time);
            if (e.text.find("restarting") != std::string::npos) story.push_back("restart");
        } else {
            story.push_back(e.text.substr(0, e.text.find(':')));
        }
    }
    EXPECT_THAT(story,
                ElementsAre("target 0 lost before any find", "found 0", "target 0 lost", "found 1",
                            "target 1 lost", "found 2", "target 2 lost", "found 3", "target 3 lost",
                            "found 0", "found 1", "target 0 lost while target 1 is current",
                            "target 1 lost", "found 2", "target 2 lost", "restart"));
    EXPECT_THAT(takes, ElementsAre("take 1 of run 1", "take 2 of run 1", "take 3 of run 1",
                                   "take 4 of run 1", "take 1 of run 2", "take 2 of run 2",
                                   "take 3 of run 2"));
    const std::vector<int> motions = Motions(lines);
    ASSERT_EQ(motions.size(), 7u);
    EXPECT_EQ(std::set<int>(motions.begin(), motions.begin() + 4).size(), 4u);
    // The loss of target 0 while 1 is current hides the fifth find's motion.
    for (const vztest::LogEvent& e : lines) {
        if (e.text.starts_with("target 0 lost while")) {
            EXPECT_THAT(e.text, HasSubstr("motion " + std::to_string(motions[4]) + " "));
        }
    }

    // Every find and every loss of the current target bursts (twelve), the
    // other target's loss does not; the last burst restarts the one under way
    // within 0.3 s, and every burst but the cut one ends 0.3 s after it began.
    ASSERT_EQ(bursts.size(), 13u);
    ASSERT_EQ(overs.size(), 12u);
    EXPECT_LT(bursts[12] - bursts[11], 0.3);
    EXPECT_NEAR(overs.back() - bursts.back(), 0.3, 1e-3);
    for (size_t i = 0; i + 1 < overs.size(); ++i) EXPECT_NEAR(overs[i] - bursts[i], 0.3, 1e-3);
}

// The first run of four finds, played with a seed, at a small size (the log
// does not depend on it).
std::vector<int> FirstRun(const std::string& seed) {
    const fs::path example = ContainersExample();
    const vztest::PlayerRun run =
        vztest::RunPlayer({example.string(), "--session", (example / SESSION).string(), "--size",
                           "108x192", "--seconds", "17", "--seed", seed},
                          false);
    EXPECT_TRUE(run.exitedWithZero) << run.output;
    return Motions(ManagerLines(run.log));
}

TEST(ContainersPlayer, TheSeedRepeatsTheShuffle) {
    const std::vector<int> one = FirstRun("1"), again = FirstRun("1"), other = FirstRun("4");
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one, again);
    EXPECT_NE(one, other) << "another seed, another order";
}

}  // namespace
