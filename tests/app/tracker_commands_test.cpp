// The image tracker's commands as a user runs them: locate, rate, evaluate.
#include <gmock/gmock.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <sstream>

#include "platform/ar/replay/session_file.h"
#include "platform/media/mp4_writer.h"
#include "player_fixture.h"
#include "support/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class TrackerCommands : public vztest::PlayerTest {
  protected:
    std::string Slope(const std::string& rel) {
        return std::string(VUZ_SOURCE_DIR) + "/examples/slope/" + rel;
    }
    // 30 frames at 540x960: the slope's second picture in view from frame 8
    // to frame 21.
    fs::path SlopeClip() {
        const cv::Mat picture = vztest::SlopePicture(2);
        const std::vector<cv::Point2f> quad{{110, 300}, {430, 320}, {420, 640}, {120, 660}};
        engine::Mp4Options options;
        options.width = 540;
        options.height = 960;
        options.sound = false;
        const fs::path clip = tmp / "clip.mp4";
        const auto writer = engine::Mp4Writer::Create(clip.string(), options);
        for (int n = 0; n < 30; ++n) {
            const bool shown = n >= 8 && n < 22;
            const cv::Mat bgr = vztest::Warped(
                picture,
                shown ? vztest::OntoQuad(picture.size(), quad)
                      : vztest::OntoQuad(picture.size(),
                                         {{-900, 0}, {-800, 0}, {-800, 100}, {-900, 100}}),
                {540, 960}, uint64_t(n + 1));
            writer->WriteFrame(vztest::ToImage(bgr));
        }
        writer->Close();
        return clip;
    }
    std::string Picture(const std::string& name, const cv::Mat& m) {
        const fs::path p = tmp / name;
        cv::imwrite(p.string(), m);
        return p.string();
    }
};

// A photo of the slope's second picture under a known homography: the JSON
// names its corners within 2 px, and the homography maps the picture's
// corners there.
TEST_F(TrackerCommands, LocatePrintsCornersAndHomography) {
    const cv::Mat picture = vztest::SlopePicture(2);
    // The order is top-left, top-right, bottom-right, bottom-left, with y growing downwards. The
    // loop below compares by index, so a command that printed the right corners in another order
    // would fail.
    const std::vector<cv::Point2f> quad{{100, 300}, {430, 340}, {420, 650}, {120, 690}};
    const std::string photo =
        Picture("photo.png", vztest::Warped(picture, vztest::OntoQuad(picture.size(), quad)));
    const vztest::Outcome r =
        Vuruz("locate " + Quote(Slope("targets/slope02.png")) + " " + Quote(photo));
    ASSERT_EQ(r.code, 0) << r.err;
    // The parse throws on anything besides one JSON value, so standard output has to hold the
    // result alone.
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j["found"].get<bool>());
    ASSERT_EQ(j["corners"].size(), 4u);
    const auto& h = j["homography"];
    ASSERT_EQ(h.size(), 9u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(j["corners"][i][0].get<double>(), quad[i].x, 2.0) << "corner " << i;
        EXPECT_NEAR(j["corners"][i][1].get<double>(), quad[i].y, 2.0) << "corner " << i;
    }
    // Row-major, target pixels to photo pixels: the bottom-right corner.
    const double u = picture.cols, v = picture.rows;
    // The homography is projective, so the mapped point has to be divided by this third
    // coordinate. For the corner (cols, rows) the quotient should be near x = 420, the x of
    // quad[2].
    const double w = h[6].get<double>() * u + h[7].get<double>() * v + h[8].get<double>();
    EXPECT_NEAR((h[0].get<double>() * u + h[1].get<double>() * v + h[2].get<double>()) / w,
                quad[2].x, 2.0);
    EXPECT_GE(j["inliers"].get<int>(), 15);
    EXPECT_TRUE(j.contains("ms"));

    // A photo without it: not found, still a success.
    const std::string wall =
        Picture("wall.png", cv::Mat(960, 540, CV_8UC3, cv::Scalar(100, 110, 120)));
    const vztest::Outcome none =
        Vuruz("locate " + Quote(Slope("targets/slope02.png")) + " " + Quote(wall));
    // The exit code does not tell found from not found: both give 0, and a caller has to read
    // "found".
    ASSERT_EQ(none.code, 0) << none.err;
    EXPECT_FALSE(nlohmann::json::parse(none.out)["found"].get<bool>());
}

