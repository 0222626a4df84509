// `vuruz live` as a user runs it, in a window under Xvfb with a video file as
// the camera: the tracker finds the slope's first picture and its content is
// on the window's picture, and the recorded run plays back to the same target
// reports and sound markers.
#include <gmock/gmock.h>

#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <set>

#include "app/player_fixture.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/video_decoder.h"
#include "support/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vztest::Outcome;

class LiveTest : public vztest::PlayerTest {
  protected:
    static std::string Slope() { return std::string(VUZ_SOURCE_DIR) + "/examples/slope"; }
    // A small window on a display of its own: xvfb-run finds a free one, so
    // test programs run side by side.
    Outcome Live(const std::string& args) {
        return Vuruz("live " + args, "xvfb-run -a -s '-screen 0 640x640x24'");
    }
    // Frames [first, first + count) of the slope's walk, as a video of their own.
    std::string WalkClip(int64_t first, int64_t count) {
        const std::string file = (tmp / "clip.mp4").string();
        auto decoder = engine::VideoDecoder::Open(Slope() + "/session/walk.mp4");
        engine::Mp4Options options;
        options.width = decoder->info().width;
        options.height = decoder->info().height;
        options.sound = false;
        options.preset = "ultrafast";
        auto writer = engine::Mp4Writer::Create(file, options);
        decoder->Seek(first);
        engine::Image picture;
        int64_t number = 0;
        for (int64_t i = 0; i < count && decoder->Next(&picture, number); ++i)
            writer->WriteFrame(picture);
        writer->Close();
        return file;
    }
    // The first group of every match, in order.
    static std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
        std::vector<std::string> out;
        const std::regex re(pattern);
        for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i)
            out.push_back((*i)[1].str());
        return out;
    }
};

class WindowedLive : public LiveTest {
  protected:
    void SetUp() override {
        LiveTest::SetUp();
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/bootstrap installs it)";
    }
};

