#include "live_command.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <thread>
#include <utility>

#include "camera_tracking.h"
#include "exit_codes.h"
#include "live_camera.h"
#include "live_input.h"
#include "partial_file.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/opencv_tracking_source.h"
#include "platform/media/audio_runner.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"
#include "platform/ui/gui.h"
#include "platform/window/window.h"
#include "play_command.h"
#include "progress_bar.h"
#include "run_log.h"
#include "run_support.h"
#include "scene_run.h"
#include "scene_targets.h"
#include "session_recorder.h"
#include "target_watch.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

int Usage(const std::string& message) {
    std::cerr << "vuruz live: " << message << "\n";
    return EXIT_USAGE;
}

bool WritePng(const fs::path& file, const Image& picture) {
    cv::Mat rgba(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.rgba.data()));
    cv::Mat bgra;
    cv::cvtColor(rgba, bgra, cv::COLOR_RGBA2BGRA);
    return cv::imwrite(file.string(), bgra);
}

// "frame 14.2 ms, 30 fps" and each target that is in view with its status.
std::string StatusText(World& world, const std::vector<std::string>& names, double frameMs,
                       double fps) {
    char line[96];
    std::snprintf(line, sizeof line, "frame %.1f ms, %.0f fps", frameMs, fps);
    std::string text = line;
    int inView = 0;
    ar::ArSession& session = ar::ArSession::Of(world);
    for (const std::string& name : names) {
        const std::vector<ar::ImageTarget*> found = session.FindTargets(name);
        if (found.empty() || found.front()->status() == ar::TrackingStatus::NoPose) continue;
        text += "\n" + name + ": " + std::string(ar::StatusName(found.front()->status()));
        ++inView;
    }
    if (inView == 0) text += "\nno target in view";
    return text;
}

// A live run as the command line describes it, checked before anything opens.
struct LiveRun {
    ContentLocation where;
    int width = 0, height = 0;
    double seconds = 0;  // with --seconds
    double shotAt = 0;   // with --screenshot
};

// What is wrong with the options that need no file, for the usage message;
// "" when they are good. Fills what they say in `run`. (--camera, --video and
// --loop are the command line's own rules.)
std::string OptionFault(const LiveOptions& o, LiveRun& run) {
    if (std::string fault = SizeFault(o.size, "540x960", run.width, run.height); !fault.empty())
        return fault;
    if (std::string fault = SecondsFault(o.seconds, run.seconds); !fault.empty()) return fault;
    if (!o.record.empty() && !HasExtension(o.record, ".json"))
        return "--record '" + o.record +
               "': a session is a JSON file, name one ending in .json (its camera video goes "
               "next to it, as .mp4)";
    if (o.screenshot.empty()) return "";
    if (o.screenshot.size() != 2 || !HasExtension(o.screenshot[0], ".png") ||
        !(o.screenshot[1] == "0" || ParseSeconds(o.screenshot[1], run.shotAt)))
        return "--screenshot takes a PNG file and the seconds into the run to take it at, such "
               "as --screenshot shot.png 2.5";
    if (!o.seconds.empty() && run.shotAt > run.seconds)
        return "--screenshot at " + o.screenshot[1] + " s comes after the run's end (" + o.seconds +
               " s)";
    return "";
}

// The run the options describe, or the exit code of why not (printed).
std::optional<LiveRun> DescribeRun(const LiveOptions& o, int& code) {
    LiveRun run;
    if (std::string fault = OptionFault(o, run); !fault.empty())
        return code = Usage(fault), std::nullopt;
    // Scenes load others by name while they run: the index is part of the content.
    std::optional<ContentLocation> where = LocateScene("live", o.scene, o.root, code, true);
    if (!where) return std::nullopt;
    run.where = std::move(*where);
    return run;
}

