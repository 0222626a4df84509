// The image tracker's two paths: finding pictures (ORB features of a frame
// matched through the index over all targets, then homographies) at 6, 25 and
// 100 targets, and following one found picture with optical flow; the
// finding set against OpenCV's bare ORB on the same frame; and the whole
// tracker's frame at 640x480 with the slope's six targets, looking and
// following; the frame's input path from the decoder's planes, before and
// after the tracker read the luma plane; what aligning a find to the
// picture's pixels adds; and checking one target's picture as a scene's load
// does. All on one core
// (cv::setNumThreads(1)), as a phone's tracker thread would run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/camera_tracker.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/luma_input.h"
#include "platform/ar/opencv/picture_alignment.h"
#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/ar/opencv/target_track.h"
#include "support/synthetic_pictures.h"
#include "support/wall_walk.h"

namespace {

using namespace engine::ar;
using vztest::Grey;
using vztest::ToImage;

// The six slope pictures, then collages up to `count`.
const TargetDatabase& Database(int count) {
    static std::map<int, std::unique_ptr<TargetDatabase>> made;
    auto& db = made[count];
    if (!db) {
        db = std::make_unique<TargetDatabase>();
        for (int i = 0; i < count; ++i)
            db->Add("t" + std::to_string(i),
                    Grey(i < 6 ? vztest::SlopePicture(i + 1) : vztest::CollagePicture(uint64_t(i))),
                    0.6f);
        db->Build();
    }
    return *db;
}

const std::vector<cv::Point2f> QUAD{{110, 300}, {430, 330}, {420, 640}, {120, 660}};

void BM_Detect(benchmark::State& state) {
    cv::setNumThreads(1);
    const TargetDatabase& db = Database(int(state.range(0)));
    const cv::Mat picture = vztest::SlopePicture(3);
    const cv::Mat frame = Grey(vztest::Warped(picture, vztest::OntoQuad(picture.size(), QUAD)));
    const PlanarDetector detector(db);
    size_t found = 0;
    for (auto _ : state) found += detector.Detect(frame).size();
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_Detect)->Arg(6)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

// What a tracked run's load and `vuruz check` spend on one target: its
// picture read (1024x1024 PNG), checked and rated.
void BM_TargetCheck(benchmark::State& state) {
    cv::setNumThreads(1);
    const TrackerTarget target{
        "slope01", std::string(VUZ_SOURCE_DIR) + "/examples/slope/targets/slope01.png", 0.6f, {}};
    for (auto _ : state)
        if (const std::string fault = TargetFault(target); !fault.empty())
            state.SkipWithError(fault.c_str());
}
BENCHMARK(BM_TargetCheck)->Unit(benchmark::kMillisecond);

void BM_Follow(benchmark::State& state) {
    cv::setNumThreads(1);
    const TargetDatabase& db = Database(6);
    const cv::Mat picture = vztest::SlopePicture(3);
    // Two frames a few pixels apart, followed back and forth.
    std::vector<cv::Point2f> moved = QUAD;
    for (cv::Point2f& p : moved) p += cv::Point2f(4, -3);
    const cv::Mat a = Grey(vztest::Warped(picture, vztest::OntoQuad(picture.size(), QUAD)));
    const cv::Mat b =
        Grey(vztest::Warped(picture, vztest::OntoQuad(picture.size(), moved), {540, 960}, 2));
    TargetTrack track;
    track.Start(a, cv::Mat(vztest::OntoQuad(picture.size(), QUAD)), db[2]);
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip ? track.Follow(b, a, db[2]) : track.Follow(a, b, db[2]));
        flip = !flip;
    }
}
BENCHMARK(BM_Follow)->Unit(benchmark::kMillisecond);

// A 640x480 camera frame showing the slope's third picture, 200 px across,
// moved by `shift` pixels.
cv::Mat Frame640(cv::Point2f shift = {}, uint64_t noise = 1) {
    const cv::Mat picture = vztest::SlopePicture(3);
    std::vector<cv::Point2f> quad{{220, 140}, {425, 150}, {420, 350}, {215, 345}};
    for (cv::Point2f& p : quad) p += shift;
    return vztest::Warped(picture, vztest::OntoQuad(picture.size(), quad), {640, 480}, noise);
}

// Finding the slope's pictures in one 640x480 frame, and OpenCV's own ORB
// (its defaults, as many features) detecting and describing the same frame:
// the finding's cost over the features it starts from.
void BM_Detect640(benchmark::State& state) {
    cv::setNumThreads(1);
    const PlanarDetector detector(Database(6));
    const cv::Mat frame = Grey(Frame640());
    size_t found = 0;
    for (auto _ : state) found += detector.Detect(frame).size();
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_Detect640)->Unit(benchmark::kMillisecond);

