// The image tracker among many real-photo targets (crops of the photographs
// that Debian's packages ship, phototools): 640x480 frames that show one
// target or none over a wall of distractors cut from the same photographs.
// For 10, 100 and 1,000 targets it reports, per frame that looks for
// pictures: the milliseconds of the tracker's frame (manual time), the share
// of frames showing a target where that target is found within 5 px (right),
// the frames where another target is found (wrong) and the frames showing
// none where something is found (false); and the tracker's load time and the
// memory it takes per target. One core (cv::setNumThreads(1)).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "common/photo_targets.h"
#include "platform/ar/opencv/image_tracker.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

constexpr uint64_t SEED = 29;
constexpr int FRAMES_SHOWING = 60, FRAMES_EMPTY = 20;

const std::vector<cv::Mat>& Photos() {
    static const std::vector<cv::Mat> photos = phototools::ReadPhotos(phototools::PhotoFiles());
    return photos;
}

const phototools::PhotoSet& Set(int count) {
    static std::map<int, phototools::PhotoSet> made;
    auto it = made.find(count);
    if (it == made.end())
        it = made.emplace(count, phototools::MakePhotoSet(Photos(), count, SEED)).first;
    return it->second;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<TrackerTarget> Targets(const phototools::PhotoSet& set) {
    std::vector<TrackerTarget> targets;
    for (const phototools::PhotoTarget& p : set.targets) {
        TrackerTarget t;
        t.name = p.name;
        t.physicalWidth = 0.3f;
        t.image = vztest::ToImage(p.bgr);
        targets.push_back(std::move(t));
    }
    return targets;
}

void BM_PhotoTargets(benchmark::State& state) {
    cv::setNumThreads(1);
    const int count = int(state.range(0));
    const phototools::PhotoSet& set = Set(count);
    const std::vector<TrackerTarget> targets = Targets(set);
    const double before = ResidentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    ImageTracker tracker(targets, CameraIntrinsics{});
    const double loadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = ResidentMegabytes() - before;
    // Frames showing targets spread over the whole set, then empty ones.
    std::vector<phototools::PhotoFrame> frames;
    for (int i = 0; i < FRAMES_SHOWING + FRAMES_EMPTY; ++i)
        frames.push_back(phototools::MakePhotoFrame(
            set, i < FRAMES_SHOWING ? int((i * 7919L) % count) : -1, SEED * 7 + uint64_t(i)));
    const engine::Image blank = vztest::ToImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)));
    int right = 0, misplaced = 0, wrong = 0, falseFinds = 0, shown = 0, empty = 0;
    double time = 0;
    size_t next = 0;
    for (auto _ : state) {
        const phototools::PhotoFrame& f = frames[next++ % frames.size()];
        // A blank frame first loses whatever was followed: each frame is a fresh look.
        tracker.Process(blank, time += 1.0 / 30, false);
        const std::vector<TargetObservation>& seen =
            tracker.Process(vztest::ToImage(f.bgr), time += 1.0 / 30, false);
        state.SetIterationTime(tracker.lastMs() / 1000.0);
        bool isRight = false, isWrong = false, isMisplaced = false;
        for (size_t t = 0; t < seen.size(); ++t) {
            if (seen[t].status != TrackingStatus::Detected) continue;
            if (int(t) != f.target) {
                isWrong = true;
                continue;
            }
            double worst = 0;
            for (size_t k = 0; k < 4; ++k)
                worst = std::max(worst,
                                 double(glm::distance(seen[t].corners[k],
                                                      glm::vec2(f.corners[k].x, f.corners[k].y))));
            (worst <= 5 ? isRight : isMisplaced) = true;
        }
        if (f.target >= 0) {
            ++shown;
            right += isRight;
            misplaced += isMisplaced;
            wrong += isWrong;
        } else {
            ++empty;
            falseFinds += isWrong;
        }
    }
    state.counters["right"] = shown ? double(right) / shown : 0;
    state.counters["misplaced"] = misplaced;
    state.counters["wrong"] = wrong;
    state.counters["false"] = falseFinds;
    state.counters["load_s"] = loadSeconds;
    state.counters["MB_per_target"] = megabytes / count;
}
BENCHMARK(BM_PhotoTargets)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(FRAMES_SHOWING + FRAMES_EMPTY)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
