// The player's frame time on the slope example (its recorded walk, written to
// MP4 at the fast quality), at 720x1280 and 1080x1920: the whole run of the
// built `vuruz` program, start-up included, and the split of a frame's time
// the player reports by the clocks of its threads (render, readback and
// hand-off on the main thread, encode on the writer's). The threads overlap,
// so the parts add up to more than the frame time when they do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string SLOPE = std::string(VUZ_SOURCE_DIR) + "/examples/slope";
constexpr int FRAMES = 90;  // 3 s of content

struct Split {
    double render = 0, readback = 0, handOff = 0, encode = 0;
    bool found = false;
};

// Runs the player; the split from its summary line.
Split Play(const std::string& size, const fs::path& out) {
    const fs::path player = fs::read_symlink("/proc/self/exe").parent_path() / "vuruz";
    const std::string command = "'" + player.string() + "' play '" + SLOPE + "' --session '" +
                                SLOPE + "/session/walk.json' --size " + size + " --seconds " +
                                std::to_string(FRAMES / 30.0 - 0.01) + " --out '" + out.string() +
                                "' 2>&1 </dev/null";
    Split split;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return split;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        const char* at = std::strstr(line, "per frame: render");
        if (at && std::sscanf(
                      at, "per frame: render %lf ms, readback %lf ms, hand-off %lf ms, encode %lf",
                      &split.render, &split.readback, &split.handOff, &split.encode) == 4)
            split.found = true;
    }
    ::pclose(pipe);
    return split;
}

void BM_PlayerFrame(benchmark::State& state, const char* size) {
    const fs::path out =
        fs::temp_directory_path() / ("vuruz-player-bench-" + std::to_string(::getpid()) + ".mp4");
    Split sum;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Split s = Play(size, out);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!s.found) return state.SkipWithError("the player printed no summary (is it built?)");
        state.SetIterationTime(took / FRAMES);
        sum.render += s.render, sum.readback += s.readback, sum.handOff += s.handOff;
        sum.encode += s.encode;
    }
    std::error_code ec;
    fs::remove(out, ec);
    const double n = double(state.iterations());
    state.counters["render_ms"] = sum.render / n;
    state.counters["readback_ms"] = sum.readback / n;
    state.counters["handoff_ms"] = sum.handOff / n;
    state.counters["encode_ms"] = sum.encode / n;
}
BENCHMARK_CAPTURE(BM_PlayerFrame, 720x1280, "720x1280")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PlayerFrame, 1080x1920, "1080x1920")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
