// The `vuruz` program end to end: the hello example played to pictures, and
// the exit codes and messages of play and check.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "app/player_fixture.h"
#include "common/gltf_fixtures.h"
#include "platform/media/media_probe.h"
#include "support/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vztest::Outcome;
using vztest::PlaceOf;
using vztest::PlayerTest;

// Mean absolute difference of two pictures, per channel value, over a region.
double Difference(const cv::Mat& a, const cv::Mat& b, cv::Rect region) {
    // The region must lie inside both pictures, and both need the same type. Taking absolute
    // differences first keeps brighter and darker pixels from cancelling out in the mean.
    cv::Mat d;
    cv::absdiff(a(region), b(region), d);
    const cv::Scalar m = cv::mean(d);
    // The pictures are loaded with three channels, so the fourth value of the scalar is left out.
    // A change of 30 in one channel over the whole region gives 30 / 3 = 10.
    return (m[0] + m[1] + m[2]) / 3.0;
}

TEST_F(PlayerTest, PlaysTheHelloExampleFromItsSession) {
    ASSERT_TRUE(fs::exists(Player())) << Player() << " is not built";
    const fs::path frames = tmp / "frames", log = tmp / "run.log";
    const Outcome r = Vuruz(
        "play " + Quote(Example()) + " --session " + Quote(Example() + "/session.json") +
        " --frames " + Quote(frames.string()) + " --size 180x320 --log " + Quote(log.string()));
    if (r.code == 3 && r.err.find("no GL device") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.code, 0) << r.err;

    // Four seconds of session at 30 frames a second.
    int count = 0;
    for (const auto& e : fs::directory_iterator(frames)) count += e.path().extension() == ".png";
    EXPECT_EQ(count, 120);
    auto frame = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", n);
        return vztest::ReadPicture((frames / name).string());
    };
    const cv::Mat before = frame(20), glitched = frame(32), cube = frame(60), after = frame(115);
    ASSERT_FALSE(before.empty() || glitched.empty() || cube.empty() || after.empty());
    ASSERT_EQ(before.size(), cv::Size(180, 320));
    const cv::Rect centre(60, 120, 60, 80), wall(0, 200, 180, 100);
    // The cube stands on the picture while the target is found, and is gone
    // again once it is lost and the glitch has faded.
    EXPECT_GT(Difference(before, cube, centre), 20.0);
    EXPECT_LT(Difference(before, after, centre), 1.0);
    EXPECT_LT(Difference(before, cube, wall), 1.0);
    // Right after the find the glitch covers the whole picture, wall included.
    EXPECT_GT(Difference(cube, glitched, wall), 3.0);

    const std::string text = Slurp(log);
    EXPECT_THAT(text, HasSubstr("[frame 30, 1.000 s] info: target found: hello"));
    EXPECT_THAT(text, HasSubstr("[frame 90, 3.000 s] info: target lost: hello"));
    EXPECT_THAT(text, HasSubstr("vuruz play: 120 frames, 4.00 s of content"));
    EXPECT_THAT(r.err, HasSubstr("target found: hello"));
}

TEST_F(PlayerTest, WritesAnMp4OfEveryFrame) {
    const fs::path video = tmp / "sub" / "hello.mp4";
    const Outcome r = Vuruz("play " + Quote(Example() + "/hello.scene.json") + " --session " +
                            Quote(Example() + "/session.json") + " --out " + Quote(video.string()) +
                            " --size 90x160 --seconds 2");
    if (r.code == 3 && r.err.find("no GL device") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("60 frames, 2.00 s of content"));
    cv::VideoCapture in(video.string());
    ASSERT_TRUE(in.isOpened());
    int frames = 0;
    cv::Mat picture;
    while (in.read(picture)) {
        ++frames;
        EXPECT_EQ(picture.size(), cv::Size(90, 160));
    }
    EXPECT_EQ(frames, 60);
    // Hello plays no sound: no (silent) sound track, and the log says so.
    EXPECT_THAT(r.err, HasSubstr("no sound played: the video has no sound track"));
    EXPECT_EQ(engine::ProbeMediaFile(video.string()).streams.size(), 1u);
}

