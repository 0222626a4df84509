// Cost of checking a scene file as `vuruz check` does (read, build in the
// template store, resolve references, roll back), by root node count: plain
// roots, and roots whose image target binds its found event to a component
// of the first root by path. And reading a picture (the slope's first, a
// 1024x1024 PNG) through content's reader, against OpenCV's decoder of the
// same bytes as a yardstick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "platform/content/content_loader.h"
#include "platform/content/image_file.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"

namespace {

namespace fs = std::filesystem;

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