// The camera or the video, its pictures large enough for the tracker; nullptr
// once why not is printed (with `code`).
std::unique_ptr<LiveCamera> OpenCamera(const LiveOptions& o, int& code) {
    std::unique_ptr<LiveCamera> camera;
    std::string error;
    const std::string device = o.camera.empty() ? DEFAULT_CAMERA : o.camera;
    if (!o.video.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.video, ec))
            return code = Usage("no such video file '" + o.video + "'"), nullptr;
        camera = LiveCamera::OpenVideo(o.video, o.loop, error);
        if (!camera) {
            std::cerr << "vuruz live: " << error << "\n";
            return code = EXIT_CONTENT, nullptr;
        }
    } else {
        capture::CameraCapture::Failure failure{};
        camera = LiveCamera::OpenDevice(device, error, failure);
        if (!camera) {
            // Missing, busy or not a camera: the command line names a camera
            // that cannot be used.
            std::cerr << "vuruz live: " << error
                      << (o.camera.empty() ? " (name one with --camera, or a video with --video)"
                                           : "")
                      << "\n";
            return code = EXIT_USAGE, nullptr;
        }
    }
    // The tracker refuses frames too small to look in here, not frame by frame.
    if (std::string small = ar::PictureSizeFault(camera->width(), camera->height());
        !small.empty()) {
        std::cerr << "vuruz live: camera " << (o.video.empty() ? "" : "video ")
                  << (o.video.empty() ? device : o.video) << ": " << small << "\n";
        return code = EXIT_CONTENT, nullptr;
    }
    return camera;
}

// The status in the window's corner: the frame time and the targets in view.
struct StatusBox {
    bool shown = true;
    double frameMs = 0, fps = 0;
    std::vector<std::string> targetNames;

    // The frames' clock starts with the loop.
    void StartClock() { _lastShown = Clock::now(); }
    // A frame shown: it took from `began` to `now`; the rate is smoothed
    // over the frames shown.
    void Measure(Clock::time_point began, Clock::time_point now) {
        frameMs = std::chrono::duration<double, std::milli>(now - began).count();
        const double interval = std::chrono::duration<double>(now - _lastShown).count();
        _lastShown = now;
        if (interval > 0) fps = fps == 0 ? 1 / interval : 0.9 * fps + 0.1 / interval;
    }

    void Draw(World& world, int windowHeight) const {
        if (!shown) return;
        const std::string text = StatusText(world, targetNames, frameMs, fps);
        const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
        GUIStyle style;
        style.normal.textColor = {1, 1, 1, 1};
        style.normal.background = Color{0, 0, 0, 0.6f};
        // In the bottom-left corner: scenes put their titles at the top.
        const float boxHeight = float(lines * 17 + 6);
        GUI::Label(Rect(6, float(windowHeight) - boxHeight - 6, 200, boxHeight), text, style);
    }

  private:
    Clock::time_point _lastShown = Clock::now();
};

// The camera's picture behind the content, and the status drawn with each frame.
void ShowCamera(SceneRun& scene, LiveCamera& camera, StatusBox& status, int windowHeight) {
    camera.Attach(scene.frame());
    scene.picture().Upload(scene.frame());
    scene.InstallFrameParts([&scene, &camera, &status, windowHeight](World& w) {
        if (camera.TakeFresh()) scene.picture().Upload(scene.frame());
        status.Draw(w, windowHeight);
        return float(scene.frame().width()) / float(scene.frame().height());
    });
}

// The scene's sources of the AR session: the user's doings first, then what
// the camera sees, as a recorded session plays them. Returns the input.
LiveInput& AddSources(SceneRun& scene, const LiveRun& run, SessionRecorder* recorder,
                      StatusBox& status) {
    auto input = std::make_unique<LiveInput>(recorder);
    LiveInput& inputRef = *input;
    scene.ar().AddSource(std::move(input));
    ar::CameraIntrinsics intrinsics;
    if (Camera* main = Camera::main()) intrinsics.verticalFov = main->fieldOfView;
    std::vector<ar::TrackerTarget> targets = SceneTrackerTargets(scene.world(), run.where.root);
    for (const ar::TrackerTarget& t : targets) status.targetNames.push_back(t.name);
    AddCameraTracking(scene.ar(), scene.frame(),
                      std::make_unique<ar::ImageTracker>(std::move(targets), intrinsics), nullptr,
                      false);
    return inputRef;
}

// How the loop ended, and what it did.
struct LoopEnd {
    std::string ended = "the window was closed";
    int64_t done = 0;  // frames of the beat stepped
    double frameMsSum = 0;
    bool shot = false;  // the screenshot taken (or none asked for)
    int exitCode = EXIT_OK;
};

// The window's events since the last frame: false when it was closed.
bool TakeEvents(window::Window& shown, LiveInput& input, StatusBox& status) {
    bool open = true;
    for (const window::WindowEvent& e : shown.Poll()) {
        if (e.kind == window::WindowEvent::Kind::Close)
            open = false;
        else if (e.kind == window::WindowEvent::Kind::Key && e.key == STATUS_KEY)
            status.shown = !status.shown;
        else
            input.Queue(e);
    }
    return open;
}

