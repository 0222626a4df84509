// The slope example played from its recorded walk: in-process on the
// recording device (the whole walk, frame by frame, reading the behaviours'
// state), and through the `vuruz` program for its first seconds on the GL
// device.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <regex>

#include "overlay/ui_controller_script.h"
#include "platform/ar/image_target.h"
#include "slope/slope_controller.h"
#include "slope_example.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vztest::SlopeExampleTest;

// Appends `value` unless it repeats the last one: the course of a state.
template <class T>
void Track(std::vector<T>& course, const T& value) {
    if (course.empty() || course.back() != value) course.push_back(value);
}

TEST_F(SlopeExampleTest, TheWalkShowsEveryPicturesSceneInTurnAndReplaysThem) {
    const engine::ar::Session session = LoadSceneWithWalk();
    auto* controller = world->FindObjectOfType<SlopeController>();
    auto* overlay = world->FindObjectOfType<UIcontrollerScript>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(overlay, nullptr);

    std::vector<std::string> scenes;  // the current scene's class, "none" while the world is hidden
    std::vector<float> pages;
    std::map<std::string, int> replays, ends;
    bool extendedWhileShown = false;
    size_t logLines = 0;
    const int frames = int(std::ceil(session.EndTime() * 30 - 1e-6));
    for (int f = 1; f <= frames; ++f) {
        world->Step(kDt);
        const ASlopeSceneController* scene = controller->currentScene();
        const std::string current = scene                                   ? scene->ClassName()
                                    : controller->worldObject->activeSelf() ? ""
                                                                            : "none";
        if (!current.empty()) Track(scenes, current);
        Track(pages, overlay->UIsceneNo);
        const auto& lines = world->log().lines();
        for (; logLines < lines.size(); ++logLines) {
            if (lines[logLines].text == "========2") ++replays[current];
            if (lines[logLines].text == "---OnEnd---") ++ends[current];
        }
        // The brief look away from picture 2: extended tracking keeps its scene.
        for (auto* target : world->FindObjectsOfType<engine::ar::ImageTarget>())
            if (target->targetName == "slope02" &&
                target->status() == engine::ar::TrackingStatus::ExtendedTracked &&
                current == "SlopeB_2_1SceneController")
                extendedWhileShown = true;
    }

    EXPECT_THAT(scenes,
                ElementsAre("none", "SlopeA_1_1SceneController", "SlopeB_2_1SceneController",
                            "SlopeB_3_1SceneController", "SlopeA_4_1SceneController",
                            "SlopeC_1_1SceneController", "none", "SlopeA_3_1SceneController"));
    // Taps through the pages, the button back to the first page, one more tap,
    // then the hand-over to AR when picture 1 is found.
    EXPECT_THAT(pages, ElementsAre(2.0f, 3.1f, 3.2f, 3.3f, 4.0f, 2.0f, 3.1f, 5.0f));
    EXPECT_GE(replays["SlopeA_1_1SceneController"], 2) << "the rest at picture 1 shows two replays";
    EXPECT_GE(replays["SlopeB_2_1SceneController"], 1);
    EXPECT_EQ(ends["SlopeC_1_1SceneController"], 0) << "a group C scene never ends";
    EXPECT_TRUE(extendedWhileShown);
    // The overlay is gone: every page faded out.
    for (engine::Ref<engine::Node>* page :
         {&overlay->twoUI, &overlay->threeOneUI, &overlay->threeTwoUI, &overlay->threeThreeUI,
          &overlay->fourUI, &overlay->bg})
        EXPECT_EQ((*page)->GetComponent<engine::UIImage>()->color.a, 0.0f) << (*page)->name;
    int warnings = 0;
    std::string problems;
    for (const engine::LogLine& l : world->log().lines())
        if (l.level != engine::LogLevel::Info) ++warnings, problems += l.text + "\n";
    EXPECT_EQ(warnings, 0) << problems;
}

// The player on the GL device, for the walk's first 17.5 seconds: the intro,
// picture 1 found, its scene played to its end and replayed, its sound heard
// in the video's AAC track at the moments the log gives for the plays.
TEST(SlopePlayer, PlaysTheStartOfTheWalkWithItsMarkers) {
    const fs::path example = vztest::SlopeExample();
    const vztest::PlayerRun run = vztest::RunPlayer(
        {example.string(), "--session", (example / vztest::SLOPE_SESSION).string(), "--seconds",
         "17.5", "--size", "540x960"},
        true);
    ASSERT_TRUE(run.exitedWithZero) << run.output;
    const std::string& log = run.log;
    ASSERT_TRUE(run.video && run.sound) << run.output;
    ASSERT_EQ(run.video->streams.size(), 2u);
    EXPECT_EQ(run.video->streams[1].codec, "aac");
    EXPECT_NEAR(run.video->streams[1].seconds, 17.5, 0.05);
    const engine::DecodedSound& sound = *run.sound;

    // A sound is heard in the track at the play's time in the log.
    std::vector<double> plays;
    const std::regex played(R"(sound '[^']+' on '[^']+' at ([0-9.]+) s \(frame (\d+)\))");
    for (std::sregex_iterator m(log.begin(), log.end(), played), end; m != end; ++m)
        plays.push_back(std::stod((*m)[1]));
    ASSERT_GE(plays.size(), 2u) << "the scene's sound and its replay";
    // Loudness (root mean square, both sides) of 10 ms windows from 0 s.
    std::vector<double> envelope;
    const size_t window = size_t(sound.sampleRate / 100);
    for (size_t at = 0; (at + window) * 2 <= sound.samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at * 2; i < (at + window) * 2; ++i)
            sum += double(sound.samples[i]) * sound.samples[i];
        envelope.push_back(std::sqrt(sum / double(window * 2)));
    }
    // Each play starts a sound where there was none: the first loud window
    // after the quiet before it is the play's own.
    double quietFrom = 0;
    for (const double t : plays) {
        size_t onset = size_t(quietFrom * 100);
        while (onset < envelope.size() && envelope[onset] < 0.02) ++onset;
        EXPECT_NEAR(double(onset) / 100, t, 0.02) << "the sound played at " << t << " s";
        quietFrom = t + 1.5;  // the arpeggio has faded by then
    }
    EXPECT_THAT(log, HasSubstr("info: ---OnEnd---"));
    EXPECT_THAT(log, HasSubstr("info: ========2"));
    EXPECT_THAT(log, HasSubstr("525 frames"));
    EXPECT_THAT(log, HasSubstr(" 0 errors logged"));
}

}  // namespace
