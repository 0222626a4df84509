// Hostile pictures as a user meets them: each fault of a target's picture, of
// a photo and of a camera video, made at test time, through every command
// that reads it. Each ends with exit 1 (content) or 2 (a named file that is
// not there) and one message of ours naming the file, the place and the
// reason: no abort, no signal, no runtime exit, no library's own lines. A
// scene `check` refuses is refused by `play --track`, `track`, `evaluate`
// and `live` in the same words, and one it passes they take.
#include <gmock/gmock.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/player_fixture.h"
#include "platform/media/mp4_writer.h"
#include "support/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using vztest::Outcome;

std::string Png(const cv::Mat& picture) {
    std::vector<uchar> bytes;
    cv::imencode(".png", picture, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// A PNG signature and an IHDR chunk asking for `side` x `side`, no picture data.
std::string PngHeader(uint32_t side) {
    std::string b("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (int i = 0; i < 2; ++i)
        for (int k = 3; k >= 0; --k) b += char((side >> (8 * k)) & 0xFF);
    return b + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
}

// Nothing but our own words: no library's lines, no signal, no runtime exit.
void ExpectOnlyOurWords(const Outcome& r) {
    EXPECT_NE(r.code, -1) << "ended by a signal";
    EXPECT_NE(r.code, 3) << r.err;
    for (const char* foreign : {"libpng", "OpenCV", "gdcm", "Assertion", "terminate", "DICM"})
        EXPECT_THAT(r.err, Not(HasSubstr(foreign)));
}

class HostilePictures : public vztest::PlayerTest {
  protected:
    fs::path root;
    std::string scene;  // the scene file's text

    void SetUp() override {
        PlayerTest::SetUp();
        root = tmp / "content";
        Write(root / "targets/good.png", Png(vztest::SlopePicture(2)));
        // A camera video the tracker can watch: 128x128, half a second.
        Video(root / "cam.mp4", 128, 128, 15);
        Write(root / "session.json", R"({"camera": "cam.mp4", "entries": []})");
        // A video where a picture should be.
        Video(root / "targets/video.png", 64, 64, 2);
    }
    void Video(const fs::path& file, int width, int height, int frames) {
        engine::Mp4Options options;
        options.width = width;
        options.height = height;
        options.sound = false;
        options.preset = "ultrafast";
        const auto writer = engine::Mp4Writer::Create(file.string(), options);
        for (int n = 0; n < frames; ++n)
            writer->WriteFrame(
                vztest::ToImage(cv::Mat(height, width, CV_8UC3, cv::Scalar(40 + 9 * n, 90, 140))));
        writer->Close();
    }
    // The scene: a camera and one image target naming `picture` at `width`.
    fs::path Scene(const std::string& picture, const std::string& width) {
        scene =
            "{\"nodes\": [\n  {\"name\": \"Eye\", \"components\": [{\"class\": \"Camera\"}]},\n"
            "  {\"name\": \"Print\", \"components\": [{\"class\": \"ImageTarget\", \"fields\": "
            "{\"targetName\": \"print\",\n    \"picture\": \"" +
            picture + "\", \"physicalWidth\": " + width + "}}]}]}\n";
        Write(root / "scene.json", scene);
        return root / "scene.json";
    }
    std::string Shown(const std::string& relative) const { return (root / relative).string(); }
};

// Every fault of a target's picture or printed width: `check` names it at the
// field, and `play --track`, `track` and `evaluate` refuse the scene with the
// same line.
TEST_F(HostilePictures, CheckAndTheTrackedRunsRefuseEveryTargetFaultAlike) {
    fs::create_directories(root / "targets/folder.png");
    Write(root / "targets/empty.png", "");
    Write(root / "targets/cut.png", Png(vztest::SlopePicture(3)).substr(0, 3000));
    std::vector<uchar> jpeg;
    cv::imencode(".jpg", vztest::SlopePicture(4), jpeg);
    Write(root / "targets/cut.jpg", std::string(jpeg.begin(), jpeg.begin() + 4000));
    Write(root / "targets/one.png", Png(cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 0, 0))));
    Write(root / "targets/flat.png", Png(cv::Mat(256, 256, CV_8UC3, cv::Scalar(128, 128, 128))));
    Write(root / "targets/huge.png", PngHeader(16000));
    Write(root / "targets/dicom.png", std::string(128, '\0') + "DICM");
    struct Case {
        std::string picture, width;
        std::string anchor;  // where in the scene file the fault is named
        std::string reason;
    };
    const std::string target = "of target 'print': ";
    const std::vector<Case> cases{
        {"targets/missing.png", "0.5", "\"targets/", target + "no such file"},
        {"targets/folder.png", "0.5", "\"targets/", target + "is a folder, not a file"},
        {"targets/video.png", "0.5", "\"targets/", target + "not a PNG or JPEG file"},
        {"targets/empty.png", "0.5", "\"targets/", target + "not a PNG or JPEG file"},
        {"targets/cut.png", "0.5", "\"targets/", target + "damaged PNG file: "},
        {"targets/cut.jpg", "0.5", "\"targets/",
         target + "damaged JPEG file: Premature end of JPEG file"},
        {"targets/one.png", "0.5", "\"targets/",
         target + "a picture of 1 × 1 pixels: the tracker needs at least 64 pixels a side"},
        {"targets/flat.png", "0.5", "\"targets/", "the picture of target 'print' is too plain"},
        {"targets/huge.png", "0.5", "\"targets/",
         target + "a picture of 16000 × 16000 pixels: a picture is at most 8192 pixels a side"},
        {"targets/dicom.png", "0.5", "\"targets/", target + "not a PNG or JPEG file"},
        {"../outside.png", "0.5", "\"../", "path '../outside.png' leaves the content root"},
        {"targets/good.png", "0", "0}", "target 'print': no printed width"},
        {"targets/good.png", "-1", "-1}", "target 'print': a printed width of -1 metres"},
    };
    const std::string session = " --session " + Quote((root / "session.json").string());
    const std::string out = " --out " + Quote((tmp / "tracked.json").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " at " + c.width);
        const fs::path file = Scene(c.picture, c.width);
        const Outcome check = Vuruz("check " + Quote(file.string()));
        EXPECT_EQ(check.code, 1);
        ExpectOnlyOurWords(check);
        const std::string place = file.string() + ":" + vztest::PlaceOf(scene, c.anchor) + ": ";
        ASSERT_EQ(check.out.rfind(place, 0), 0u) << check.out;
        EXPECT_THAT(check.out, HasSubstr(c.reason));
        EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 1) << check.out;
        const std::string problem = check.out;

        const Outcome track = Vuruz("track " + Quote((root / "cam.mp4").string()) + " --scene " +
                                    Quote(file.string()) + out);
        EXPECT_EQ(track.code, 1);
        ExpectOnlyOurWords(track);
        EXPECT_EQ(track.err, problem);
        EXPECT_FALSE(fs::exists(tmp / "tracked.json"));

        const Outcome evaluate = Vuruz("evaluate --scene " + Quote(file.string()) + session);
        EXPECT_EQ(evaluate.code, 1);
        ExpectOnlyOurWords(evaluate);
        EXPECT_EQ(evaluate.err, problem);

        const Outcome play = Vuruz("play " + Quote(file.string()) + session +
                                   " --track --size 64x64 --frames " + Quote((tmp / "f").string()));
        if (WithoutGl(play)) continue;
        EXPECT_EQ(play.code, 1) << play.err;
        ExpectOnlyOurWords(play);
        EXPECT_THAT(play.err, HasSubstr(problem));
        EXPECT_FALSE(fs::exists(tmp / "f"));
    }
    // The same scene with a good picture: checked clean, tracked and played.
    const fs::path good = Scene("targets/good.png", "0.5");
    const Outcome check = Vuruz("check " + Quote(good.string()));
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_EQ(Vuruz("track " + Quote((root / "cam.mp4").string()) + " --scene " +
                    Quote(good.string()) + out)
                  .code,
              0);
}

