// The facade example played from its recorded session: in-process on the
// recording device (the whole walk, frame by frame, reading what the scenes
// show), and through the `vuruz` program on the GL device, reading its log.
#include <gmock/gmock.h>

#include <cmath>
#include <regex>

#include "facade/timeline_animation_player.h"
#include "facade_example.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/playable_director.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vztest::FacadeExampleTest;

// The player whose "Container" shows, "none" when none does, "several" when
// more than one does (the series shows exactly one while tracked).
std::string Shown(const engine::World& world, double* time) {
    std::string shown = "none";
    for (TimelineAnimationPlayer* p : world.FindObjectsOfType<TimelineAnimationPlayer>()) {
        const engine::Node* container = p->node()->Find("Container");
        if (!container || !container->activeSelf()) continue;
        // The player test's shutters show from the start, whether played or not.
        if (p->node()->name == "Shutters") continue;
        shown = shown == "none" ? p->node()->name : "several";
        *time = p->GetComponent<engine::PlayableDirector>()->time;
    }
    return shown;
}

TEST_F(FacadeExampleTest, TheWalkShowsTheSeriesItsRestartsAndTheSceneCycle) {
    const engine::ar::Session session = LoadWithWalk();
    std::vector<std::string> course;
    std::vector<double> startTimes;  // the director's time in each showing's first frame
    int shutterStarts = 0;
    double previousTime = 0;
    std::string previous = "none";
    const int frames = int(std::ceil(session.EndTime() * 30 - 1e-6));
    for (int f = 1; f <= frames; ++f) {
        world->Step(kDt);
        double time = 0;
        const std::string now = Shown(*world, &time);
        // A new showing: another player, or the same one started again.
        if (now != previous || (now != "none" && time < previousTime)) {
            course.push_back(now);
            if (now != "none") startTimes.push_back(time);
        }
        previous = now;
        previousTime = time;
        // Played from 0 in this frame: one frame's time on its clock.
        for (TimelineAnimationPlayer* p : world->FindObjectsOfType<TimelineAnimationPlayer>())
            if (p->node()->name == "Shutters" &&
                std::abs(p->GetComponent<engine::PlayableDirector>()->time - kDt) < 1e-6)
                ++shutterStarts;
    }
    // Round once (figure, cat, bird, figure), lost 5 s into the figure, found
    // again: the figure from 0; a find 1 s in restarts it, one 3 s in moves on
    // to the cat. Then the sign's scene (a series of one, round twice; its
    // target is found in the frame after the series scene has gone), the
    // player test (nothing of a series shows), and the series again.
    EXPECT_THAT(course, ElementsAre("Figure", "Cat", "Bird", "Figure", "none", "Figure", "Figure",
                                    "Cat", "none", "Sign", "Sign", "none", "Figure"));
    for (double t : startTimes) EXPECT_NEAR(t, kDt, 1e-6) << "every showing starts at 0";
    EXPECT_EQ(shutterStarts, 2) << "key P plays the shutters twice, the second time from 0";

    int warnings = 0;
    std::string problems;
    for (const engine::LogLine& l : world->log().lines())
        if (l.level != engine::LogLevel::Info) ++warnings, problems += l.text + "\n";
    EXPECT_EQ(warnings, 0) << problems;
}

// The characters are the Blender-made files, moved by their own animations
// through the walk: the figure grows over the sill and shrinks away, the cat
// walks the ledge from its left end to its right while its steps change its
// shape, and the bird's wings keep flapping through its first 6 s (its flap,
// 0.3 s long, loops on the timeline: held, it would stop after one beat).
TEST_F(FacadeExampleTest, TheCharactersMoveAsTheirFilesAnimationsSay) {
    const engine::ar::Session session = LoadWithWalk();
    double figureGrown = 0, figureLeast = 1, catLeft = 1, catRight = -1;
    // The wing's turn from its rest, in degrees, over the bird's fifth second.
    double wingLeast = 360, wingMost = 0;
    int catShapes = 0;
    const int frames = int(std::ceil(session.EndTime() * 30 - 1e-6));
    for (int f = 1; f <= frames; ++f) {
        world->Step(kDt);
        for (TimelineAnimationPlayer* p : world->FindObjectsOfType<TimelineAnimationPlayer>()) {
            const engine::Node* container = p->node()->Find("Container");
            if (!container || !container->activeSelf()) continue;
            const double t = p->GetComponent<engine::PlayableDirector>()->time;
            const std::string& who = p->node()->name;
            if (who == "Figure") {
                const engine::Node* figure = container->Find("Person/Figure");
                ASSERT_NE(figure, nullptr);
                const float s = figure->localScale().y;
                if (t > 1 && t < 5) figureGrown = std::max(figureGrown, double(s));
                if (t < 0.05 || t > 5.95) figureLeast = std::min(figureLeast, double(s));
            } else if (who == "Cat") {
                const engine::Node* cat = container->Find("Cat/Cat");
                ASSERT_NE(cat, nullptr);
                catLeft = std::min(catLeft, double(cat->localPosition().x));
                catRight = std::max(catRight, double(cat->localPosition().x));
                auto* r = cat->GetComponent<engine::SkinnedMeshRenderer>();
                ASSERT_NE(r, nullptr);
                if (t < 2 && r->GetBlendShapeWeight(0) + r->GetBlendShapeWeight(1) > 0.5f)
                    ++catShapes;
            } else if (who == "Bird") {
                const engine::Node* wing = container->Find("Bird/Bird/Body/WingL");
                ASSERT_NE(wing, nullptr);
                if (t > 4.5 && t < 5.5) {
                    const double turn = glm::degrees(glm::angle(wing->localRotation()));
                    wingLeast = std::min(wingLeast, turn);
                    wingMost = std::max(wingMost, turn);
                }
            }
        }
    }
    EXPECT_NEAR(figureGrown, 1.0, 0.15);
    EXPECT_LT(figureLeast, 0.1);
    EXPECT_NEAR(catLeft, -0.62, 0.02);
    EXPECT_NEAR(catRight, 0.62, 0.02);
    EXPECT_GT(catShapes, 0);
    EXPECT_GT(wingMost - wingLeast, 30.0) << "the wings stopped flapping";
}

