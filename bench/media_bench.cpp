// The media stack on FFmpeg's libraries: decoding a real clip (the slope's
// recorded walk, H.264 540x960) against the ffmpeg program decoding the same
// clip to nothing; the time from a player's seek request to the sought frame
// on a clip with a key frame every 10 seconds; the MP4 writer's cost per frame
// of a 720x1280 picture with its sound; the mixer's cost per frame's block,
// its limiter idle and at work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_decoder.h"
#include "platform/media/video_player.h"
#include "platform/render/camera_frame.h"
#include "platform/render/recorded_planes.h"

namespace {

namespace fs = std::filesystem;

const std::string WALK = std::string(VUZ_SOURCE_DIR) + "/examples/slope/session/walk.mp4";

// A temporary folder for the files written, removed at exit.
struct ScratchFolder {
    fs::path dir = fs::temp_directory_path() / ("vuruz-media-bench-" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(dir); }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& Scratch() {
    static const ScratchFolder folder;
    return folder.dir;
}

// `ffmpeg -benchmark -i clip -f null -`: its "rtime" in seconds, or < 0.
double FfmpegSeconds(const std::string& clip) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -benchmark -i '" + clip + "' -f null - 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double seconds = -1;
    while (std::fgets(line, sizeof line, pipe))
        if (const char* at = std::strstr(line, "rtime=")) seconds = std::atof(at + 6);
    ::pclose(pipe);
    return seconds;
}

enum class WalkOutput { Rgba, Planes, None };

// Every frame of the walk in order, converted to RGBA, copied out as planes
// (what the camera picture uses) or neither, each pass
// followed by one of ffmpeg's on the same clip (the machine's load hits
// both alike). The counter "vs_ffmpeg" is our time over ffmpeg's.
void DecodeWalk(benchmark::State& state, WalkOutput output) {
    if (!fs::exists(WALK)) return state.SkipWithError("examples/slope/session/walk.mp4 is missing");
    engine::Image picture;
    engine::PlanarImage planes;
    int64_t frames = 0;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto decoder = engine::VideoDecoder::Open(WALK);
        int64_t number = 0;
        if (output == WalkOutput::Planes)
            while (decoder->NextPlanes(&planes, number)) ++frames;
        else
            while (decoder->Next(output == WalkOutput::Rgba ? &picture : nullptr, number)) ++frames;
        benchmark::DoNotOptimize(number);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        const double ffmpeg = FfmpegSeconds(WALK);
        if (ffmpeg <= 0)
            return state.SkipWithError("the ffmpeg program is missing (scripts/bootstrap)");
        ours += took;
        theirs += ffmpeg;
    }
    state.SetItemsProcessed(frames);
    state.counters["ffmpeg_s"] = theirs / double(state.iterations());
    state.counters["vs_ffmpeg"] = ours / theirs;
}