// Exit code 2 stands for a path that does not exist, 1 for a file that is there but cannot be
// used.
TEST_F(TrackerCommands, LocateAndRateRefuseBadPictures) {
    // The file exists under a picture's name but holds text, so it gets past the check for a
    // missing file and fails when it is decoded.
    Write(tmp / "broken.png", "not a picture");
    cv::Mat plain(512, 512, CV_8UC3, cv::Scalar(128, 128, 128));
    const std::string flat = Picture("flat.png", plain);
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // The photo is a readable file in each locate case, so the refusal has to come from the first
    // argument, the target. The third case passes the same flat picture twice: it decodes well but
    // has nothing to track.
    const std::vector<Case> cases{
        {"locate " + Quote((tmp / "missing.png").string()) + " " + Quote(flat), 2,
         "no such picture"},
        {"locate " + Quote((tmp / "broken.png").string()) + " " + Quote(flat), 1,
         "cannot read the picture"},
        {"locate " + Quote(flat) + " " + Quote(flat), 1, "too plain to track"},
        {"rate " + Quote((tmp / "missing.png").string()), 2, "no such picture"},
    };
    for (const Case& c : cases) {
        const vztest::Outcome r = Vuruz(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
    }
}

// Takes the number from text such as ": 72 of 100", giving 72. Without a match the result is -1,
// outside the scale, which fails the rich picture's lower bound of 60.
int Score(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex(": (\\d+) of 100")) ? std::stoi(m[1]) : -1;
}

// A plain picture scores low and says why; a slope picture scores well.
TEST_F(TrackerCommands, RateTellsPlainFromRich) {
    // One rectangle only 10 grey levels darker than its ground: it offers four corners and hardly
    // any contrast, so both reasons have to be printed.
    cv::Mat plain(512, 512, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::rectangle(plain, {100, 100}, {400, 400}, cv::Scalar(190, 190, 190), cv::FILLED);
    const vztest::Outcome p = Vuruz("rate " + Quote(Picture("plain.png", plain)));
    const vztest::Outcome rich = Vuruz("rate " + Quote(Slope("targets/slope03.png")));
    ASSERT_EQ(p.code, 0) << p.err;
    ASSERT_EQ(rich.code, 0) << rich.err;
    EXPECT_LT(Score(p.out), 25) << p.out;
    EXPECT_THAT(p.out, HasSubstr("too plain to track"));
    EXPECT_THAT(p.out, HasSubstr("few corners"));
    EXPECT_THAT(p.out, HasSubstr("low contrast"));
    EXPECT_GE(Score(rich.out), 60) << rich.out;
}

// Reads the first number that follows the name and some white space: "recall  0.97" gives 0.97.
// The name goes into the pattern unescaped, so characters special to a regex would act as such. A
// figure that is not there gives -1.
double Figure(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(name + "\\s+([0-9.]+)"))) return -1;
    return std::stod(m[1]);
}

