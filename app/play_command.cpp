#include "play_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "camera_feed.h"
#include "camera_tracking.h"
#include "exit_codes.h"
#include "frame_readback.h"
#include "frame_sink.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/opencv_tracking_source.h"
#include "platform/ar/replay/session_file.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/content/field_reader.h"
#include "platform/media/audio_runner.h"
#include "platform/render/encoder_planes.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"
#include "progress_bar.h"
#include "run_log.h"
#include "run_support.h"
#include "scene_run.h"
#include "scene_targets.h"
#include "target_status_log.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The H.264 encoder's preset of each --quality. On the slope "fast" costs 40 %
// of "balanced" a frame for a file 6 % larger; "best" makes the smallest.
struct Quality {
    const char* name;
    const char* preset;
};
constexpr Quality QUALITIES[] = {{"fast", "veryfast"}, {"balanced", "medium"}, {"best", "slow"}};

const char* PresetOf(const std::string& quality) {
    for (const Quality& q : QUALITIES)
        if (quality == q.name) return q.preset;
    return nullptr;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each pass's milliseconds a frame, costliest first.
void NotePassTimes(const render::GlDevice& device, int frames, RunLog& log) {
    std::vector<render::GlDevice::PassTime> times = device.passTimes();
    std::sort(times.begin(), times.end(),
              [](const auto& a, const auto& b) { return a.seconds > b.seconds; });
    double total = 0;
    for (const auto& t : times) total += t.seconds;
    const double perFrame = frames > 0 ? 1000.0 / frames : 0.0;
    std::string table = "pass times, each pass waited for (ms a frame, calls a frame):";
    char line[160];
    for (const auto& t : times) {
        std::snprintf(line, sizeof line, "\n  %8.2f  %5.1f  %s", t.seconds * perFrame,
                      frames > 0 ? double(t.calls) / frames : 0.0, t.label.c_str());
        table += line;
    }
    std::snprintf(line, sizeof line, "\n  %8.2f         all passes", total * perFrame);
    log.Note(table + line);
}

// The step of every frame.
constexpr double FRAME = 1.0 / FRAMES_PER_SECOND;

int Usage(const std::string& message) {
    std::cerr << "vuruz play: " << message << "\n";
    return EXIT_USAGE;
}

// A play run as the command line and its session describe it, all checked
// before anything is made.
struct PlayRun {
    ContentLocation where;
    int width = 0, height = 0;
    int frameCount = 0;
    const char* preset = nullptr;  // of the H.264 encoder
    Color backdrop;                // the picture when the session names no camera file
    std::optional<ar::Session> session;
    std::string output;  // --out or --frames; "" writes nothing
    bool video = false;  // the output is an MP4 (else a folder of PNG pictures)
    // The frames leave the GL device as NV12 planes, as RGBA, or (neither)
    // as the device suits.
    bool planes = false, rgba = false;
};

// What is wrong with the options that need no file (size, length, output,
// quality, backdrop), for the usage message; "" when they are good. Fills
// what they say in `run`.
std::string OptionFault(const PlayOptions& o, PlayRun& run, double& seconds) {
    if (std::string fault = SizeFault(o.size, "720x1280", run.width, run.height); !fault.empty())
        return fault;
    if (std::string fault = SecondsFault(o.seconds, seconds); !fault.empty()) return fault;
    // --out and --frames exclude each other on the command line.
    run.video = !o.out.empty();
    run.output = run.video ? o.out : o.frames;
    if (run.video && !HasExtension(o.out, ".mp4"))
        return "--out '" + o.out +
               "': the video is written as MP4, name a file ending in .mp4 (or write pictures "
               "with --frames DIR)";
    run.preset = PresetOf(o.quality);
    if (!run.preset) return "--quality '" + o.quality + "' is not fast, balanced or best";
    run.planes = o.readback == "nv12", run.rgba = o.readback == "rgba";
    if (!o.readback.empty() && !run.planes && !run.rgba)
        return "--readback '" + o.readback + "' is not nv12 or rgba";
    if (run.planes && !EncoderPlanes::Fits(run.width, run.height))
        return "--readback nv12: the size " + o.size +
               " does not pack into planes (a width that is a multiple of 4 and an even height)";
    float rgba[4] = {0, 0, 0, 1};
    if (!content::FieldReader::ParseHexColour(o.backdrop, rgba))
        return "--backdrop '" + o.backdrop + "' is not a colour \"#RRGGBB\"";
    run.backdrop = Color{rgba[0], rgba[1], rgba[2], 1};
    return "";
}

// Taps were recorded on the session's screen: put them where the same point
// lies on the picture of the run's size.
void FitTapsToScreen(ar::Session& session, int width, int height) {
    if (!session.screen || (session.screen->x == width && session.screen->y == height)) return;
    const glm::vec2 scale(float(width) / float(session.screen->x),
                          float(height) / float(session.screen->y));
    for (ar::SessionEntry& e : session.entries)
        if (e.kind == ar::SessionEntryKind::Tap && e.position) *e.position *= scale;
}

// The run the options describe, or the exit code of why not (printed). A
// session with problems throws its SessionError.
std::optional<PlayRun> DescribeRun(const PlayOptions& o, int& code) {
    PlayRun run;
    double givenSeconds = 0;
    if (std::string fault = OptionFault(o, run, givenSeconds); !fault.empty())
        return code = Usage(fault), std::nullopt;
    // Scenes load others by name while they run: the index is part of the content.
    std::optional<ContentLocation> where = LocateScene("play", o.scene, o.root, code, true);
    if (!where) return std::nullopt;
    run.where = std::move(*where);
    if (!o.session.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.session, ec))
            return code = Usage("no such session file '" + o.session + "'"), std::nullopt;
        run.session = ar::LoadSession(o.session);
        FitTapsToScreen(*run.session, run.width, run.height);
    }
    if (o.track && (!run.session || run.session->camera.empty()))
        return code = Usage("--track needs a --session whose camera video the tracker can watch"),
               std::nullopt;
    const double seconds = !o.seconds.empty() ? givenSeconds
                           : run.session      ? run.session->EndTime()
                                              : 5.0;
    // A given length runs at least one frame.
    run.frameCount =
        std::max(o.seconds.empty() ? 0 : 1, int(std::ceil(seconds * FRAMES_PER_SECOND - 1e-6)));
    return run;
}