// The same content gives the same file, byte for byte, whatever the timing of
// the read-backs and the encoder thread: frames reach the encoder in order and
// x264 is deterministic for a given number of threads (its frame threads,
// which follow the machine's cores, change its decisions, so files of other
// machines may differ). The summary splits the frame's time by thread.
TEST_F(PlayerTest, TwoRunsOfTheSameContentWriteTheSameFile) {
    std::string files[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path video = tmp / ("run" + std::to_string(run) + ".mp4");
        const Outcome r = Vuruz("play " + Quote(Example() + "/hello.scene.json") + " --session " +
                                Quote(Example() + "/session.json") + " --out " +
                                Quote(video.string()) + " --size 90x160 --seconds 1.5");
        if (WithoutGl(r)) GTEST_SKIP() << r.err;
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_THAT(r.err, testing::ContainsRegex("45 frames, .*; per frame: render [0-9.]+ ms, "
                                                  "readback [0-9.]+ ms, hand-off [0-9.]+ ms, "
                                                  "encode [0-9.]+ ms"));
        files[run] = Slurp(video);
    }
    ASSERT_GT(files[0].size(), 1000u);
    EXPECT_TRUE(files[0] == files[1]) << "the two runs wrote different files";
}

// The frames leave the GL device as the encoder's planes or as RGBA for the
// writer to convert (the player picks by the device; --readback says which):
// either way the same video, within the encoder's loss.
TEST_F(PlayerTest, FramesReadBackAsPlanesOrAsRgbaMakeTheSameVideo) {
    std::vector<cv::Mat> videos[2];
    const char* readbacks[2] = {"nv12", "rgba"};
    for (int i = 0; i < 2; ++i) {
        const fs::path video = tmp / (std::string(readbacks[i]) + ".mp4");
        const Outcome r = Vuruz("play " + Quote(Example()) + " --session " +
                                Quote(Example() + "/session.json") + " --seconds 1 --size 180x320" +
                                " --readback " + readbacks[i] + " --out " + Quote(video.string()));
        if (WithoutGl(r)) GTEST_SKIP() << r.err;
        ASSERT_EQ(r.code, 0) << r.err;
        cv::VideoCapture capture(video.string());
        for (cv::Mat frame; capture.read(frame);) videos[i].push_back(frame.clone());
    }
    ASSERT_EQ(videos[0].size(), 30u);
    ASSERT_EQ(videos[1].size(), videos[0].size());
    const cv::Rect whole(0, 0, 180, 320);
    double worst = 0, sum = 0;
    for (size_t f = 0; f < videos[0].size(); ++f) {
        const double d = Difference(videos[0][f], videos[1][f], whole);
        worst = std::max(worst, d), sum += d;
    }
    // The two differ by the encoder's loss on slightly different inputs (PSNR
    // 43 dB between them, about 1.6 of 255 a channel, 2.1 in the last frame);
    // a frame two rows off is at 23 dB, about 10 of 255.
    EXPECT_LT(sum / double(videos[0].size()), 2.5);
    EXPECT_LT(worst, 4.0);
}

// A camera video is shown by time at its own frame rate, its last frame held
// after its end; the picture covers the screen.
TEST_F(PlayerTest, TheCameraVideoFollowsTheClock) {
    const fs::path root = tmp / "content";
    fs::create_directories(root);
    {
        cv::VideoWriter writer((root / "cam.mp4").string(),
                               cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 10, cv::Size(64, 64));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 20; ++i)
            writer.write(
                cv::Mat(64, 64, CV_8UC3, i < 10 ? cv::Scalar(0, 0, 255) : cv::Scalar(255, 0, 0)));
    }
    Write(root / "scene.json",
          R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"}]}]})");
    Write(root / "session.json",
          R"({"camera": "cam.mp4", "duration": 3, "entries": [{"time": 0, "kind": "arStarted"}]})");
    const fs::path frames = tmp / "frames";
    const Outcome r = Vuruz("play " + Quote((root / "scene.json").string()) + " --session " +
                            Quote((root / "session.json").string()) + " --frames " +
                            Quote(frames.string()) + " --size 64x96");
    if (r.code == 3 && r.err.find("no GL device") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    auto colour = [&](int n, int x, int y) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", n);
        const cv::Mat m = vztest::ReadPicture((frames / name).string());
        const cv::Vec3b p = m.at<cv::Vec3b>(y, x);
        return std::to_string(p[2] / 64) + "," + std::to_string(p[1] / 64) + "," +
               std::to_string(p[0] / 64);
    };
    EXPECT_EQ(colour(15, 32, 48), "3,0,0");  // 0.5 s: the red half
    EXPECT_EQ(colour(45, 32, 48), "0,0,3");  // 1.5 s: the blue half
    EXPECT_EQ(colour(85, 32, 48), "0,0,3");  // after the video's end: its last frame
    EXPECT_EQ(colour(15, 1, 1), "3,0,0");    // corners covered too
    EXPECT_EQ(colour(15, 62, 94), "3,0,0");
}