// The tracker's hard cases, written by the content tool into the build
// folder and evaluated against their truth. Short clips (and the stretch
// without a picture at 320x240, 150 frames), so that they stay quick. Each
// test writes into a folder of its own: two tests of the same case run at
// once under ctest, and one must not read a clip the other is rewriting.
class HardCases : public TrackerCommands {
  protected:
    std::string Evaluate(const std::string& name, const std::string& options,
                         const std::string& evaluateOptions = "") {
        const fs::path out = Player().parent_path() / "hard_cases" / "tests" /
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string tool = Quote((Player().parent_path() / "tools/make_hard_cases").string());
        const vztest::Outcome made = Run(tool + " --content " + Quote(Slope("")) + " --out " +
                                         Quote(out.string()) + " --case " + name + " " + options);
        EXPECT_EQ(made.code, 0) << made.err;
        const vztest::Outcome r =
            Vuruz("evaluate --scene " + Quote(Slope("scenes/slope.scene.json")) + " --session " +
                  Quote((out / (name + ".json")).string()) + " " + evaluateOptions);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out;
    }
};

TEST_F(HardCases, NothingIsFoundWhereNoPictureIs) {
    const std::string out = Evaluate("empty", "--width 320 --height 240 --empty-frames 150");
    EXPECT_THAT(out, HasSubstr("150 frames"));
    EXPECT_THAT(out, HasSubstr("false finds           0  (and 0 frames found where the truth"));
}

TEST_F(HardCases, FourPicturesInViewAreAllFound) {
    const std::string out = Evaluate("several", "--frames 30");
    EXPECT_THAT(out, HasSubstr("(4 finds, 0 never found)"));
    EXPECT_GE(Figure(out, "recall"), 0.95) << out;
    EXPECT_GE(Figure(out, "precision at 5 px"), 0.95) << out;
    EXPECT_EQ(Figure(out, "false finds"), 0) << out;
}

// The plot of corner error over time: a picture followed all along draws its
// error line on a white plot; one in view and never found (too small to be
// found in the clip's 30 frames) shades the whole plot in its colour.
TEST_F(HardCases, EvaluatePlotsTheErrorAndShadesWhatIsNotTracked) {
    auto tinted = [](const cv::Mat& m) {
        int n = 0;
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x) {
                const cv::Vec3b p = m.at<cv::Vec3b>(y, x);
                n += p[0] != p[1] || p[1] != p[2];  // not white, grey or black
            }
        return double(n) / double(m.total());
    };
    const fs::path followed = tmp / "followed.png", missed = tmp / "missed.png";
    Evaluate("noise", "--frames 30", "--plot " + Quote(followed.string()));
    Evaluate("small", "--frames 30", "--plot " + Quote(missed.string()));
    const cv::Mat a = vztest::ReadPicture(followed.string()),
                  b = vztest::ReadPicture(missed.string());
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_GT(a.cols, a.rows);
    EXPECT_LT(tinted(a), 0.1);
    EXPECT_GT(tinted(b), 0.3);
}

// Seen 60 degrees from square-on, the picture is found at once, where it is
// (few features agree at that angle, and their homography alone is several
// pixels off), and kept.
TEST_F(HardCases, APictureSeenSixtyDegreesAsideIsFound) {
    const std::string out = Evaluate("oblique60", "--frames 30");
    EXPECT_THAT(out, HasSubstr("(1 finds, 0 never found)"));
    EXPECT_LE(Figure(out, "frames to found"), 3) << out;
    EXPECT_GE(Figure(out, "recall"), 0.95) << out;
    EXPECT_GE(Figure(out, "precision at 5 px"), 0.95) << out;
    EXPECT_EQ(Figure(out, "false finds"), 0) << out;
}