void BM_RawOrb640(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(PlanarDetector::FRAME_FEATURES);
    const cv::Mat frame = Grey(Frame640());
    std::vector<cv::KeyPoint> points;
    cv::Mat descriptors;
    for (auto _ : state) {
        orb->detectAndCompute(frame, cv::noArray(), points, descriptors);
        benchmark::DoNotOptimize(descriptors.data);
    }
    state.counters["features"] = double(points.size());
}
BENCHMARK(BM_RawOrb640)->Unit(benchmark::kMillisecond);

// Aligning a find to the picture's pixels (what a find adds to the frame's
// detection): the picture of Frame640 from a homography 4-6 px off.
void BM_AlignFind640(benchmark::State& state) {
    cv::setNumThreads(1);
    const TargetPicture& target = Database(6)[2];
    const cv::Mat frame = Grey(Frame640());
    const cv::Mat off(
        vztest::OntoQuad(target.pixels, {{224, 136}, {421, 154}, {425, 346}, {211, 349}}));
    size_t aligned = 0;
    for (auto _ : state) aligned += AlignToPicture(frame, off, target).has_value();
    state.counters["aligned"] = double(aligned) / double(state.iterations());
}
BENCHMARK(BM_AlignFind640)->Unit(benchmark::kMillisecond);

ImageTracker SlopeTracker() {
    std::vector<TrackerTarget> targets;
    for (int i = 1; i <= 6; ++i) {
        TrackerTarget t;
        t.name = "slope0" + std::to_string(i);
        t.physicalWidth = 0.6f;
        t.image = ToImage(vztest::SlopePicture(i));
        targets.push_back(std::move(t));
    }
    return ImageTracker(targets, CameraIntrinsics{});
}

// The tracker's frame with the six slope targets, by path (manual time: each
// iteration's time is the frames of that path only):
//   0 looking: no target in view (a busy frame), the detector runs every frame;
//   1 following: the picture is followed, frames without the detector;
//   2 following, all frames: the detector runs every other frame;
//   3 the same with the device tracker running: the camera tracker follows
//     the view alongside (what it adds to a frame, paired with 2).
void BM_TrackerFrame640(benchmark::State& state) {
    cv::setNumThreads(1);
    const int path = int(state.range(0));
    const bool device = path == 3;
    ImageTracker tracker = SlopeTracker();
    // A busy frame that shows none of the targets.
    const cv::Mat clutter = vztest::CollagePicture(99, 640);
    const engine::Image wall = ToImage(vztest::Warped(
        clutter, vztest::OntoQuad(clutter.size(), {{0, 0}, {640, 0}, {640, 480}, {0, 480}}),
        {640, 480}));
    const engine::Image a = ToImage(Frame640({}, 1)), b = ToImage(Frame640({3, -2}, 2));
    double time = 0;
    bool flip = false;
    if (path > 0) tracker.Process(a, time, device);  // found
    long frames = 0;
    for (auto _ : state) {
        double ms = 0;
        int counted = 0;
        while (counted == 0) {
            time += 1.0 / 30;
            flip = !flip;
            tracker.Process(path == 0 ? wall : flip ? b : a, time, device);
            if (path != 1 || !tracker.lastDetected()) ms += tracker.lastMs(), ++counted;
        }
        frames += counted;
        state.SetIterationTime(ms / 1000.0);
    }
    state.SetLabel(path == 0   ? "looking"
                   : path == 1 ? "following, flow frames"
                   : path == 2 ? "following"
                               : "following, camera tracker too");
}
BENCHMARK(BM_TrackerFrame640)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The tracker's input path of one camera frame, from the decoder's planes
// (limited-range luma) to the grey picture the tracker works on, before and
// after the tracker read the luma plane itself, taking turns in each
// iteration: before, the player stretched the luma into a grey RGBA picture
// and the tracker turned that into grey again; now the plane is read in place
// and stretched as it is copied. Manual time is the new path's; the counters
// give both and their ratio. At 640x480 and 1280x720.
void BM_TrackerInput(benchmark::State& state) {
    const int width = state.range(0) == 0 ? 640 : 1280, height = state.range(0) == 0 ? 480 : 720;
    cv::Mat luma(height, width, CV_8U);
    cv::randu(luma, 16, 236);
    const engine::LumaView view{luma.data, width, height, ptrdiff_t(luma.step[0]), false};
    uint8_t stretch[256];
    for (int y = 0; y < 256; ++y)
        stretch[y] = uint8_t(std::lround(std::clamp((y - 16) * 255.0 / 219.0, 0.0, 255.0)));
    engine::Image rgba;
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    double before = 0, after = 0;
    size_t sum = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (rgba.width != width || rgba.height != height) rgba = engine::Image(width, height);
        const size_t n = size_t(width) * size_t(height);
        for (size_t i = 0; i < n; ++i) {
            uint8_t* p = &rgba.rgba[i * 4];
            p[0] = p[1] = p[2] = stretch[luma.data[i]];
            p[3] = 255;
        }
        const cv::Mat old = engine::ar::Grey(rgba);
        before += seconds(start);
        start = Clock::now();
        const cv::Mat now = TrackerGrey(view);
        const double took = seconds(start);
        after += took;
        state.SetIterationTime(took);
        sum += old.data[0] + now.data[0];
    }
    benchmark::DoNotOptimize(sum);
    const double iterations = double(state.iterations());
    state.counters["before_ms"] = 1000 * before / iterations;
    state.counters["after_ms"] = 1000 * after / iterations;
    state.counters["after_over_before"] = after / before;
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}
BENCHMARK(BM_TrackerInput)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The thread's own processor time (seconds): what a frame costs on its core,
// whatever else the shared machine runs on it meanwhile.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The camera tracker's walk: 1.5 m along a textured wall in 60 frames.
struct CameraWalk {
    static constexpr int FRAMES = 60;
    vztest::WallWalk walk;
    std::vector<cv::Mat> frames;
    std::vector<Pose> poses;
    CameraWalk() {
        for (int i = 0; i < FRAMES; ++i) {
            poses.push_back(vztest::Camera({1.5f * float(i) / FRAMES, 0, -1.2f}, 0.1f * float(i)));
            frames.push_back(vztest::Grey(walk.Frame(poses.back())));
        }
    }
};