// The things a frame of the loop works with.
struct LiveParts {
    SceneRun& scene;
    LiveCamera& camera;
    window::Window& shown;
    LiveInput& input;
    StatusBox& status;
    SessionRecorder* recorder;
    PartialFile* screenshot;
};

// Shows the frame stepped at `t` in the window, and takes the screenshot
// when it is due.
void ShowFrame(const LiveOptions& o, const LiveRun& run, LiveParts& parts, double t, LoopEnd& end,
               RunLog& log) {
    Image screenshot;
    const bool takeShot = !end.shot && t >= run.shotAt - 1e-6;
    parts.shown.Present(parts.scene.renderer().screen()->ReadPixels(),
                        takeShot ? &screenshot : nullptr);
    if (!takeShot) return;
    end.shot = true;
    if (!WritePng(parts.screenshot->path(), screenshot)) {
        log.Note("cannot write '" + o.screenshot[0] + "'");
        end.exitCode = EXIT_RUNTIME;
    }
}

// The run: one frame per picture of the camera's beat; a run that falls
// behind skips pictures and steps the World over the time they took, so its
// clock keeps to the beat.
LoopEnd StepToTheBeat(const LiveOptions& o, const LiveRun& run, LiveParts& parts, int rate,
                      RunLog& log) {
    // With --seconds, the last frame of the beat; else the run goes on.
    const int64_t lastFrame =
        o.seconds.empty() ? -1
                          : std::max<int64_t>(1, int64_t(std::ceil(run.seconds * rate - 1e-6)));
    LoopEnd end;
    end.shot = o.screenshot.empty();
    const auto start = Clock::now();
    auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    parts.status.StartClock();
    while (lastFrame < 0 || end.done < lastFrame) {
        // Frame k shows at (k - 1) / rate seconds into the run.
        const double due = double(end.done) / rate;
        if (wall() < due)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(due)));
        if (!TakeEvents(parts.shown, parts.input, parts.status)) break;
        int64_t frame = std::max(end.done + 1, int64_t(std::floor(wall() * rate)) + 1);
        if (lastFrame >= 0) frame = std::min(frame, lastFrame);
        const double t = double(frame) / rate;
        if (!parts.camera.Advance(t)) {
            const std::string problem = parts.camera.problem();
            end.ended = problem.empty() ? "the video ended" : problem;
            if (!problem.empty()) end.exitCode = EXIT_RUNTIME;
            break;
        }
        const auto began = Clock::now();
        parts.scene.world().Step(double(frame - end.done) / rate);
        end.done = frame;
        if (parts.recorder) parts.recorder->AddPicture(frame, parts.scene.frame());
        ShowFrame(o, run, parts, t, end, log);
        parts.status.Measure(began, Clock::now());
        end.frameMsSum += parts.status.frameMs;
    }
    if (lastFrame >= 0 && end.done >= lastFrame) end.ended = "--seconds " + o.seconds + " passed";
    return end;
}

// The log tells what the tracker saw; the recording keeps every pose too.
void WatchTargets(std::optional<TargetWatch>& watch, World& world,
                  const std::vector<std::string>& names, SessionRecorder* recorder, RunLog& log) {
    watch.emplace(world, names, [recorder, &log](const ar::SessionEntry& e, bool changed) {
        if (changed) {
            char line[160];
            std::snprintf(line, sizeof line, "target %s %s at %.3f s", e.target.c_str(),
                          std::string(ar::StatusName(e.status)).c_str(), e.time);
            log.Note(line);
        }
        if (recorder) recorder->Add(e);
    });
}

// After the loop: the sounds, the screenshot that did not come, the summary.
void EndLoop(const LiveOptions& o, World& world, LoopEnd& end, int rate, RunLog& log) {
    NoteSounds(AudioRunner::Of(world), log);
    if (!end.shot) {
        log.Note("no screenshot: the run ended before " + o.screenshot[1] + " s");
        end.exitCode = EXIT_RUNTIME;
    }
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%s after %.2f s: %lld frames of the beat, %.1f ms a frame on average",
                  end.ended.c_str(), double(end.done) / rate, static_cast<long long>(end.done),
                  end.done > 0 ? end.frameMsSum / double(end.done) : 0.0);
    log.Note(std::string(summary) + ", " + std::to_string(world.log().ErrorCount()) +
             " errors logged");
}

void FinishRecording(SessionRecorder& recorder, LoopEnd& end, int rate, RunLog& log) {
    try {
        recorder.Finish(double(end.done) / rate);
    } catch (const OutputError& e) {
        log.Note(e.what());
        end.exitCode = EXIT_RUNTIME;
    }
}