// `rate` and `locate` on the same pictures: the file and the reason, exit 1;
// a picture that is not there, exit 2.
TEST_F(HostilePictures, RateAndLocateRefuseWhatTheyCannotRead) {
    const std::string good = Shown("targets/good.png");
    struct Case {
        std::string file, bytes;
        int code;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"missing.png", "", 2, "vuruz {}: no such picture '{}'"},
        {"empty.png", "", 1, "{}: cannot read the picture: not a PNG or JPEG file"},
        {"cut.png", Png(vztest::SlopePicture(3)).substr(0, 3000), 1,
         "{}: cannot read the picture: damaged PNG file: "},
        {"one.png", Png(cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 0, 0))), 1,
         "{}: cannot read the picture: a picture of 1 × 1 pixels: the tracker needs at least 64"},
        {"strip.png", Png(cv::Mat(2, 900, CV_8UC3, cv::Scalar(0, 0, 0))), 1,
         "{}: cannot read the picture: a picture of 900 × 2 pixels"},
        {"huge.png", PngHeader(16000), 1,
         "{}: cannot read the picture: a picture of 16000 × 16000 pixels"},
        {"dicom.png", std::string(128, '\0') + "DICM", 1,
         "{}: cannot read the picture: not a PNG or JPEG file"},
        {"video.png", "", 1, "{}: cannot read the picture: not a PNG or JPEG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file =
            c.file == "video.png" ? Shown("targets/video.png") : (tmp / c.file).string();
        if (c.file != "missing.png" && c.file != "video.png") Write(file, c.bytes);
        auto expected = [&](const std::string& command) {
            std::string text = c.reason;
            if (c.code == 2) text.replace(text.find("{}"), 2, command);
            text.replace(text.find("{}"), 2, file);
            return text;
        };
        const Outcome rate = Vuruz("rate " + Quote(file));
        EXPECT_EQ(rate.code, c.code);
        EXPECT_THAT(rate.err, HasSubstr(expected("rate")));
        ExpectOnlyOurWords(rate);
        // As the picture to find, and as the photo to find it in.
        for (const std::string& args :
             {Quote(file) + " " + Quote(good), Quote(good) + " " + Quote(file)}) {
            const Outcome locate = Vuruz("locate " + args);
            EXPECT_EQ(locate.code, c.code) << args;
            EXPECT_THAT(locate.err, HasSubstr(expected("locate")));
            EXPECT_EQ(std::count(locate.err.begin(), locate.err.end(), '\n'), 1) << locate.err;
            ExpectOnlyOurWords(locate);
        }
    }
}

