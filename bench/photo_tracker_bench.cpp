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
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include "common/photo_targets.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/planar_detector.h"
#include "platform/ar/opencv/spread_features.h"
#include "platform/ar/opencv/target_database_file.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

constexpr uint64_t SEED = 7;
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

std::filesystem::path CompiledFile(int count) {
    return std::filesystem::temp_directory_path() /
           ("vuruz-photo-bench-" + std::to_string(count) + ".targets");
}

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const TargetDatabase& Database(int count) {
    static std::map<int, std::unique_ptr<TargetDatabase>> made;
    auto& db = made[count];
    if (!db) {
        const std::vector<TrackerTarget> targets = phototools::TrackerTargets(Set(count));
        ImageTracker(targets, {}, {CompiledFile(count), true});
        db = std::make_unique<TargetDatabase>();
        if (const auto problem = ReadTargetDatabase(CompiledFile(count), TargetKeys(targets), *db))
            throw std::runtime_error(problem->ToString());
        db->Build();
    }
    return *db;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_PhotoTargets(benchmark::State& state) {
    cv::setNumThreads(1);
    const int count = int(state.range(0));
    const phototools::PhotoSet& set = Set(count);
    const std::vector<TrackerTarget> targets = phototools::TrackerTargets(set);
    // Compiled once (the first run, or after a change to the pictures or the
    // settings), then loaded from the file as a scene would be.
    const std::filesystem::path file = CompiledFile(count);
    const double compileSeconds = Seconds([&] { ImageTracker(targets, {}, {file, true}); });
    const double before = ResidentMegabytes();
    std::unique_ptr<ImageTracker> loaded;
    const double loadSeconds = Seconds([&] {
        loaded = std::make_unique<ImageTracker>(targets, CameraIntrinsics{},
                                                CompiledTargets{file, false});
    });
    const double megabytes = ResidentMegabytes() - before;
    ImageTracker& tracker = *loaded;
    // The parts of a load: hashing the pictures, reading the file (with its index).
    std::vector<TargetKey> keys;
    TargetDatabase parts;
    state.counters["load_keys_s"] = Seconds([&] { keys = TargetKeys(targets); });
    state.counters["load_read_s"] = Seconds([&] { ReadTargetDatabase(file, keys, parts); });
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
    state.counters["compile_or_check_s"] = compileSeconds;
    state.counters["MB_per_target"] = megabytes / count;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;  // the whole process's
}
BENCHMARK(BM_PhotoTargets)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(FRAMES_SHOWING + FRAMES_EMPTY)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The features of 20 frames that show a target.
std::vector<cv::Mat> FrameDescriptors(int count) {
    std::vector<cv::Mat> descriptors;
    for (int i = 0; i < 20; ++i) {
        const phototools::PhotoFrame f = phototools::MakePhotoFrame(
            Set(count), int((i * 7919L) % count), SEED * 7 + uint64_t(i));
        descriptors.push_back(
            SpreadFrameFeatures(vztest::Grey(f.bgr), PlanarDetector::FRAME_FEATURES).descriptors);
    }
    return descriptors;
}

// The two parts of finding that depend on the number of targets, on the
// frames that show one: matching the frame's features through the index over
// all targets, and the whole detection (matching, then fitting and checking
// a homography for each target with enough matches).
void BM_PhotoMatch(benchmark::State& state) {
    cv::setNumThreads(1);
    const int count = int(state.range(0));
    const TargetDatabase& db = Database(count);
    const std::vector<cv::Mat> descriptors = FrameDescriptors(count);
    size_t next = 0, candidates = 0;
    for (auto _ : state) {
        const auto matches = db.Match(descriptors[next++ % descriptors.size()]);
        for (const auto& m : matches) candidates += m.size() >= size_t(PlanarDetector::MIN_INLIERS);
    }
    state.counters["fitted_per_frame"] = double(candidates) / double(state.iterations());
}
BENCHMARK(BM_PhotoMatch)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same search through FLANN's hierarchical clustering index with the
// same trees, words, leaves and checks (the index the tracker had before):
// its leaves' descriptors lie scattered over the whole stacked matrix.
void BM_PhotoMatchFlann(benchmark::State& state) {
    cv::setNumThreads(1);
    const int count = int(state.range(0));
    const TargetDatabase& db = Database(count);
    cv::Mat all;
    for (size_t i = 0; i < db.size(); ++i) all.push_back(db[i].features.descriptors);
    cv::flann::Index index(
        all,
        cv::flann::HierarchicalClusteringIndexParams(32, cvflann::FLANN_CENTERS_RANDOM, 2, 100),
        cvflann::FLANN_DIST_HAMMING);
    const std::vector<cv::Mat> descriptors = FrameDescriptors(count);
    size_t next = 0;
    cv::Mat indices, distances;
    for (auto _ : state)
        index.knnSearch(descriptors[next++ % descriptors.size()], indices, distances, 2,
                        cv::flann::SearchParams(32));
}
BENCHMARK(BM_PhotoMatchFlann)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The detector alone on the same 20 frames at every count: each shows one of
// the first 10 targets (in every set), so that only the number of other
// targets changes.
void BM_PhotoDetect(benchmark::State& state) {
    cv::setNumThreads(1);
    const int count = int(state.range(0));
    const PlanarDetector detector(Database(count));
    std::vector<cv::Mat> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back(vztest::Grey(
            phototools::MakePhotoFrame(Set(count), int((i * 7919L) % 10), SEED * 7 + uint64_t(i))
                .bgr));
    size_t next = 0, right = 0, found = 0;
    for (auto _ : state) {
        const size_t i = next++ % frames.size();
        for (const Detection& d : detector.Detect(frames[i])) {
            ++found;
            right += int(d.target) == int((i * 7919L) % 10);
        }
    }
    // Before the tracker's own checks of a find (its alignment, its size).
    state.counters["right"] = double(right) / double(state.iterations());
    state.counters["found"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PhotoDetect)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
