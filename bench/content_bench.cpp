// Cost of checking a scene file as `vuruz check` does (read, build in the
// template store, resolve references, roll back), by root node count: plain
// roots, and roots whose image target binds its found event to a component
// of the first root by path. Then a director that binds every track of a
// timeline of N tracks: checked, and played for a second of frames; both
// should grow in proportion to N. And reading a picture (the slope's first, a
// 1024x1024 PNG) through content's reader, against OpenCV's decoder of the
// same bytes as a yardstick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "modules/register_all_types.h"
#include "platform/content/content_loader.h"
#include "platform/content/image_file.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

namespace {

namespace fs = std::filesystem;

// The class table, as the player fills it before any file is read.
void RegisterTypes() {
    static const bool registered = [] {
        modules::RegisterAllTypes(engine::TypeRegistry::Get());
        return true;
    }();
    (void)registered;
}

fs::path WriteScene(int roots, bool bound) {
    const fs::path dir = fs::temp_directory_path() /
                         ("vuruz_content_bench_" + std::to_string(roots) + (bound ? "b" : ""));
    fs::create_directories(dir);
    std::ofstream out(dir / "big.scene.json");
    out << "{\"nodes\": [{\"name\": \"Root\", \"components\": [{\"class\": "
           "\"UIcontrollerScript\"}]}";
    for (int i = 1; i < roots; ++i) {
        out << ",\n{\"name\": \"N" << i << "\"";
        if (bound)
            out << ", \"components\": [{\"class\": \"ImageTarget\", \"fields\": {"
                   "\"onTargetFound\": [{\"target\": {\"component\": \"Root\"}, "
                   "\"handler\": \"SceneFive\"}]}}]";
        out << "}";
    }
    out << "]}\n";
    return dir;
}

void CheckScene(benchmark::State& state, bool bound) {
    RegisterTypes();
    const fs::path dir = WriteScene(static_cast<int>(state.range(0)), bound);
    engine::render::RecordingDevice device;
    engine::World world;
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader(world, dir);
    for (auto _ : state) {
        auto problems = loader.Check("big.scene.json");
        if (!problems.empty()) state.SkipWithError(problems.front().ToString().c_str());
        world.Step(0.0);  // frees what the check rolled back, as a frame would
    }
    fs::remove_all(dir);
}

void BM_CheckRoots(benchmark::State& state) {
    CheckScene(state, false);
}
BENCHMARK(BM_CheckRoots)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CheckBoundRoots(benchmark::State& state) {
    CheckScene(state, true);
}
BENCHMARK(BM_CheckBoundRoots)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A timeline of `tracks` activation tracks (one clip each, 1 s) and a scene
// whose director binds every track to one node and plays on waking.
fs::path WriteTimelineScene(int tracks) {
    const fs::path dir =
        fs::temp_directory_path() / ("vuruz_content_bench_tracks_" + std::to_string(tracks));
    fs::create_directories(dir);
    std::ofstream timeline(dir / "many.timeline.json");
    timeline << "{\"tracks\": [";
    for (int i = 0; i < tracks; ++i)
        timeline << (i ? ",\n" : "") << "{\"name\": \"T" << i
                 << "\", \"kind\": \"activation\", \"clips\": [{\"start\": 0, \"duration\": 1}]}";
    timeline << "]}\n";
    std::ofstream scene(dir / "many.scene.json");
    scene << "{\"nodes\": [{\"name\": \"D\", \"children\": [{\"name\": \"N\"}], "
             "\"components\": [{\"class\": \"PlayableDirector\", \"fields\": {"
             "\"playableAsset\": {\"asset\": \"many.timeline.json\"}, \"playOnAwake\": true, "
             "\"wrapMode\": \"Loop\", \"bindings\": [";
    for (int i = 0; i < tracks; ++i)
        scene << (i ? ",\n" : "") << "{\"track\": \"T" << i
              << "\", \"target\": {\"node\": \"D/N\"}}";
    scene << "]}}]}]}\n";
    return dir;
}

// A World on the recording device with its services, loading from the
// timeline scene of `tracks` tracks.
struct TracksWorld {
    explicit TracksWorld(int tracks) : dir(WriteTimelineScene(tracks)) {
        RegisterTypes();
        engine::InstallStandardServices(world);
    }
    ~TracksWorld() { fs::remove_all(dir); }
    fs::path dir;
    engine::render::RecordingDevice device;
    engine::World world;
    engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    engine::content::ContentLoader loader{world, dir};
};

// Eight times the tracks from first to last: linear time is eight times
// the time.
void TrackCounts(benchmark::internal::Benchmark* b) {
    for (int tracks : {1250, 2500, 5000, 10000}) b->Arg(tracks);
    b->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_CheckBoundTracks(benchmark::State& state) {
    TracksWorld w(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto problems = w.loader.Check("many.scene.json");
        if (!problems.empty()) state.SkipWithError(problems.front().ToString().c_str());
        w.world.Step(0.0);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckBoundTracks)->Apply(TrackCounts);

// 30 frames of a playing director: every track evaluated in each.
void BM_PlayBoundTracks(benchmark::State& state) {
    TracksWorld w(static_cast<int>(state.range(0)));
    w.loader.LoadScene("many.scene.json");
    for (auto _ : state)
        for (int frame = 0; frame < 30; ++frame) w.world.Step(1.0 / 30.0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlayBoundTracks)->Apply(TrackCounts);

}  // namespace

const fs::path PICTURE = fs::path(VUZ_SOURCE_DIR) / "examples/slope/targets/slope01.png";

void BM_ReadPicture(benchmark::State& state) {
    engine::Image image;
    std::string error;
    for (auto _ : state) {
        if (!engine::content::ReadImageFile(PICTURE, image, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.rgba.data());
    }
}
BENCHMARK(BM_ReadPicture)->Unit(benchmark::kMillisecond);

void BM_OpenCvDecodePicture(benchmark::State& state) {
    std::ifstream in(PICTURE, std::ios::binary);
    const std::vector<uchar> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    for (auto _ : state) {
        const cv::Mat m = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        benchmark::DoNotOptimize(m.data);
    }
}
BENCHMARK(BM_OpenCvDecodePicture)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