// A camera video the tracker cannot look in, or past the picture limits, is
// refused when it is opened, with the session, the file and the reason: not
// an error logged every frame.
TEST_F(HostilePictures, ACameraOfTheWrongSizeIsRefusedAtOpen) {
    const fs::path scene = Scene("targets/good.png", "0.5");
    struct Case {
        int width, height;
        std::string reason;
        bool tracked;  // refused only when the tracker watches it
    };
    const std::vector<Case> cases{
        {2, 2, "a picture of 2 × 2 pixels: the tracker needs at least 64 pixels a side", true},
        {640, 32, "a picture of 640 × 32 pixels: the tracker needs at least 64 pixels a side",
         true},
        {8200, 64,
         "frames of 8200 × 64 pixels: a video frame is at most 8192 pixels a side and 16777216 "
         "pixels in all",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fs::path video = root / "small.mp4";
        Video(video, c.width, c.height, 3);
        Write(root / "small.json", R"({"camera": "small.mp4", "entries": []})");
        const Outcome track =
            Vuruz("track " + Quote(video.string()) + " --scene " + Quote(scene.string()) +
                  " --out " + Quote((tmp / "s.json").string()));
        EXPECT_EQ(track.code, 1);
        EXPECT_THAT(track.err, HasSubstr(video.string() + ": " + c.reason));
        ExpectOnlyOurWords(track);
        const Outcome evaluate = Vuruz("evaluate --scene " + Quote(scene.string()) + " --session " +
                                       Quote((root / "small.json").string()));
        EXPECT_EQ(evaluate.code, 1);
        EXPECT_EQ(evaluate.err, (root / "small.json").string() + ": camera video " +
                                    video.string() + ": " + c.reason + "\n");
        const std::string play = "play " + Quote(scene.string()) + " --session " +
                                 Quote((root / "small.json").string()) +
                                 " --size 64x64 --seconds 0.2";
        const Outcome tracked = Vuruz(play + " --track");
        if (WithoutGl(tracked)) continue;
        EXPECT_EQ(tracked.code, 1) << tracked.err;
        EXPECT_THAT(tracked.err, HasSubstr((root / "small.json").string() + ": camera video " +
                                           video.string() + ": " + c.reason));
        EXPECT_EQ(std::count(tracked.err.begin(), tracked.err.end(), '\n'), 1) << tracked.err;
        ExpectOnlyOurWords(tracked);
        // Live on the same video: refused before a window opens.
        const Outcome live = Vuruz("live " + Quote(scene.string()) + " --video " +
                                   Quote(video.string()) + " --seconds 0.2");
        EXPECT_EQ(live.code, 1) << live.err;
        EXPECT_EQ(live.err, "vuruz live: camera video " + video.string() + ": " + c.reason + "\n");
        // Replayed, a small camera is only a picture; one past the limits is refused all the same.
        const Outcome replayed = Vuruz(play);
        EXPECT_EQ(replayed.code, c.tracked ? 0 : 1) << replayed.err;
        ExpectOnlyOurWords(replayed);
    }
    // A camera still that is no picture.
    Write(root / "still.png", std::string(128, '\0') + "DICM");
    Write(root / "still.json", R"({"camera": "still.png", "entries": []})");
    const Outcome still =
        Vuruz("play " + Quote(scene.string()) + " --session " +
              Quote((root / "still.json").string()) + " --size 64x64 --seconds 0.2");
    EXPECT_EQ(still.code, 1);
    EXPECT_THAT(still.err, HasSubstr("camera picture " + (root / "still.png").string() +
                                     ": not a PNG or JPEG file"));
    ExpectOnlyOurWords(still);
}

// `live` loads its scene as a tracked run does: a target fault is refused in
// `check`'s words before the first frame (in a window of its own display).
TEST_F(HostilePictures, LiveRefusesATargetFaultAsCheckDoes) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/bootstrap installs it)";
    Write(root / "targets/dicom.png", std::string(128, '\0') + "DICM");
    for (const char* width : {"0.5", "-1"}) {
        SCOPED_TRACE(width);
        const fs::path file = Scene("targets/dicom.png", width);
        const Outcome check = Vuruz("check " + Quote(file.string()));
        ASSERT_EQ(check.code, 1);
        const Outcome live = Vuruz("live " + Quote(file.string()) + " --video " +
                                       Quote(Shown("cam.mp4")) + " --size 64x64 --seconds 0.2",
                                   "xvfb-run -a -s '-screen 0 640x640x24'");
        if (live.code == 3 && live.err.find("cannot open a window") != std::string::npos)
            GTEST_SKIP() << "Xvfb did not start: " << live.err;
        EXPECT_EQ(live.code, 1) << live.err;
        EXPECT_THAT(live.err, HasSubstr(check.out));
        ExpectOnlyOurWords(live);
    }
}

}  // namespace