// The walk from just before the first picture comes into view: the tracker
// finds it, the scene comes up on it (the screenshot shows more than the
// camera picture there), and the recording plays back through `vuruz play`
// to the same target statuses and the same sound at the same time.
TEST_F(WindowedLive, TracksTheVideoAndRecordsARunThatPlaysBackAlike) {
    const std::string clip = WalkClip(375, 75);  // 12.5 s to 15 s
    const fs::path session = tmp / "run" / "walk.json", shot = tmp / "shot.png";
    const Outcome live = Live(Quote(Slope()) + " --video " + Quote(clip) +
                              " --size 270x480 --seconds 2.4 --record " + Quote(session.string()) +
                              " --screenshot " + Quote(shot.string()) + " 2.2");
    if (live.code == 3 && live.err.find("cannot open a window") != std::string::npos)
        GTEST_SKIP() << "Xvfb did not start: " << live.err;
    ASSERT_EQ(live.code, 0) << live.err;
    EXPECT_THAT(live.err, HasSubstr("--seconds 2.4 passed"));

    // What the live log says the tracker saw is what the file holds, target
    // by target (the next picture up the slope is found at the edge of the
    // view while the first is followed).
    std::map<std::string, std::vector<std::string>> seen, recorded;
    for (const std::string& change : Matches(live.err, R"(target (slope0\d \w+) at [0-9.]+ s)"))
        seen[change.substr(0, change.find(' '))].push_back(change.substr(change.find(' ') + 1));
    ASSERT_FALSE(seen["slope01"].empty()) << live.err;
    EXPECT_EQ(seen["slope01"].front(), "detected");
    const nlohmann::json file = nlohmann::json::parse(Slurp(session));
    EXPECT_EQ(file["camera"], "walk.mp4");
    EXPECT_EQ(file["screen"], nlohmann::json::array({270, 480}));
    std::map<std::string, std::string> last;
    for (const auto& e : file["entries"]) {
        if (e["kind"] != "target") continue;
        const std::string target = e["target"], status = e["status"];
        if (status != last[target]) recorded[target].push_back(status);
        last[target] = status;
        if (e["status"] != "no_pose") {
            EXPECT_TRUE(e.contains("pose")) << e.dump();
        }
    }
    EXPECT_EQ(recorded, seen);
    EXPECT_EQ(file["entries"][0]["kind"], "arStarted");
    // Moved onto their names, nothing else left beside them.
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(tmp / "run"))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"walk.json", "walk.mp4"}));
    // The recording's video is the camera's picture: its first frame, the
    // video's first, in the same colours (the planes written as decoded; a
    // range or matrix mixed up on the way is off by 3 grey levels and more,
    // the encoder's own loss 0.13).
    {
        auto recordedVideo = engine::VideoDecoder::Open((tmp / "run" / "walk.mp4").string());
        auto cameraVideo = engine::VideoDecoder::Open(clip);
        engine::Image recordedFirst, cameraFirst;
        int64_t number = 0;
        ASSERT_TRUE(recordedVideo->Next(&recordedFirst, number));
        ASSERT_TRUE(cameraVideo->Next(&cameraFirst, number));
        ASSERT_EQ(recordedFirst.width, cameraFirst.width & ~1);
        ASSERT_EQ(recordedFirst.height, cameraFirst.height & ~1);
        const cv::Rect even(0, 0, recordedFirst.width, recordedFirst.height);
        const cv::Mat a(recordedFirst.height, recordedFirst.width, CV_8UC4,
                        recordedFirst.rgba.data()),
            b(cameraFirst.height, cameraFirst.width, CV_8UC4, cameraFirst.rgba.data());
        cv::Mat diff;
        cv::absdiff(a, b(even), diff);
        const cv::Scalar mean = cv::mean(diff);
        for (int c = 0; c < 3; ++c) EXPECT_LT(mean[c], 1.0) << "channel " << c;
    }

    // Played back: the same sounds, in the same order, at the same times
    // (a live run that falls behind skips frames, so its times lag by up to a few).
    const Outcome play = Vuruz("play " + Quote(Slope()) + " --session " + Quote(session.string()) +
                               " --size 270x480");
    ASSERT_EQ(play.code, 0) << play.err;
    const std::string sound = R"(sound ('[^']+' on '[^']+') at)";
    const std::string soundTime = R"(sound '[^']+' on '[^']+' at ([0-9.]+) s)";
    const std::vector<std::string> liveSounds = Matches(live.err, sound);
    ASSERT_FALSE(liveSounds.empty()) << live.err;
    EXPECT_EQ(Matches(play.err, sound), liveSounds) << play.err;
    const std::vector<std::string> liveTimes = Matches(live.err, soundTime),
                                   playTimes = Matches(play.err, soundTime);
    ASSERT_EQ(liveTimes.size(), playTimes.size());
    for (size_t i = 0; i < liveTimes.size(); ++i)
        EXPECT_NEAR(std::stod(liveTimes[i]), std::stod(playTimes[i]), 0.3) << liveSounds[i] << "\n"
                                                                           << live.err;

    // The window showed the scene on the picture: around the picture's place
    // the screenshot differs from the camera picture alone.
    const cv::Mat window = vztest::ReadPicture(shot.string());
    ASSERT_EQ(window.cols, 270);
    ASSERT_EQ(window.rows, 480);
    auto decoder = engine::VideoDecoder::Open(clip);
    decoder->Seek(66);  // the picture of 2.2 s
    engine::Image frame;
    int64_t number = 0;
    ASSERT_TRUE(decoder->Next(&frame, number));
    cv::Mat camera(frame.height, frame.width, CV_8UC4, frame.rgba.data()), small;
    cv::cvtColor(camera, camera, cv::COLOR_RGBA2BGR);
    cv::resize(camera, small, window.size(), 0, 0, cv::INTER_AREA);
    const cv::Rect middle(60, 140, 150, 220);  // clear of the status in its corner
    cv::Mat diff;
    cv::absdiff(window(middle), small(middle), diff);
    cv::cvtColor(diff, diff, cv::COLOR_BGR2GRAY);
    EXPECT_GT(cv::countNonZero(diff > 60), middle.area() / 20);
}