// A quick pan to and fro, up to 30 px a frame and smeared as far: the
// outline stays on the picture through the turns and the fastest frames
// (before following checked itself, 0.61 of the frames within 5 px; with the
// flow's narrow window in the smeared frames, 0.96 of the 90-frame clip), and
// no frame reports it tracked with a corner more than 20 px off.
TEST_F(HardCases, AQuickPanIsFollowedOnThePicture) {
    const fs::path details = tmp / "pan.csv";
    const std::string out = Evaluate("pan", "--frames 45", "--details " + Quote(details.string()));
    EXPECT_THAT(out, HasSubstr("(1 finds, 0 never found)"));
    EXPECT_GE(Figure(out, "precision at 5 px"), 0.97) << out;
    EXPECT_EQ(Figure(out, "false finds"), 0) << out;
    std::ifstream in(details);
    std::string line;
    std::getline(in, line);  // the header
    int rows = 0;
    while (std::getline(in, line)) {
        // frame,target,truth,tracker,corner_error,inliers,reprojection_error,
        // camera_error_m,camera_error_degrees
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
        ASSERT_EQ(f.size(), 9u) << line;
        ++rows;
        if (f[3] == "tracked" || f[3] == "detected") {
            EXPECT_LE(std::stod(f[4]), 20.0) << line;
            // Corners this close leave the camera within a few hands'
            // widths and 15 degrees of the truth (a smeared frame's pose
            // trades 7 degrees of tilt for a slide with its corners 4 px
            // off; a pose compared the wrong way round is off by about the
            // picture's distance).
            EXPECT_GE(std::stod(f[7]), 0) << line;
            EXPECT_LE(std::stod(f[7]), 0.3) << line;
            EXPECT_LE(std::stod(f[8]), 15.0) << line;
        }
    }
    EXPECT_GT(rows, 0);
}

// A picture an eighth of the frame high is below the size to find: in three
// seconds it is never found, neither where it is nor on the wall around it
// (a few chance matches there once made a find 150 px off).
TEST_F(HardCases, APictureTooSmallIsNeverFound) {
    const std::string out = Evaluate("small", "--frames 90");
    EXPECT_THAT(out, HasSubstr("(0 finds, 0 never found)"));
    EXPECT_EQ(Figure(out, "recall"), 0) << out;
}

// The tests that run the whole recorded walk (tens of seconds each).
using HeavyTrackerCommands = TrackerCommands;

// The tracker on every example's recorded walk against its recorded poses:
// the goals hold on each.
TEST_F(HeavyTrackerCommands, EvaluateOnEveryExampleWalk) {
    struct Walk {
        std::string example, scene;
        int finds;  // pictures found from no pose along the walk
    };
    const std::vector<Walk> walks{{"slope", "scenes/slope.scene.json", 6},
                                  {"containers", "scenes/containers.scene.json", 7},
                                  {"facade", "scenes/facade_seq.scene.json", 2},
                                  {"vat", "scenes/flock.scene.json", 1}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.example);
        const std::string root = std::string(VUZ_SOURCE_DIR) + "/examples/" + w.example + "/";
        const vztest::Outcome r = Vuruz("evaluate --scene " + Quote(root + w.scene) +
                                        " --session " + Quote(root + "session/walk.json"));
        ASSERT_EQ(r.code, 0) << r.err;
        std::cout << r.out;
        EXPECT_GE(Figure(r.out, "precision at 5 px"), 0.95);
        EXPECT_GE(Figure(r.out, "recall"), 0.95);
        EXPECT_LE(Figure(r.out, "frames to found"), 3);
        EXPECT_EQ(Figure(r.out, "false finds"), 0);
        EXPECT_LT(Figure(r.out, "jitter on still"), 0.5);
        EXPECT_THAT(r.out, HasSubstr("(" + std::to_string(w.finds) + " finds, 0 never found)"));
    }
}

// Each target's status changes in a player's log: (frame, status) in order.
std::map<std::string, std::vector<std::pair<int, std::string>>> StatusChanges(
    const std::string& log) {
    std::map<std::string, std::vector<std::pair<int, std::string>>> out;
    static const std::regex marker(R"(\[frame (\d+),.*image target '([^']+)': (\w+))");
    std::istringstream in(log);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, marker)) out[m[2]].emplace_back(std::stoi(m[1]), m[3]);
    return out;
}