TEST_F(PlayerTest, RefusedContentStopsBeforeAnythingRuns) {
    const fs::path root = tmp / "content";
    // The fault sits on the second line, so the reported place must count line breaks and then
    // columns from the start of that line: 2:42.
    const std::string scene =
        "{\"nodes\": [\n  {\"name\": \"A\", \"components\": [{\"class\": \"Nope\"}]}]}";
    Write(root / "bad.json", scene);
    const fs::path out = tmp / "out.mp4";
    const Outcome play =
        Vuruz("play " + Quote((root / "bad.json").string()) + " --out " + Quote(out.string()));
    // This test has no skip for a missing GL device: the refusal is expected before a device
    // matters.
    EXPECT_EQ(play.code, 1) << play.err;
    EXPECT_THAT(play.err, HasSubstr((root / "bad.json").string() + ":" + PlaceOf(scene, "\"Nope") +
                                    ": unknown component class 'Nope'"));
    EXPECT_FALSE(fs::exists(out));

    Write(root / "session.json",
          R"({"entries": [{"time": 0, "kind": "target", "target": "nobody", "status": "tracked",
        "pose": {"position": [0, 0, 1]}}]})");
    // This scene is valid by itself, so the failure has to come from the session's unknown target.
    Write(root / "good.json", R"({"nodes": [{"name": "A"}]})");
    const Outcome session =
        Vuruz("play " + Quote((root / "good.json").string()) + " --session " +
              Quote((root / "session.json").string()) + " --out " + Quote(out.string()));
    EXPECT_EQ(session.code, 1) << session.err;
    EXPECT_THAT(session.err, HasSubstr("unknown target 'nobody'"));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(PlayerTest, CheckNamesTheGltfFileAndWhyItsAnimationOrSkinCannotBeUsed) {
    const fs::path root = tmp / "content";
    Write(root / "scenes.json", R"({"scenes": {"Main": "main.json"}})");
    Write(root / "strip.gltf", slopetools::SkinnedStripGltf());
    Write(root / "many.gltf", slopetools::SkinnedStripGltf(65));
    Write(root / "bare.gltf", slopetools::SkinnedStripGltf(2, false));
    const std::string controller = R"({"layers": [{"name": "Base", "states": [
        {"name": "a", "clip": {"asset": "strip.gltf#wave"}},
        {"name": "b", "clip": {"asset": "many.gltf#bend"}}]}]})";
    Write(root / "c.controller.json", controller);
    Write(root / "main.json", R"({"nodes": [{"name": "A", "components": [
        {"class": "Animator", "fields": {"controller": {"asset": "c.controller.json"}}},
        {"class": "SkinnedMeshRenderer", "fields": {"mesh": {"asset": "bare.gltf#Strip"}}}]}]})");
    const Outcome check = Vuruz("check " + Quote(root.string()));
    EXPECT_EQ(check.code, 1);
    EXPECT_THAT(check.out, HasSubstr(root.string() + "/c.controller.json:" +
                                     PlaceOf(controller, "\"strip.gltf#wave") +
                                     ": asset 'strip.gltf': no animation 'wave' (animations: "
                                     "bend, slide)"));
    EXPECT_THAT(check.out, HasSubstr(root.string() + "/many.gltf: skin 'Rig': the skin has 65 "
                                                     "joints: a skin holds at most 64"));
    EXPECT_THAT(check.out,
                HasSubstr(root.string() + "/bare.gltf: mesh 'StripMesh' of node 'Strip', skinned "
                                          "by skin 'Rig': the mesh has no joints and weights"));
}