// The camera picture: the session's camera file, else the backdrop colour;
// nullptr once the session's fault with it is printed.
std::unique_ptr<CameraFeed> OpenFeed(const PlayRun& run, bool track) {
    if (!run.session || run.session->camera.empty())
        return CameraFeed::Solid(run.backdrop, run.width / 8, run.height / 8);
    const ar::Session& session = *run.session;
    std::string error;
    std::unique_ptr<CameraFeed> feed = CameraFeed::Open(session.cameraPath, error);
    // The tracker refuses frames too small to look in here, not frame by frame.
    if (feed && track)
        if (std::string small = ar::PictureSizeFault(feed->width(), feed->height());
            !small.empty()) {
            error = std::string("camera ") + (feed->video() ? "video " : "picture ") +
                    session.cameraPath + ": " + small;
            feed.reset();
        }
    if (!feed) std::cerr << session.file << ": " << error << "\n";
    return feed;
}

// The picture behind the content each frame, and the tracker that watches it.
class RunPicture {
  public:
    RunPicture(SceneRun& run, CameraFeed& feed) : _run(run), _feed(feed) {
        _feed.Attach(_run.frame());
        _feed.Advance(0.0);
        _feed.UploadTo(_run.picture());
        _aspect = float(_feed.width()) / float(_feed.height());
    }
    // The next frame's tracking may still read the camera frame, which the
    // World lets go before the session's sources.
    ~RunPicture() {
        if (_tracking) _tracking->Settle();
    }
    RunPicture(const RunPicture&) = delete;
    RunPicture& operator=(const RunPicture&) = delete;
    // The picture of the frame about to be drawn; returns its aspect.
    float Refresh(World& w) {
        const double now = w.time().realtimeSinceStartup;
        const bool fresh = _feed.Advance(now);
        if (fresh || std::exchange(_takenFresh, false)) _feed.UploadTo(_run.picture());
        // This frame's picture is up: the next frame's tracking runs on the
        // tracker's thread while this one renders (the loop steps by FRAME).
        if (_tracking) _tracking->Begin(now + FRAME, _run.ar().deviceTrackerRunning());
        return _aspect;
    }
    // Taps, keys and the rest still come from the session; what the camera
    // sees comes from the image tracker on the feed.
    void Track(ar::Session session, const ContentLocation& where, const std::string& targets) {
        std::erase_if(session.entries, [](const ar::SessionEntry& e) {
            return e.kind == ar::SessionEntryKind::Target;
        });
        World& world = _run.world();
        const std::optional<ar::CameraIntrinsics> intrinsics = session.intrinsics;
        ar::SessionReplay::Attach(world, std::move(session));
        auto tracker = std::make_unique<ar::ImageTracker>(SceneTrackerTargets(world, where.root),
                                                          TrackerCamera(intrinsics),
                                                          ar::CompiledTargets{targets, false});
        // The tracker takes the picture first (Events phase): what it took
        // new is still to be uploaded when the frame is drawn.
        _tracking = &AddCameraTracking(
            _run.ar(), _run.frame(), std::move(tracker),
            [this](double t) { _takenFresh = _feed.Advance(t) || _takenFresh; }, true);
    }