// The camera tracker alone on the walk (anchored on the first frame, the
// picture's corners kept): a frame's cost, keyframes (new points, their ORB
// features, the windowed refinement) included, and the costliest frame by
// the wall's clock and by the thread's processor time (a keyframe's, or the
// one after); the anchoring frame is not counted.
void BM_CameraTracker640(benchmark::State& state) {
    cv::setNumThreads(1);
    const CameraWalk run;
    const vztest::WallWalk& walk = run.walk;
    const std::vector<cv::Mat>& frames = run.frames;
    const std::vector<Pose>& poses = run.poses;
    constexpr int FRAMES = CameraWalk::FRAMES;
    CameraTracker tracker;
    size_t next = FRAMES;
    long good = 0;
    double worst = 0, worstCpu = 0;
    for (auto _ : state) {
        if (next == FRAMES) {
            tracker.Reset();
            const float side = vztest::WallWalk::PICTURE_WIDTH;
            tracker.Track(frames[0], walk.camera,
                          {{0, vztest::WallWalk::InCamera(poses[0]), side, side}});
            next = 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        tracker.Track(frames[next++], walk.camera, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds * 1000);
        worstCpu = std::max(worstCpu, (ThreadSeconds() - cpuStart) * 1000);
        good += tracker.quality() == CameraTracker::Quality::Good;
    }
    state.counters["good"] = double(good) / double(state.iterations());
    state.counters["worst_ms"] = worst;
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["points"] = double(tracker.points());
}
BENCHMARK(BM_CameraTracker640)->UseManualTime()->Unit(benchmark::kMillisecond);

// A lost frame relocalised against the map's keyframes: the walk followed to
// its middle, a featureless frame (the camera lost: its processor time is
// the losing_cpu_ms counter), then the view of a few frames back, timed (its
// ORB features matched against the keyframes', the pose solved and checked).
void BM_CameraTrackerRelocalise640(benchmark::State& state) {
    cv::setNumThreads(1);
    const CameraWalk run;
    const cv::Mat plain(480, 640, CV_8U, cv::Scalar(128));
    CameraTracker tracker;
    const float side = vztest::WallWalk::PICTURE_WIDTH;
    constexpr int MIDDLE = CameraWalk::FRAMES / 2;
    tracker.Track(run.frames[0], run.walk.camera,
                  {{0, vztest::WallWalk::InCamera(run.poses[0]), side, side}});
    for (int i = 1; i <= MIDDLE; ++i) tracker.Track(run.frames[size_t(i)], run.walk.camera, {});
    long back = 0;
    double lost = 0;
    for (auto _ : state) {
        const double lostStart = ThreadSeconds();
        tracker.Track(plain, run.walk.camera, {});
        lost += ThreadSeconds() - lostStart;
        const auto start = std::chrono::steady_clock::now();
        tracker.Track(run.frames[MIDDLE - 3], run.walk.camera, {});
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        back += tracker.quality() != CameraTracker::Quality::Lost;
    }
    state.counters["relocalised"] = double(back) / double(state.iterations());
    state.counters["losing_cpu_ms"] = 1000 * lost / double(state.iterations());
}
BENCHMARK(BM_CameraTrackerRelocalise640)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