// A run that fails leaves none of its outputs, not even an empty or partial
// one: neither the session, its video nor the screenshot, whether the content
// fails as it loads or the run ends before its screenshot.
TEST_F(WindowedLive, ARunThatFailsLeavesNoFileBehind) {
    const fs::path broken = tmp / "broken";
    Write(broken / "scenes.json", R"({"start": "Main", "scenes": {"Main": "main.json"}})");
    Write(broken / "main.json", R"({"nodes": [{"name": "A", "components": [{"class": "Nope"}]}]})");
    const std::string shortClip = WalkClip(375, 15);  // half a second
    const fs::path run = tmp / "run";
    const std::string outputs = " --record " + Quote((run / "walk.json").string()) +
                                " --screenshot " + Quote((run / "shot.png").string());
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {Quote(broken.string()) + " --video " + Quote(shortClip) + " --seconds 2" + outputs +
             " 0.2",
         1, "unknown component class 'Nope'"},
        {Quote(Slope()) + " --video " + Quote(shortClip) + " --size 270x480" + outputs + " 5", 3,
         "no screenshot: the run ended before 5 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove_all(run);
        const Outcome r = Live(c.args);
        if (r.code == 3 && r.err.find("cannot open a window") != std::string::npos)
            GTEST_SKIP() << "Xvfb did not start: " << r.err;
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(run))
            left.push_back(entry.path().filename().string());
        EXPECT_THAT(left, ::testing::IsEmpty());
    }
}

// Without a display to show the window on, the run is refused with 3 in one
// line of ours, whatever display the environment names; no run goes on unseen.
TEST_F(LiveTest, NoDisplayIsRefusedWithThree) {
    const std::string args = "live " + Quote(Slope()) + " --video " +
                             Quote(Slope() + "/session/walk.mp4") + " --seconds 1";
    struct Case {
        const char* environment;
        const char* message;
    };
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "no display (DISPLAY and WAYLAND_DISPLAY are not set"},
        {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4242",
         "no display: cannot reach the display ':4242'"},
        {"env -u DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER WAYLAND_DISPLAY=vuruz-none",
         "no display: cannot reach the display 'vuruz-none' (XDG_RUNTIME_DIR is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const Outcome r = Vuruz(args, c.environment);
        if (WithoutGl(r)) GTEST_SKIP() << r.err;
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_EQ(r.err.rfind(std::string("vuruz live: cannot open a window: ") + c.message, 0), 0u)
            << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// What the command refuses before it opens anything.
TEST_F(LiveTest, BadCommandLinesAndMissingCamerasExitWithTwo) {
    Write(tmp / "not_a_video.mp4", "no video here");
    const std::string scene = Quote(Slope());
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {scene + " --camera " + Quote((tmp / "video7").string()), 2, "no camera at '"},
        {scene + " --video " + Quote((tmp / "missing.mp4").string()), 2, "no such video file"},
        {scene + " --video " + Quote((tmp / "not_a_video.mp4").string()), 1, "not_a_video.mp4"},
        {scene + " --camera /dev/null --loop", 2, "--loop"},
        {scene + " --video a.mp4 --record run.txt", 2, "ending in .json"},
        {scene + " --video a.mp4 --size 301x400", 2, "--size '301x400'"},
        {scene + " --video a.mp4 --seconds 1 --screenshot s.png 3", 2, "after the run's end"},
        {scene + " --video a.mp4 --screenshot s.jpg 1", 2, "a PNG file"},
    };
    for (const Case& c : cases) {
        const Outcome r = Vuruz("live " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
    }
}

}  // namespace