TEST_F(PlayerTest, CheckPrintsEveryProblemAndExitsByTheResult) {
    const fs::path root = tmp / "content";
    Write(root / "scenes.json", R"({"scenes": {"Main": "main.json"}})");
    const std::string main =
        "{\"nodes\": [{\"name\": \"A\", \"components\": [\n"
        "  {\"class\": \"Camera\", \"fields\": {\"fieldOfView\": \"wide\", \"tag\": 3}}]}]}";
    Write(root / "main.json", main);
    Write(root / "other.json", "{\"nodes\": [}");

    const Outcome folder = Vuruz("check " + Quote(root.string()));
    EXPECT_EQ(folder.code, 1);
    const std::string shown = root.string() + "/main.json";
    EXPECT_THAT(
        folder.out,
        HasSubstr(shown + ":" + PlaceOf(main, "\"wide") +
                  ": wrong type for field 'fieldOfView' (float): expected a number, found the "
                  "string \"wide\""));
    EXPECT_THAT(folder.out,
                HasSubstr(shown + ":" + PlaceOf(main, "3}") +
                          ": wrong type for field 'tag' (string): expected a string, found the "
                          "number 3"));
    EXPECT_THAT(folder.err, HasSubstr("2 problems in 2 files checked"));

    const Outcome files =
        Vuruz("check " + Quote((root / "other.json").string()) + " " + Quote(Example()));
    EXPECT_EQ(files.code, 1);
    EXPECT_THAT(files.out, HasSubstr(root.string() + "/other.json:1:12: syntax error"));
    EXPECT_THAT(files.err, HasSubstr("1 problem in 3 files checked"));

    const Outcome good = Vuruz("check " + Quote(Example()));
    EXPECT_EQ(good.code, 0) << good.out;
    EXPECT_EQ(good.out, "");

    struct Usage {
        const char* args;
        const char* message;
    };
    const Usage usages[] = {
        {"check /no/such/file.json", "no such file or folder '/no/such/file.json'"},
        {"play", "SCENE is required"},
        {"play x.json --size 100", "is not WIDTHxHEIGHT"},
        {"frobnicate", "unknown command 'frobnicate'"},
    };
    for (const Usage& u : usages) {
        SCOPED_TRACE(u.args);
        const Outcome r = Vuruz(u.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err + r.out, HasSubstr(u.message));
    }
    const Outcome help = Vuruz("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("3  runtime or device failure"));
}

// A video or camera file that cannot be played is content at fault: named with
// the reason, exit code 1, nothing written.
TEST_F(PlayerTest, UnplayableMediaIsAContentError) {
    const fs::path root = tmp / "content";
    // The file has bytes but no video structure, so the reason must be its format. The camera file
    // below covers the empty case, which has its own message.
    Write(root / "clip.mp4", std::string(2048, 'x'));
    Write(root / "scene.json",
          R"({"nodes": [{"name": "Screen", "components": [{"class": "VideoPlayer",
          "fields": {"clip": {"asset": "clip.mp4"}, "loop": true}}]}]})");
    const fs::path out = tmp / "out.mp4";
    const Outcome play =
        Vuruz("play " + Quote((root / "scene.json").string()) + " --out " + Quote(out.string()));
    EXPECT_EQ(play.code, 1) << play.err;
    EXPECT_THAT(play.err,
                HasSubstr((root / "clip.mp4").string() + ": not a video file that can be read"));
    EXPECT_FALSE(fs::exists(out));

    Write(root / "empty.json", R"({"nodes": [{"name": "A"}]})");
    Write(root / "cam.mp4", "");
    // No entries and a scene with one bare node leave the camera file as the sole thing to
    // complain about.
    Write(root / "session.json", R"({"camera": "cam.mp4", "duration": 1, "entries": []})");
    const Outcome camera =
        Vuruz("play " + Quote((root / "empty.json").string()) + " --session " +
              Quote((root / "session.json").string()) + " --out " + Quote(out.string()));
    EXPECT_EQ(camera.code, 1) << camera.err;
    EXPECT_THAT(camera.err,
                HasSubstr("camera video " + (root / "cam.mp4").string() + ": the file is empty"));
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
