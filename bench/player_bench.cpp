// The player's frame time on the slope example (its recorded walk, written to
// MP4 at the fast quality), at 720x1280 and 1080x1920: the whole run of the
// built `vuruz` program, start-up included, and the split of a frame's time
// the player reports by the clocks of its threads (render, readback and
// hand-off on the main thread, encode on the writer's). The threads overlap,
// so the parts add up to more than the frame time when they do.
//
// The yardstick, run in turn with the player in every iteration: a plain
// transcode of the walk's camera video to the same size with the same encoder
// settings (the ffmpeg program, x264 veryfast, quality 23), so that
// `vs_transcode`, the player's time over the transcode's, compares across
// machines and loads. The _nv12 cases ask for the planes read-back, which the
// player skips on a software rasterizer. BM_PlayerPasses runs the player with
// --pass-times: each GL pass's milliseconds a frame, waited for alone (a
// slower run; the split, not the sum, is what it is for).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string PlayCommand(const std::string& size, const fs::path& out, const std::string& more) {
    const fs::path player = fs::read_symlink("/proc/self/exe").parent_path() / "vuruz";
    return "'" + player.string() + "' play '" + SLOPE + "' --session '" + SLOPE +
           "/session/walk.json' --size " + size + " --seconds " +
           std::to_string(FRAMES / 30.0 - 0.01) + " --out '" + out.string() + "' " + more +
           " 2>&1 </dev/null";
}

// Runs the player; the split from its summary line.
Split Play(const std::string& size, const fs::path& out, const std::string& more) {
    Split split;
    FILE* pipe = ::popen(PlayCommand(size, out, more).c_str(), "r");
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

// The walk's camera video, its first FRAMES frames scaled to `size` (WxH)
// and encoded as the player encodes; the wall seconds, or < 0 when it failed.
double Transcode(const std::string& size, const fs::path& out) {
    std::string scale = size;
    scale[scale.find('x')] = ':';
    const std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + SLOPE +
                                "/session/walk.mp4' -frames:v " + std::to_string(FRAMES) +
                                " -vf scale=" + scale +
                                " -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -an '" +
                                out.string() + "' >/dev/null 2>&1 </dev/null";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    return status == 0 ? Since(start) : -1.0;
}

void BM_PlayerFrame(benchmark::State& state, const char* size, const char* more) {
    const fs::path out =
        fs::temp_directory_path() / ("vuruz-player-bench-" + std::to_string(::getpid()) + ".mp4");
    const fs::path reference = fs::path(out).replace_extension(".transcode.mp4");
    Split sum;
    double ratios = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const Split s = Play(size, out, more);
        const double took = Since(start);
        if (!s.found) return state.SkipWithError("the player printed no summary (is it built?)");
        state.SetIterationTime(took / FRAMES);
        sum.render += s.render, sum.readback += s.readback, sum.handOff += s.handOff;
        sum.encode += s.encode;
        const double transcode = Transcode(size, reference);
        if (transcode <= 0) return state.SkipWithError("the ffmpeg program could not transcode");
        ratios += took / transcode;
    }
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(reference, ec);
    const double n = double(state.iterations());
    state.counters["vs_transcode"] = ratios / n;
    state.counters["render_ms"] = sum.render / n;
    state.counters["readback_ms"] = sum.readback / n;
    state.counters["handoff_ms"] = sum.handOff / n;
    state.counters["encode_ms"] = sum.encode / n;
}
BENCHMARK_CAPTURE(BM_PlayerFrame, 720x1280, "720x1280", "")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PlayerFrame, 1080x1920, "1080x1920", "")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// The frames as planes whatever the device (on llvmpipe the player reads RGBA
// and the writer converts): the two read-backs in one run.
BENCHMARK_CAPTURE(BM_PlayerFrame, 720x1280_nv12, "720x1280", "--readback nv12")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PlayerFrame, 1080x1920_nv12, "1080x1920", "--readback nv12")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// Each pass's milliseconds a frame as the player's --pass-times prints them,
// one counter a pass ("Bloom composite" as Bloom_composite).
void BM_PlayerPasses(benchmark::State& state, const char* size) {
    const fs::path out =
        fs::temp_directory_path() / ("vuruz-passes-bench-" + std::to_string(::getpid()) + ".mp4");
    for (auto _ : state) {
        const auto start = Clock::now();
        FILE* pipe = ::popen(PlayCommand(size, out, "--pass-times").c_str(), "r");
        if (!pipe) return state.SkipWithError("cannot run the player");
        char line[1024];
        bool table = false;
        while (std::fgets(line, sizeof line, pipe)) {
            table = table || std::strstr(line, "pass times") != nullptr;
            double ms = 0, calls = 0;
            char label[256] = "";
            if (table && std::sscanf(line, " %lf %lf %255[^\n]", &ms, &calls, label) == 3) {
                std::string name = label;
                std::replace(name.begin(), name.end(), ' ', '_');
                state.counters[name] = ms;
            }
        }
        ::pclose(pipe);
        state.SetIterationTime(Since(start) / FRAMES);
        if (!table) return state.SkipWithError("the player printed no pass times (is it built?)");
    }
    std::error_code ec;
    fs::remove(out, ec);
}
BENCHMARK_CAPTURE(BM_PlayerPasses, 720x1280, "720x1280")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_PlayerPasses, 1080x1920, "1080x1920")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
