// Cost of checking a scene file as `vuruz check` does (read, build in the
// template store, resolve references, roll back), by root node count: plain
// roots, and roots whose image target binds its found event to a component
// of the first root by path.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/content/content_loader.h"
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

BENCHMARK_MAIN();