// The player seeing the walk with the tracker finds and loses every picture
// as the recording does: the same status changes, target by target, each
// within 3 frames of the recorded one.
TEST_F(HeavyTrackerCommands, TrackedWalkChangesAsRecorded) {
    const std::string play = "play " + Quote(Slope("")) + " --session " +
                             Quote(Slope("session/walk.json")) + " --size 64x112 --log ";
    const vztest::Outcome replay = Vuruz(play + Quote((tmp / "replay.log").string()));
    if (WithoutGl(replay)) GTEST_SKIP() << replay.err;
    ASSERT_EQ(replay.code, 0) << replay.err;
    const vztest::Outcome tracking = Vuruz(play + Quote((tmp / "track.log").string()) + " --track");
    ASSERT_EQ(tracking.code, 0) << tracking.err;
    const auto recorded = StatusChanges(Slurp(tmp / "replay.log"));
    const auto tracked = StatusChanges(Slurp(tmp / "track.log"));
    ASSERT_EQ(recorded.size(), 6u);
    for (const auto& [target, changes] : recorded) {
        SCOPED_TRACE(target);
        const auto seen = tracked.find(target);
        ASSERT_NE(seen, tracked.end());
        ASSERT_EQ(seen->second.size(), changes.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(seen->second[i].second, changes[i].second) << "change " << i;
            EXPECT_NEAR(seen->second[i].first, changes[i].first, 3)
                << changes[i].second << " (change " << i << ")";
        }
    }
}

// Walks that leave a picture on a textured wall for some seconds and come
// back, written by their content tool into the build folder: out of view the
// picture keeps a pose carried by the camera's motion, near the truth, and
// back in view it is tracked again at once, its content's largest jump from
// one frame to the next 5 px at most (the mean over three walls). A tracker that kept the last pose
// seen puts the outline more than its own size off.
struct AwayWalk {
    const char* name;
    int away;  // seconds away from the picture
};
void PrintTo(const AwayWalk& w, std::ostream* os) {
    *os << w.name;
}

class AwayWalks : public TrackerCommands, public ::testing::WithParamInterface<AwayWalk> {};

double After(const std::string& out, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(pattern))) return -1;
    return std::stod(m[1]);
}

TEST_P(AwayWalks, APictureOutOfViewKeepsItsPlace) {
    // One folder a walk and length: the tests run at once under ctest.
    const std::string away = std::to_string(GetParam().away);
    const fs::path out = Player().parent_path() / "away_walks" / "tests" /
                         (std::string(GetParam().name) + "_" + away);
    const std::string tool = Quote((Player().parent_path() / "tools/make_away_walks").string());
    const vztest::Outcome made =
        Run(tool + " --content " + Quote(Slope("")) + " --out " + Quote(out.string()) + " --walk " +
            GetParam().name + " --away " + away);
    ASSERT_EQ(made.code, 0) << made.err;
    const vztest::Outcome r =
        Vuruz("evaluate --scene " + Quote(Slope("scenes/slope.scene.json")) + " --session " +
              Quote((out / (std::string(GetParam().name) + ".json")).string()));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GE(After(r.out, "out of view +([0-9]+) frames"), 60) << r.out;
    EXPECT_GE(After(r.out, "frames, ([0-9.]+) with a pose"), 0.95) << r.out;
    EXPECT_LE(After(r.out, "outline error facing +([0-9.]+) median"), 0.05) << r.out;
    EXPECT_LE(After(r.out, "outline error facing +[0-9.]+ median, ([0-9.]+) p95"), 0.10) << r.out;
    EXPECT_LE(After(r.out, "outline error +([0-9.]+) median"), 0.05) << r.out;
    EXPECT_LE(After(r.out, "outline error +[0-9.]+ median, ([0-9.]+) p95"), 0.10) << r.out;
    // The goals' span: the first 5 s away.
    EXPECT_GE(After(r.out, "first 5 s away +[0-9]+ frames, ([0-9.]+) with a pose"), 0.95) << r.out;
    EXPECT_LE(After(r.out, "first 5 s away .*outline error ([0-9.]+) median"), 0.05) << r.out;
    EXPECT_LE(After(r.out, "first 5 s away .*median, ([0-9.]+) p95"), 0.10) << r.out;
    EXPECT_LE(After(r.out, "back in view +([0-9]+) worst"), 3) << r.out;
    EXPECT_THAT(r.out, HasSubstr("1 returns, 0 not tracked again")) << r.out;
    // The largest jump is one frame's, and it swings with a grey level here
    // and there (1.5 to 6.4 px over the walls of the tool's seeds, turning):
    // held as the mean over three walls.
    double jump = After(r.out, "largest jump back +([0-9.]+) px") / 3;
    for (const char* seed : {"2", "3"}) {
        const fs::path other = out.string() + "_seed" + seed;
        ASSERT_EQ(Run(tool + " --content " + Quote(Slope("")) + " --out " + Quote(other.string()) +
                      " --walk " + GetParam().name + " --away " + away + " --seed " + seed)
                      .code,
                  0);
        const vztest::Outcome o =
            Vuruz("evaluate --scene " + Quote(Slope("scenes/slope.scene.json")) + " --session " +
                  Quote((other / (std::string(GetParam().name) + ".json")).string()));
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_THAT(o.out, HasSubstr("1 returns, 0 not tracked again")) << o.out;
        jump += After(o.out, "largest jump back +([0-9.]+) px") / 3;
    }
    EXPECT_LE(jump, 5);
}