void BM_DecodeWalkToRgba(benchmark::State& state) {
    DecodeWalk(state, WalkOutput::Rgba);
}
void BM_DecodeWalkToPlanes(benchmark::State& state) {
    DecodeWalk(state, WalkOutput::Planes);
}
void BM_DecodeWalkFramesOnly(benchmark::State& state) {
    DecodeWalk(state, WalkOutput::None);
}
BENCHMARK(BM_DecodeWalkToRgba)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DecodeWalkToPlanes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DecodeWalkFramesOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// A live run's camera input, frame by frame over the walk: how `vuruz live`
// filled the World's camera frame before (each frame decoded to RGBA, then
// the frame's own loop worked out the tracker's luma from it) and how it
// fills it now (the decoder's planes swapped in: the tracker reads their
// luma in place). With a recording, the planes are then made the encoder's
// NV12 (RecordedPlanes, BM_RecordPlanes): that work only when recording.
void LiveInput(benchmark::State& state, bool planes) {
    if (!fs::exists(WALK)) return state.SkipWithError("examples/slope/session/walk.mp4 is missing");
    engine::Image picture;
    engine::CameraFrame frame;
    int64_t frames = 0;
    for (auto _ : state) {
        auto decoder = engine::VideoDecoder::Open(WALK);
        int64_t number = 0;
        if (planes) {
            while (decoder->NextPlanes(&frame.planesToFill(), number)) {
                frame.PlanesFilled(number, double(number) / 30);
                benchmark::DoNotOptimize(frame.luma().data);
                ++frames;
            }
        } else {
            while (decoder->Next(&picture, number)) {
                frame.Show(picture, number, double(number) / 30);
                benchmark::DoNotOptimize(frame.luma().data);
                ++frames;
            }
        }
    }
    state.SetItemsProcessed(frames);
}
void BM_LiveInputRgba(benchmark::State& state) {
    LiveInput(state, false);
}
void BM_LiveInputPlanes(benchmark::State& state) {
    LiveInput(state, true);
}
BENCHMARK(BM_LiveInputRgba)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LiveInputPlanes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A recording's own work on a walk frame: its planes made the encoder's NV12.
void BM_RecordPlanes(benchmark::State& state) {
    if (!fs::exists(WALK)) return state.SkipWithError("examples/slope/session/walk.mp4 is missing");
    engine::CameraFrame frame;
    int64_t number = 0;
    engine::VideoDecoder::Open(WALK)->NextPlanes(&frame.planesToFill(), number);
    frame.PlanesFilled(0, 0.0);
    engine::RecordedPlanes out;
    for (auto _ : state) {
        engine::RecordPlanes(frame, out);
        benchmark::DoNotOptimize(out.luma.data.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordPlanes)->Unit(benchmark::kMicrosecond);

// A player on a 720x1280 clip of 20 s with key frames at 0 and 10 s, asked
// for frames across the key frames' GOPs (the worst, 299, decodes 300
// frames). One iteration: a request and the engine frame that shows it.
void BM_SeekOnTenSecondGop(benchmark::State& state) {
    const fs::path clip = Scratch() / "gop300.mp4";
    if (!fs::exists(clip)) {
        engine::NumberedClipOptions o;
        o.width = 720;
        o.height = 1280;
        o.frameCount = 600;
        o.keyFrameInterval = 300;
        engine::WriteNumberedClip(clip.string(), o);
    }
    engine::World world;
    auto* player = world.CreateNode("Screen")->AddComponent<engine::VideoPlayer>();
    player->clip = engine::VideoClip::FromFile(clip.string(), "gop300");
    const int64_t targets[] = {299, 150, 450, 10, 599, 320, 5, 298};
    size_t i = 0;
    for (auto _ : state) {
        const int64_t target = targets[i++ % std::size(targets)];
        player->SetFrame(target);
        world.Step(1.0 / 30);
        if (player->frame() != target) return state.SkipWithError("the seek missed its frame");
    }
}
BENCHMARK(BM_SeekOnTenSecondGop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(24);

// A rendered-looking picture: gradients that move, so the encoder has work.
engine::Image Moving(int w, int h, int frame) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t((x + frame * 4) & 0xff);
            p[1] = uint8_t((y + frame * 2) & 0xff);
            p[2] = uint8_t(((x ^ y) + frame) & 0xff);
            p[3] = 255;
        }
    return image;
}

// The player's output: a 720x1280 picture and its 1,600 samples a frame,
// through the pipelined writer (veryfast). Per iteration, 30 frames: one
// second, the file made and closed.
void BM_EncodeFrames720x1280(benchmark::State& state) {
    std::vector<engine::Image> pictures;
    for (int f = 0; f < 8; ++f) pictures.push_back(Moving(720, 1280, f));
    std::vector<float> sound(1600 * 2);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = float(0.3 * std::sin(double(i) * 0.05));
    engine::Mp4Options o;
    o.width = 720;
    o.height = 1280;
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto writer = engine::Mp4Writer::Create((Scratch() / "encode.mp4").string(), o);
        for (int f = 0; f < 30; ++f, ++frames) {
            writer->WriteFrame(pictures[size_t(f) % pictures.size()]);
            writer->WriteSound(sound);
        }
        writer->Close();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(frames);
    state.counters["ms_per_frame"] = 1000 * seconds / double(frames);
}
BENCHMARK(BM_EncodeFrames720x1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's block of the mixer (1,600 sample frames) with four looping
// voices: at 0 quiet (their sum stays under the limiter's ceiling, which then
// only looks), at 1 loud (they add up past it and the limiter works on every
// block).
void BM_MixFrameBlock(benchmark::State& state) {
    engine::World world;
    const float level = state.range(0) ? 0.45f : 0.15f;
    std::vector<float> tone;
    for (int i = 0; i < 48000; ++i) {
        const float v = level * float(std::sin(double(i) * 0.0576));
        tone.push_back(v), tone.push_back(v);
    }
    engine::AudioClip* clip = engine::AudioClip::FromSamples("tone", tone, 2, 48000);
    engine::AudioMixer mixer;
    for (int v = 0; v < 4; ++v) mixer.Start(*clip, 1, true, v * 97);
    for (auto _ : state) {
        mixer.Mix(1600);
        benchmark::DoNotOptimize(mixer.block().data());
    }
    state.SetItemsProcessed(state.iterations() * 1600);
}
BENCHMARK(BM_MixFrameBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
