// The slope's scene swaps as the player draws them on the GL device: a
// three-second walk on a plain grey backdrop. Picture 6 is found first (its
// block stack builds up), picture 5 comes into view (its flower takes over)
// and goes again nine frames later, in the last frame of that switch's
// falling glitch, so the block stack comes back by a transition that takes
// over a pending one. From a switch until its swap, the incoming scene's clone
// stands idle in its authored pose: every one of those frames must be glitched
// at least as strongly as a transition's first frame, and the clone must show
// its animation's first pose (one blue block above the display), not the
// finished stack.
#include <gmock/gmock.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "slope_example.h"
#include "support/synthetic_pictures.h"

namespace {

namespace fs = std::filesystem;

constexpr int GREY = 128;  // the backdrop, #808080

const char* SESSION = R"({"format": "vuruz-session", "screen": [540, 960], "duration": 3.0,
  "entries": [
    {"time": 0, "kind": "arStarted"},
    {"time": 0.2, "kind": "target", "target": "slope06", "status": "tracked",
     "pose": {"position": [0, 0, 1.6]}},
    {"time": 2.0, "kind": "target", "target": "slope05", "status": "tracked",
     "pose": {"position": [0, 0, 1.6]}},
    {"time": 2.29, "kind": "target", "target": "slope05", "status": "no_pose"}
  ]})";
constexpr int FLOWER_SWITCH = 60;  // frame of the entry at 2.0 s
constexpr int STACK_SWITCH = 69;   // 2.29 s: the last frame of the flower's glitch

// How strongly a frame is glitched: the mean distance from the backdrop grey
// of the pixels near it (the grain and the scan lines lie over the backdrop;
// the scenes' own colours are far from grey and left out).
double GlitchStrength(const cv::Mat& bgr) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            int far = 0, distance = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(p[c]) - GREY);
                far = std::max(far, d);
                distance += d;
            }
            if (far > 48) continue;
            sum += distance / 3.0;
            ++count;
        }
    return count ? sum / double(count) : 0;
}

// Pixels of the finished stack's upper blocks and crown (cyan, green, yellow,
// red): bright in green or red, where the first pose has only a dark blue block.
int StackPixels(const cv::Mat& bgr) {
    int n = 0;
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x) {
            const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
            if (p[1] > 170 || (p[2] > 170 && p[1] < 110 && p[0] < 110)) ++n;
        }
    return n;
}

TEST(SlopeSwap, TheIncomingSceneIsCoveredAndInItsFirstPoseUntilItsSwap) {
    const fs::path dir = fs::temp_directory_path() / ("vuruz-swap-" + std::to_string(::getpid()));
    fs::create_directories(dir / "frames");
    std::ofstream(dir / "walk.json") << SESSION;
    const fs::path example = vztest::SlopeExample();
    const vztest::PlayerRun run =
        vztest::RunPlayer({example.string(), "--session", (dir / "walk.json").string(), "--frames",
                           (dir / "frames").string(), "--size", "270x480", "--backdrop", "#808080"},
                          false);
    ASSERT_TRUE(run.exitedWithZero) << run.output;

    // The stack's swap: the frame its sound starts in.
    const std::regex played(
        R"(sound 'ding' on 'World/SlopeA_3_1\(Clone\)' at [0-9.]+ s \(frame (\d+)\))");
    std::vector<int> swaps;
    for (std::sregex_iterator m(run.log.begin(), run.log.end(), played), end; m != end; ++m)
        swaps.push_back(std::stoi((*m)[1]));
    ASSERT_EQ(swaps.size(), 2u) << run.log;
    const int stackSwap = swaps[1];
    ASSERT_GT(stackSwap, STACK_SWITCH);

    auto frame = [&](int k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", k);
        return vztest::ReadPicture((dir / "frames" / name).string());
    };
    const double before = GlitchStrength(frame(FLOWER_SWITCH - 1));
    const double fresh = GlitchStrength(frame(FLOWER_SWITCH));
    EXPECT_LT(before, 1.0) << "the backdrop is clean between transitions";
    EXPECT_GT(fresh, 4.0) << "a transition's first frame, at half strength";
    EXPECT_GT(StackPixels(frame(FLOWER_SWITCH - 1)), 200)
        << "the finished stack, before the flower";
    for (int k = STACK_SWITCH; k < stackSwap; ++k) {
        const cv::Mat picture = frame(k);
        ASSERT_FALSE(picture.empty()) << "frame " << k;
        EXPECT_GE(GlitchStrength(picture), 0.8 * fresh) << "frame " << k << " before the swap";
        EXPECT_LT(StackPixels(picture), 20) << "frame " << k << " shows the finished stack";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