// The player on the GL device for the whole walk, without writing a video.
TEST(FacadePlayer, ItsLogTellsTheSeriesTheLossTheBubblesAndTheSceneCycle) {
    const fs::path example = vztest::FacadeExample();
    const vztest::PlayerRun run =
        vztest::RunPlayer({example.string(), "--session",
                           (example / vztest::FACADE_SESSION).string(), "--size", "540x960"},
                          false);
    ASSERT_TRUE(run.exitedWithZero) << run.output;
    const std::string& log = run.log;
    EXPECT_THAT(log, HasSubstr(" 0 errors logged"));

    // What the series did, the scene cycle and key P, in order; and the
    // moments that matter: how far into an animation the loss and the finds
    // without a loss came.
    std::vector<std::string> story;
    double started = 0, lost = 0;
    std::vector<double> foundInto;  // seconds into the shown animation of each find
    int bubbles = 0, burstFrames = 0, fired = 0;
    double firstBurst = -1, lastBurst = -1, birdStarted = -1;
    const std::regex plays(R"(FacadeImageTargetManager: plays animation (\d) '(\w+)' from 0 s)");
    const std::regex burst(R"(BubbleExplosionManager: (\d+) bubbles of frame (\d+))");
    std::smatch m;
    for (const vztest::LogEvent& e : vztest::ReadLog(log)) {
        if (std::regex_match(e.text, m, plays)) {
            story.push_back(m[1].str() + " " + m[2].str());
            started = e.time;
            if (m[2] == "Bird" && birdStarted < 0) birdStarted = e.time;
        } else if (e.text == "FacadeImageTargetManager: target found") {
            foundInto.push_back(e.time - started);
        } else if (e.text.starts_with("FacadeImageTargetManager: target lost")) {
            story.push_back("lost");
            lost = e.time - started;
        } else if (e.text.starts_with("TestFacadeSeq: key N")) {
            story.push_back("N " + e.text.substr(e.text.rfind("scene '")));
        } else if (e.text.starts_with("TestAnimationPlayer: key P")) {
            story.push_back("P");
        } else if (std::regex_match(e.text, m, burst)) {
            bubbles += std::stoi(m[1]);
            ++burstFrames;
            if (firstBurst < 0) firstBurst = e.time;
            lastBurst = e.time;
        } else if (e.text.starts_with("GamenBubbleExplosionManager: fired at frame 240")) {
            ++fired;
        }
    }
    EXPECT_THAT(
        story, ElementsAre(
                   "0 Figure", "1 Cat", "2 Bird", "0 Figure", "lost", "0 Figure", "0 Figure",
                   "1 Cat", "N scene 'FacadeSign' (2/3  the sign: a series of one)", "0 Sign",
                   "0 Sign", "N scene 'FacadePlayerTest' (3/3  player test: key P plays)", "P", "P",
                   "N scene 'FacadeSeries' (1/3  the series: figure, cat, bird)", "0 Figure"));
    EXPECT_GE(lost, 5.0) << "the loss comes 5 s into the figure's second showing";
    EXPECT_LT(lost, 6.0);
    // Found: at the start, after the loss, then twice without a loss (1 s and
    // 3 s into the figure), then once in each scene of the series' kind.
    ASSERT_EQ(foundInto.size(), 6u);
    EXPECT_NEAR(foundInto[2], 1.0, 0.05) << "a find 1 s in restarts the same animation";
    EXPECT_NEAR(foundInto[3], 3.0, 0.05) << "a find 3 s in moves the series on";
    // The whole table, once, between 8.5 s and 9.7 s of the bird's time.
    EXPECT_EQ(bubbles, 336);
    EXPECT_EQ(burstFrames, 36) << "36 frames have records: none is skipped";
    EXPECT_NEAR(firstBurst - birdStarted, 8.5, 0.04);
    EXPECT_NEAR(lastBurst - birdStarted, 9.7, 0.04);
    EXPECT_EQ(fired, 1);
}

}  // namespace