  private:
    SceneRun& _run;
    CameraFeed& _feed;
    float _aspect = 1;  // the picture's width / height
    bool _takenFresh = false;
    ar::OpenCvTrackingSource* _tracking = nullptr;
};

// Where the frames go: the sink, and the read-back that feeds it.
struct RunOutput {
    std::unique_ptr<FrameSink> sink;
    std::optional<EncoderPlanes> planes;
    std::optional<FrameReadback> readback;
};

// Opens the run's output (tried first, as the system sees it); false once
// why it cannot is noted.
bool OpenOutput(const PlayRun& run, bool sound, render::GlDevice& device, RunLog& log,
                RunOutput& out) {
    if (run.output.empty()) return true;
    try {
        std::string made;
        TryWriting(run.output, !run.video, &made);
        if (!made.empty()) log.Note(made);
        // On a software rasterizer the planes pass costs more CPU than the
        // writer's own conversion of the RGBA frame does (paired whole runs of
        // the slope walk: 0.92-0.95 of the CPU converted by the writer), so
        // the frames go as RGBA there unless the run asks for planes.
        const bool planes =
            run.planes || (!run.rgba && EncoderPlanes::Fits(run.width, run.height) &&
                           !device.IsSoftwareRasterizer());
        out.sink = run.video ? FrameSink::Mp4(run.output, run.width, run.height,
                                              int(FRAMES_PER_SECOND), sound, run.preset, planes)
                             : FrameSink::Pngs(run.output);
    } catch (const OutputError& e) {
        return log.Note(e.what()), false;
    }
    if (out.sink->takesPlanes()) out.planes.emplace(run.width, run.height);
    out.readback.emplace(device, *out.sink, out.planes ? &*out.planes : nullptr);
    return true;
}

// What the frames took, by the clock of the thread that does each part.
struct RunTimes {
    double render = 0;  // stepping the World, this thread
    double total = 0;   // the whole loop and the output's end
};

// Steps the World frame by frame, each frame's picture and sound to the
// output; the exit code (EXIT_RUNTIME once the output's failure is noted).
int StepFrames(const PlayRun& run, SceneRun& scene, CameraFeed& feed, RunOutput& out,
               ProgressBar& bar, RunLog& log, RunTimes& times) {
    World& world = scene.world();
    AudioRunner& audio = AudioRunner::Of(world);
    try {
        for (int frame = 1; frame <= run.frameCount; ++frame) {
            const auto stepped = std::chrono::steady_clock::now();
            world.Step(FRAME);
            times.render += Since(stepped);
            if (std::string problem = feed.TakeProblem(); !problem.empty())
                log.Note("the camera video ends early: " + problem);
            if (out.readback) out.readback->Add(scene.renderer().screen(), audio.mixer().block());
            bar.Update(frame);
        }
        if (out.readback) out.readback->Flush();
    } catch (const OutputError& e) {
        return log.Note(e.what()), EXIT_RUNTIME;
    }
    return EXIT_OK;
}

