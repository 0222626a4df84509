// The image tracker's two paths: finding pictures (ORB features of a frame
// matched through the index over all targets, then homographies) at 6, 25 and
// 100 targets, and following one found picture with optical flow.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/target_track.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;
using vztest::Grey;

// The six slope pictures, then collages up to `count`.
const TargetDatabase& Database(int count) {
    static std::map<int, std::unique_ptr<TargetDatabase>> made;
    auto& db = made[count];
    if (!db) {
        db = std::make_unique<TargetDatabase>();
        for (int i = 0; i < count; ++i)
            db->Add("t" + std::to_string(i),
                    Grey(i < 6 ? vztest::SlopePicture(i + 1) : vztest::CollagePicture(uint64_t(i))),
                    0.6f, "");
        db->Build();
    }
    return *db;
}

const std::vector<cv::Point2f> QUAD{{110, 300}, {430, 330}, {420, 640}, {120, 660}};

void BM_Detect(benchmark::State& state) {
    const TargetDatabase& db = Database(int(state.range(0)));
    const cv::Mat picture = vztest::SlopePicture(3);
    const cv::Mat frame = Grey(vztest::Warped(picture, vztest::OntoQuad(picture.size(), QUAD)));
    const PlanarDetector detector(db);
    size_t found = 0;
    for (auto _ : state) found += detector.Detect(frame).size();
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_Detect)->Arg(6)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Follow(benchmark::State& state) {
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

}  // namespace

BENCHMARK_MAIN();
