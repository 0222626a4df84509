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
#include "exit_codes.h"
#include "frame_readback.h"
#include "frame_sink.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/opencv_tracking_source.h"
#include "platform/ar/opencv/tracker_error.h"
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

}  // namespace

int RunPlay(const PlayOptions& o) {
    QuietLibraries();

    // ----- the command line
    int width = 0, height = 0;
    if (std::string fault = SizeFault(o.size, "720x1280", width, height); !fault.empty())
        return Usage(fault);
    double givenSeconds = 0;
    if (std::string fault = SecondsFault(o.seconds, givenSeconds); !fault.empty())
        return Usage(fault);
    if (!o.out.empty() && !o.frames.empty()) return Usage("--out and --frames exclude each other");
    if (!o.out.empty() && !HasExtension(o.out, ".mp4"))
        return Usage("--out '" + o.out +
                     "': the video is written as MP4, name a file ending in .mp4 (or write "
                     "pictures with --frames DIR)");
    const char* preset = PresetOf(o.quality);
    if (!preset) return Usage("--quality '" + o.quality + "' is not fast, balanced or best");
    float backdrop[4] = {0, 0, 0, 1};
    if (!content::FieldReader::ParseHexColour(o.backdrop, backdrop))
        return Usage("--backdrop '" + o.backdrop + "' is not a colour \"#RRGGBB\"");
    std::string error;
    int code = EXIT_OK;
    // Scenes load others by name while they run: the index is part of the content.
    const std::optional<ContentLocation> where = LocateScene("play", o.scene, o.root, code, true);
    if (!where) return code;

    // ----- content that is read before anything runs: the session
    std::optional<ar::Session> session;
    if (!o.session.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.session, ec))
            return Usage("no such session file '" + o.session + "'");
        try {
            session = ar::LoadSession(o.session);
        } catch (const ar::SessionError& e) {
            std::cerr << e.what() << "\n";
            return EXIT_CONTENT;
        }
    }
    // Taps were recorded on the session's screen: put them where the same
    // point lies on the picture of --size.
    if (session && session->screen &&
        (session->screen->x != width || session->screen->y != height)) {
        const glm::vec2 scale(float(width) / float(session->screen->x),
                              float(height) / float(session->screen->y));
        for (ar::SessionEntry& e : session->entries)
            if (e.kind == ar::SessionEntryKind::Tap && e.position) *e.position *= scale;
    }
    if (o.track && (!session || session->camera.empty()))
        return Usage("--track needs a --session whose camera video the tracker can watch");
    std::unique_ptr<CameraFeed> feed;
    if (session && !session->camera.empty()) {
        feed = CameraFeed::Open(session->cameraPath, error);
        // The tracker refuses frames too small to look in here, not frame by frame.
        if (feed && o.track)
            if (std::string small = ar::PictureSizeFault(feed->width(), feed->height());
                !small.empty()) {
                error = std::string("camera ") + (feed->luma() ? "video " : "picture ") +
                        session->cameraPath + ": " + small;
                feed.reset();
            }
        if (!feed) {
            std::cerr << session->file << ": " << error << "\n";
            return EXIT_CONTENT;
        }
    } else {
        feed = CameraFeed::Solid(Color{backdrop[0], backdrop[1], backdrop[2], 1}, width / 8,
                                 height / 8);
    }
    const double seconds = !o.seconds.empty() ? givenSeconds : session ? session->EndTime() : 5.0;
    // A given length runs at least one frame.
    const int frameCount =
        std::max(o.seconds.empty() ? 0 : 1, int(std::ceil(seconds * FRAMES_PER_SECOND - 1e-6)));

    ProgressBar bar(frameCount);
    RunLog log(bar, o.log, error);
    if (!error.empty()) {
        std::cerr << "vuruz play: " << error << "\n";
        return EXIT_RUNTIME;
    }

    // ----- the device, the World and its renderer
    std::unique_ptr<render::GlDevice> device = OpenGlDevice(log);
    if (!device) return EXIT_RUNTIME;
    device->TimePasses(o.passTimes);
    int exitCode = EXIT_OK;
    {
        SceneRun run(*where, o.seed, *device, width, height, log,
                     ", camera " + feed->description());
        World& world = run.world();
        feed->Advance(0.0);
        feed->UploadTo(run.picture());
        const float pictureAspect = float(feed->width()) / float(feed->height());
        // The tracker takes the picture first (Events phase): what it took new
        // is still to be uploaded when the frame is drawn.
        bool takenFresh = false;
        ar::OpenCvTrackingSource* tracking = nullptr;
        run.Draw([&](World& w) {
            const double now = w.time().realtimeSinceStartup;
            const bool fresh = feed->Advance(now);
            if (fresh || std::exchange(takenFresh, false)) feed->UploadTo(run.picture());
            // This frame's picture is up: the next frame's tracking runs on the
            // tracker's thread while this one renders (the loop steps by FRAME).
            if (tracking) tracking->Begin(now + FRAME, run.ar().deviceTrackerRunning());
            return pictureAspect;
        });
        // A tracked run's targets are checked as the scene loads, as `check`
        // checks them; a replayed run needs no picture.
        std::optional<SceneTargetCheck> targetCheck;
        if (o.track) targetCheck.emplace(world, where->root, o.targets);
        try {
            run.Load();
            if (session && o.track) {
                // Taps, keys and the rest still come from the session; what
                // the camera sees comes from the tracker.
                ar::Session rest = *session;
                std::erase_if(rest.entries, [](const ar::SessionEntry& e) {
                    return e.kind == ar::SessionEntryKind::Target;
                });
                ar::SessionReplay::Attach(world, std::move(rest));
                auto tracker = std::make_unique<ar::ImageTracker>(
                    SceneTrackerTargets(world, where->root), TrackerCamera(session->intrinsics),
                    ar::CompiledTargets{o.targets, false});
                tracking = static_cast<ar::OpenCvTrackingSource*>(
                    run.ar().AddSource(std::make_unique<ar::OpenCvTrackingSource>(
                        std::move(tracker),
                        [&](double t) {
                            takenFresh = feed->Advance(t) || takenFresh;
                            return &feed->TrackingPicture();
                        },
                        true)));
            } else if (session) {
                ar::SessionReplay::Attach(world, *session);
            }
        } catch (const ar::TrackerError& e) {
            bar.Finish();
            std::cerr << e.what() << "\n";
            return EXIT_CONTENT;
        } catch (const content::ContentError& e) {
            bar.Finish();
            PrintProblems(e.problems());
            return EXIT_CONTENT;
        } catch (const ar::SessionError& e) {
            bar.Finish();
            std::cerr << e.what() << "\n";
            return EXIT_CONTENT;
        }

        const Registration statusLog = LogTargetStatusChanges(world);
        std::unique_ptr<FrameSink> sink;
        const std::string target = !o.out.empty() ? o.out : o.frames;
        std::string made;
        if (!target.empty() && CanWrite(target, o.out.empty(), error, &made)) {
            if (!made.empty()) log.Note(made);
            if (!o.out.empty())
                sink = FrameSink::Mp4(target, width, height, int(FRAMES_PER_SECOND), !o.mute,
                                      preset, EncoderPlanes::Fits(width, height), error);
            else
                sink = FrameSink::Pngs(target, error);
        }
        if (!target.empty() && !sink) {
            log.Note(error);
            return EXIT_RUNTIME;
        }

        // Made before the first frame, so that every frame mixes its own sound.
        AudioRunner& audio = AudioRunner::Of(world);
        std::optional<EncoderPlanes> planes;
        if (sink && sink->takesPlanes()) planes.emplace(width, height);
        std::optional<FrameReadback> readback;
        if (sink) readback.emplace(*device, *sink, planes ? &*planes : nullptr);
        const auto start = std::chrono::steady_clock::now();
        double renderSeconds = 0;
        for (int frame = 1; frame <= frameCount; ++frame) {
            const auto stepped = std::chrono::steady_clock::now();
            world.Step(FRAME);
            renderSeconds += Since(stepped);
            if (std::string problem = feed->TakeProblem(); !problem.empty())
                log.Note("the camera video ends early: " + problem);
            if (readback && !readback->Add(run.renderer().screen(), audio.mixer().block(), error)) {
                log.Note(error);
                exitCode = EXIT_RUNTIME;
                break;
            }
            bar.Update(frame);
        }
        if (readback && exitCode == EXIT_OK && !readback->Flush(error)) {
            log.Note(error);
            exitCode = EXIT_RUNTIME;
        }
        world.Quit();
        // When each sound started: the sound track has it at that time (under
        // the picture of the frame after the one that played it). A run that
        // played nothing has no sound track.
        NoteSounds(audio, log);
        if (sink && !o.mute && !o.out.empty() && audio.log().empty())
            log.Note("no sound played: the video has no sound track");
        if (sink && !sink->Close(error) && exitCode == EXIT_OK) {
            log.Note(error);
            exitCode = EXIT_RUNTIME;
        }
        const double took = Since(start);
        bar.Finish();
        char summary[256];
        const double content = frameCount / FRAMES_PER_SECOND;
        std::snprintf(summary, sizeof summary,
                      "%d frames, %.2f s of content, rendered in %.2f s (%.2fx real time)",
                      frameCount, content, took, took > 0 ? content / took : 0.0);
        // Each part by the clock of the thread that does it: render, read-back
        // and hand-off on this one, encoding on the writer's. The parts overlap.
        char split[160] = "";
        const double perFrame = frameCount > 0 ? 1000.0 / frameCount : 0.0;
        if (readback)
            std::snprintf(split, sizeof split,
                          "; per frame: render %.1f ms, readback %.1f ms, hand-off %.1f ms, "
                          "encode %.1f ms",
                          renderSeconds * perFrame, readback->readbackSeconds() * perFrame,
                          readback->handOffSeconds() * perFrame, sink->encodeSeconds() * perFrame);
        log.Note(std::string(summary) +
                 (target.empty() ? ", nothing written" : ", written to " + target) + ", " +
                 std::to_string(world.log().ErrorCount()) + " errors logged" + split);
        if (o.passTimes) NotePassTimes(*device, frameCount, log);
        exitCode = run.NoteFailedPrograms(exitCode);
    }
    return exitCode;
}

}  // namespace vuruz