// The run's end: its sounds, the output closed, and the summary line.
int FinishRun(const PlayRun& run, bool mute, World& world, RunOutput& out, int exitCode,
              RunLog& log) {
    const AudioRunner& audio = AudioRunner::Of(world);
    // When each sound started: the sound track has it at that time (under
    // the picture of the frame after the one that played it). A run that
    // played nothing has no sound track.
    NoteSounds(audio, log);
    if (out.sink && !mute && run.video && audio.log().empty())
        log.Note("no sound played: the video has no sound track");
    try {
        if (out.sink) out.sink->Close();
    } catch (const OutputError& e) {
        if (exitCode == EXIT_OK) {
            log.Note(e.what());
            exitCode = EXIT_RUNTIME;
        }
    }
    return exitCode;
}

void NoteSummary(const PlayRun& run, World& world, const RunOutput& out, const RunTimes& times,
                 RunLog& log) {
    const int frames = run.frameCount;
    char summary[256];
    const double content = frames / FRAMES_PER_SECOND;
    std::snprintf(summary, sizeof summary,
                  "%d frames, %.2f s of content, rendered in %.2f s (%.2fx real time)", frames,
                  content, times.total, times.total > 0 ? content / times.total : 0.0);
    // Each part by the clock of the thread that does it: render, read-back
    // and hand-off on this one, encoding on the writer's. The parts overlap.
    char split[160] = "";
    const double perFrame = frames > 0 ? 1000.0 / frames : 0.0;
    if (out.readback)
        std::snprintf(split, sizeof split,
                      "; per frame: render %.1f ms, readback %.1f ms, hand-off %.1f ms, "
                      "encode %.1f ms",
                      times.render * perFrame, out.readback->readbackSeconds() * perFrame,
                      out.readback->handOffSeconds() * perFrame,
                      out.sink->encodeSeconds() * perFrame);
    log.Note(std::string(summary) +
             (run.output.empty() ? ", nothing written" : ", written to " + run.output) + ", " +
             std::to_string(world.log().ErrorCount()) + " errors logged" + split);
}

// The scene run on the device: loaded, stepped into the output, summed up.
int PlayScene(const PlayRun& run, const PlayOptions& o, CameraFeed& feed, render::GlDevice& device,
              ProgressBar& bar, RunLog& log) {
    SceneRun scene(run.where, o.seed, device, run.width, run.height, log,
                   ", camera " + feed.description());
    World& world = scene.world();
    RunPicture picture(scene, feed);
    scene.InstallFrameParts([&](World& w) { return picture.Refresh(w); });
    // A tracked run's targets are checked as the scene loads, as `check`
    // checks them; a replayed run needs no picture.
    std::optional<SceneTargetCheck> targetCheck;
    if (o.track) targetCheck.emplace(world, run.where.root, o.targets);
    scene.Load();
    if (run.session && o.track)
        picture.Track(*run.session, run.where, o.targets);
    else if (run.session)
        ar::SessionReplay::Attach(world, *run.session);

    const Registration statusLog = LogTargetStatusChanges(world);
    RunOutput out;
    if (!OpenOutput(run, !o.mute, device, log, out)) return EXIT_RUNTIME;
    // Made before the first frame, so that every frame mixes its own sound.
    AudioRunner::Of(world);
    const auto start = std::chrono::steady_clock::now();
    RunTimes times;
    int exitCode = StepFrames(run, scene, feed, out, bar, log, times);
    world.Quit();
    exitCode = FinishRun(run, o.mute, world, out, exitCode, log);
    times.total = Since(start);
    bar.Finish();
    NoteSummary(run, world, out, times, log);
    if (o.passTimes) NotePassTimes(device, run.frameCount, log);
    return scene.NoteFailedPrograms(exitCode);
}

}  // namespace

int RunPlay(const PlayOptions& o) {
    QuietLibraries();
    int code = EXIT_OK;
    const std::optional<PlayRun> run = DescribeRun(o, code);
    if (!run) return code;
    const std::unique_ptr<CameraFeed> feed = OpenFeed(*run, o.track);
    if (!feed) return EXIT_CONTENT;

    ProgressBar bar(run->frameCount);
    std::string error;
    RunLog log(bar, o.log, error);
    if (!error.empty()) {
        std::cerr << "vuruz play: " << error << "\n";
        return EXIT_RUNTIME;
    }
    const std::unique_ptr<render::GlDevice> device = OpenGlDevice(log);
    if (!device) return EXIT_RUNTIME;
    device->TimePasses(o.passTimes);
    return PlayScene(*run, o, *feed, *device, bar, log);
}

}  // namespace vuruz