// A run that failed leaves none of its files: each goes with its temporary
// name. The exit code.
int KeepOutputs(const LiveOptions& o, PartialFile* screenshot, SessionRecorder* recorder,
                int exitCode, RunLog& log) {
    // Each output kept, or why not noted: false.
    auto keep = [&log](auto&& output) {
        try {
            output();
            return true;
        } catch (const OutputError& e) {
            log.Note(e.what());
            return false;
        }
    };
    if (exitCode == EXIT_OK && screenshot && !keep([&] { screenshot->Keep(); }))
        exitCode = EXIT_RUNTIME;
    if (exitCode == EXIT_OK && recorder) {
        if (keep([&] { recorder->Keep(); }))
            log.Note("recorded to " + o.record + " and " + recorder->videoFile().string());
        else
            exitCode = EXIT_RUNTIME;
    } else if (recorder) {
        log.Note("nothing recorded: the run failed");
    }
    return exitCode;
}

// The scene run in the window: loaded, stepped to the camera's beat, summed up.
int RunInWindow(const LiveOptions& o, const LiveRun& run, LiveCamera& camera,
                render::GlDevice& device, window::Window& shown, PartialFile* screenshot,
                RunLog& log) {
    // The run's beat: one frame per camera picture.
    const int rate = std::clamp(int(std::lround(camera.frameRate())), 1, 240);
    SceneRun scene(run.where, 0, device, run.width, run.height, log,
                   " in a window (" + shown.description() + "), " + camera.description() + ", " +
                       std::to_string(rate) + " frames a second");
    World& world = scene.world();
    StatusBox status;
    ShowCamera(scene, camera, status, run.height);
    std::unique_ptr<SessionRecorder> recorder;
    try {
        if (!o.record.empty())
            recorder =
                SessionRecorder::Create(o.record, {run.width, run.height}, rate, scene.frame());
    } catch (const OutputError& e) {
        return log.Note(e.what()), EXIT_RUNTIME;
    }
    // The scene's targets are checked as it loads, as `check` checks them.
    const SceneTargetCheck targetCheck(world, run.where.root);
    scene.Load();
    LiveInput& input = AddSources(scene, run, recorder.get(), status);
    std::optional<TargetWatch> targetWatch;
    WatchTargets(targetWatch, world, status.targetNames, recorder.get(), log);
    // Made before the first frame, so that every sound is logged.
    AudioRunner::Of(world);

    LiveParts parts{scene, camera, shown, input, status, recorder.get(), screenshot};
    LoopEnd end = StepToTheBeat(o, run, parts, rate, log);
    world.Quit();
    EndLoop(o, world, end, rate, log);
    if (recorder) {
        // Its last entries are in: the files can be written.
        targetWatch.reset();
        FinishRecording(*recorder, end, rate, log);
    }
    const int exitCode = scene.NoteFailedPrograms(end.exitCode);
    return KeepOutputs(o, screenshot, recorder.get(), exitCode, log);
}

}  // namespace

int RunLive(const LiveOptions& o) {
    QuietLibraries();
    int code = EXIT_OK;
    const std::optional<LiveRun> run = DescribeRun(o, code);
    if (!run) return code;
    const std::unique_ptr<LiveCamera> camera = OpenCamera(o, code);
    if (!camera) return code;
    // Each output is tried now; it is written under a temporary name and
    // moved onto its own only when the whole run succeeds.
    TryOutputFiles("live", {o.screenshot.empty() ? std::string() : o.screenshot[0], o.record});
    std::optional<PartialFile> screenshot;
    if (!o.screenshot.empty()) screenshot.emplace(o.screenshot[0]);

    ProgressBar bar(0);  // never drawn: a live run has no known end
    std::string error;
    RunLog log(bar, o.log, error, "vuruz live");
    if (!error.empty()) {
        std::cerr << "vuruz live: " << error << "\n";
        return EXIT_RUNTIME;
    }
    // The device, the window, the World and its renderer.
    const std::unique_ptr<render::GlDevice> device = OpenGlDevice(log);
    if (!device) return EXIT_RUNTIME;
    const std::unique_ptr<window::Window> shown =
        window::Window::Open("vuruz live: " + run->where.sceneName, run->width, run->height, error);
    if (!shown) return log.Note(error), EXIT_RUNTIME;
    return RunInWindow(o, *run, *camera, *device, *shown, screenshot ? &*screenshot : nullptr, log);
}

}  // namespace vuruz