// Panning along the wall the picture stays near the view; turning away it
// ends far aside, where the frame's projection magnifies a tenth of a degree
// of the camera's error many times (the picture's own pose alone leaves it
// a degree or two off: the windowed refinement is what brings it in). Two
// seconds away in every run; five, the goals' span, in the heavy run.
INSTANTIATE_TEST_SUITE_P(Walks, AwayWalks,
                         ::testing::Values(AwayWalk{"pan", 2}, AwayWalk{"turn", 2}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(HeavyWalks, AwayWalks,
                         ::testing::Values(AwayWalk{"pan", 5}, AwayWalk{"turn", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackerCommands, EvaluateRefusesATargetWithoutPicture) {
    // The slope's scene with its first picture's file taken away.
    const fs::path root = tmp / "slope";
    fs::copy(Slope(""), root, fs::copy_options::recursive);
    std::string scene = Slurp(root / "scenes/slope.scene.json");
    const std::string field = "\"picture\": \"targets/slope01.png\", ";
    scene.replace(scene.find(field), field.size(), "");
    Write(root / "scenes/slope.scene.json", scene);
    const vztest::Outcome r =
        Vuruz("evaluate --scene " + Quote((root / "scenes/slope.scene.json").string()) +
              " --session " + Quote((root / "session/walk.json").string()));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("target 'slope01': no picture to track"));
    // Not a video where the camera video should be.
    Write(root / "session/walk.mp4", "not a video");
    const vztest::Outcome v = Vuruz("evaluate --scene " + Quote(Slope("scenes/slope.scene.json")) +
                                    " --session " + Quote((root / "session/walk.json").string()));
    EXPECT_EQ(v.code, 1);
    EXPECT_THAT(v.err, HasSubstr("camera video"));
    // A plot named as anything but a PNG picture.
    const vztest::Outcome p =
        Vuruz("evaluate --scene " + Quote(Slope("scenes/slope.scene.json")) + " --session " +
              Quote(Slope("session/walk.json")) + " --plot " + Quote((tmp / "plot.txt").string()));
    EXPECT_EQ(p.code, 2);
    EXPECT_THAT(p.err, HasSubstr("--plot"));
    EXPECT_THAT(p.err, HasSubstr("PNG"));
}

// `vuruz track` on a short clip: the slope's second picture comes into full
// view and goes. The session it writes loads, has the find and the loss at
// the clip's frames (extended tracked: the camera tracker stands in for the
// device tracker, and over the clip's plain backdrop it keeps the last pose),
// and the player replaying it logs the same status changes as the player
// running the tracker on the same clip.
TEST_F(TrackerCommands, TrackWritesASessionThatReplaysAsTracked) {
    const fs::path clip = SlopeClip();
    const fs::path session = tmp / "tracked/session.json";
    const vztest::Outcome r =
        Vuruz("track " + Quote(clip.string()) + " --scene " +
              Quote(Slope("scenes/slope.scene.json")) + " --out " + Quote(session.string()));
    ASSERT_EQ(r.code, 0) << r.err;
    const engine::ar::Session loaded = engine::ar::LoadSession(session.string());
    EXPECT_EQ(fs::weakly_canonical(loaded.cameraPath), fs::weakly_canonical(clip));
    std::vector<std::pair<int, engine::ar::TrackingStatus>> changes;
    for (const engine::ar::SessionEntry& e : loaded.entries)
        if (e.kind == engine::ar::SessionEntryKind::Target && e.target == "slope02" &&
            (changes.empty() || changes.back().second != e.status))
            changes.emplace_back(int(std::lround(e.time * 30)), e.status);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(8, engine::ar::TrackingStatus::Detected));
    EXPECT_EQ(changes[1], std::make_pair(9, engine::ar::TrackingStatus::Tracked));
    EXPECT_EQ(changes[2], std::make_pair(22, engine::ar::TrackingStatus::ExtendedTracked));

    // The player's log markers of the replay and of the tracker agree.
    auto markers = [&](const std::string& extra, const char* log) {
        const vztest::Outcome p =
            Vuruz("play " + Quote(Slope("")) + " --session " + Quote(session.string()) +
                  " --size 64x112 --log " + Quote((tmp / log).string()) + extra);
        std::string lines;
        std::istringstream in(Slurp(tmp / log));
        for (std::string line; std::getline(in, line);)
            if (line.find("image target") != std::string::npos) lines += line + "\n";
        return std::make_pair(p, lines);
    };
    const auto [replay, replayed] = markers("", "replay.log");
    if (WithoutGl(replay)) GTEST_SKIP() << replay.err;
    ASSERT_EQ(replay.code, 0) << replay.err;
    const auto [tracking, tracked] = markers(" --track", "track.log");
    ASSERT_EQ(tracking.code, 0) << tracking.err;
    EXPECT_THAT(replayed, HasSubstr("image target 'slope02': detected"));
    EXPECT_EQ(replayed, tracked);
}

// What `vuruz track` refuses, with the exit codes the README lists.
TEST_F(TrackerCommands, TrackRefusesBadInput) {
    Write(tmp / "not-a-video.mp4", "not a video");
    Write(tmp / "bare/scene.json",
          R"({"nodes": [{"name": "Eye", "components": [{"class": "Camera"}]}]})");
    // The slope with its third picture painted over: too plain to track.
    const fs::path plain = tmp / "plain";
    fs::copy(Slope(""), plain, fs::copy_options::recursive);
    cv::imwrite((plain / "targets/slope03.png").string(),
                cv::Mat(512, 512, CV_8UC3, cv::Scalar(128, 128, 128)));
    const vztest::Outcome rating = Vuruz("rate " + Quote((plain / "targets/slope03.png").string()));
    ASSERT_THAT(rating.out, HasSubstr("too plain to track"));
    const std::string reason = rating.out.substr(rating.out.find("  - ") + 4);
    const std::string slope = " --scene " + Quote(Slope("scenes/slope.scene.json"));
    const std::string out = " --out " + Quote((tmp / "s.json").string());
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases{
        {Quote((tmp / "missing.mp4").string()) + slope + out, 2, "no such video"},
        {Quote((tmp / "not-a-video.mp4").string()) + slope + out, 1, "video"},
        {Quote(Slope("session/walk.mp4")) + " --scene " + Quote(Example()) + out, 1,
         "target 'hello': no printed width"},
        {Quote(Slope("session/walk.mp4")) + slope + out + " --intrinsics 1,2,3", 2,
         "--intrinsics '1,2,3'"},
        {Quote(Slope("session/walk.mp4")) + " --scene " +
             Quote((tmp / "bare/scene.json").string()) + out,
         1, "scene.json: the scene declares no image target, there is nothing to track"},
        {Quote(Slope("session/walk.mp4")) + " --scene " + Quote(plain.string()) + out, 1,
         "slope03.png: the picture of target 'slope03'"},
        {Quote(Slope("session/walk.mp4")) + " --scene " + Quote(plain.string()) + out, 1,
         reason.substr(0, reason.find('\n'))},
    };
    for (const Case& c : cases) {
        const vztest::Outcome r = Vuruz("track " + c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args;
        EXPECT_FALSE(fs::exists(tmp / "s.json")) << c.args;
    }
}

}  // namespace

namespace {

// A scene's targets compiled once: tracking with the database reports what
// tracking from the pictures does; a database made before a picture changed,
// or one that is not a database, is refused with the file and the reason.
TEST_F(TrackerCommands, CompiledTargetsTrackAsThePicturesAndStaleOnesAreRefused) {
    const fs::path copy = tmp / "slope";
    fs::copy(Slope(""), copy, fs::copy_options::recursive);
    const std::string scene = " --scene " + Quote(copy.string());
    const fs::path db = tmp / "slope.targets";
    const vztest::Outcome made =
        Vuruz("compile-targets " + Quote(copy.string()) + " --out " + Quote(db.string()));
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_THAT(made.out, HasSubstr("compiled from the pictures (6 targets"));
    const vztest::Outcome kept =
        Vuruz("compile-targets " + Quote(copy.string()) + " --out " + Quote(db.string()));
    EXPECT_THAT(kept.out, HasSubstr("target database read"));

    const fs::path clip = SlopeClip();
    const auto track = [&](const std::string& extra, const char* out) {
        return Vuruz("track " + Quote(clip.string()) + scene + " --out " +
                     Quote((tmp / out).string()) + extra);
    };
    const vztest::Outcome fromPictures = track("", "pictures.json");
    const vztest::Outcome fromFile = track(" --targets " + Quote(db.string()), "file.json");
    ASSERT_EQ(fromPictures.code, 0) << fromPictures.err;
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(Slurp(tmp / "pictures.json"), Slurp(tmp / "file.json"));

    // The third picture replaced by the fourth: the database is stale.
    fs::copy_file(copy / "targets/slope04.png", copy / "targets/slope03.png",
                  fs::copy_options::overwrite_existing);
    Write(tmp / "junk.targets", "not a target database");
    struct Case {
        fs::path file;
        std::string reason;
    };
    for (const Case& c : {Case{db, "target 'slope03': its picture has changed"},
                          Case{tmp / "junk.targets", "not a target database file"},
                          Case{tmp / "missing.targets", "cannot read the target database"}}) {
        const vztest::Outcome r = track(" --targets " + Quote(c.file.string()), "stale.json");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.file.string() + ": "));
        EXPECT_THAT(r.err, HasSubstr(c.reason));
        EXPECT_FALSE(fs::exists(tmp / "stale.json"));
    }
    // Evaluate reads the same option: refused before a frame is looked at.
    const vztest::Outcome evaluated =
        Vuruz("evaluate" + scene + " --session " + Quote(Slope("session/walk.json")) +
              " --targets " + Quote(db.string()));
    EXPECT_EQ(evaluated.code, 1) << evaluated.err;
    EXPECT_THAT(evaluated.err, HasSubstr("target 'slope03': its picture has changed"));
}

}  // namespace
