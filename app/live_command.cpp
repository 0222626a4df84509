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
#include "platform/ar/opencv/tracker_error.h"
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

}  // namespace

int RunLive(const LiveOptions& o) {
    QuietLibraries();

    // ----- the command line
    int width = 0, height = 0;
    if (std::string fault = SizeFault(o.size, "540x960", width, height); !fault.empty())
        return Usage(fault);
    double seconds = 0;
    if (std::string fault = SecondsFault(o.seconds, seconds); !fault.empty()) return Usage(fault);
    if (!o.video.empty() && !o.camera.empty())
        return Usage("--camera and --video exclude each other");
    if (o.loop && o.video.empty()) return Usage("--loop plays a --video again; a camera goes on");
    if (!o.record.empty() && !HasExtension(o.record, ".json"))
        return Usage("--record '" + o.record +
                     "': a session is a JSON file, name one ending in .json (its camera video "
                     "goes next to it, as .mp4)");
    double shotAt = 0;
    if (!o.screenshot.empty()) {
        if (o.screenshot.size() != 2 || !HasExtension(o.screenshot[0], ".png") ||
            !(o.screenshot[1] == "0" || ParseSeconds(o.screenshot[1], shotAt)))
            return Usage(
                "--screenshot takes a PNG file and the seconds into the run to take it at, such "
                "as --screenshot shot.png 2.5");
        if (!o.seconds.empty() && shotAt > seconds)
            return Usage("--screenshot at " + o.screenshot[1] + " s comes after the run's end (" +
                         o.seconds + " s)");
    }
    std::string error;
    int code = EXIT_OK;
    // Scenes load others by name while they run: the index is part of the content.
    const std::optional<ContentLocation> where = LocateScene("live", o.scene, o.root, code, true);
    if (!where) return code;

    // ----- the camera picture
    std::unique_ptr<LiveCamera> camera;
    if (!o.video.empty()) {
        std::error_code ec;
        if (!fs::is_regular_file(o.video, ec)) return Usage("no such video file '" + o.video + "'");
        camera = LiveCamera::OpenVideo(o.video, o.loop, error);
        if (!camera) {
            std::cerr << "vuruz live: " << error << "\n";
            return EXIT_CONTENT;
        }
    } else {
        capture::CameraCapture::Failure failure{};
        const std::string device = o.camera.empty() ? DEFAULT_CAMERA : o.camera;
        camera = LiveCamera::OpenDevice(device, error, failure);
        if (!camera) {
            // Missing, busy or not a camera: the command line names a camera
            // that cannot be used.
            std::cerr << "vuruz live: " << error
                      << (o.camera.empty() ? " (name one with --camera, or a video with --video)"
                                           : "")
                      << "\n";
            return EXIT_USAGE;
        }
    }
    // The tracker refuses frames too small to look in here, not frame by frame.
    if (std::string small = ar::PictureSizeFault(camera->picture().width, camera->picture().height);
        !small.empty()) {
        std::cerr << "vuruz live: camera " << (o.video.empty() ? "" : "video ")
                  << (o.video.empty() ? (o.camera.empty() ? DEFAULT_CAMERA : o.camera) : o.video)
                  << ": " << small << "\n";
        return EXIT_CONTENT;
    }
    // The run's beat: one frame per camera picture.
    const int rate = std::clamp(int(std::lround(camera->frameRate())), 1, 240);
    const int64_t lastFrame =
        o.seconds.empty() ? -1 : std::max<int64_t>(1, int64_t(std::ceil(seconds * rate - 1e-6)));
    // Each output is tried now, written under a temporary name, and moved onto
    // its own only when the whole run succeeds.
    std::string made;
    for (const std::string& output :
         {o.screenshot.empty() ? std::string() : o.screenshot[0], o.record}) {
        if (output.empty()) continue;
        if (!CanWrite(output, false, error, &made)) {
            std::cerr << "vuruz live: " << error << "\n";
            return EXIT_RUNTIME;
        }
        if (!made.empty()) std::cerr << "vuruz live: " << std::exchange(made, "") << "\n";
    }
    std::optional<PartialFile> screenshotFile;
    if (!o.screenshot.empty()) screenshotFile.emplace(o.screenshot[0]);

    ProgressBar bar(0);  // never drawn: a live run has no known end
    RunLog log(bar, o.log, error, "vuruz live");
    if (!error.empty()) {
        std::cerr << "vuruz live: " << error << "\n";
        return EXIT_RUNTIME;
    }

    // ----- the device, the window, the World and its renderer
    std::unique_ptr<render::GlDevice> device = OpenGlDevice(log);
    if (!device) return EXIT_RUNTIME;
    std::unique_ptr<window::Window> shown =
        window::Window::Open("vuruz live: " + where->sceneName, width, height, error);
    if (!shown) {
        log.Note(error);
        return EXIT_RUNTIME;
    }
    int exitCode = EXIT_OK;
    {
        SceneRun run(*where, 0, *device, width, height, log,
                     " in a window (" + shown->description() + "), " + camera->description() +
                         ", " + std::to_string(rate) + " frames a second");
        World& world = run.world();
        camera->Attach(run.frame());
        run.picture().Upload(run.frame());
        bool statusShown = true;
        double frameMs = 0, fps = 0;
        std::vector<std::string> targetNames;
        // The status is drawn with the frame too.
        run.Draw([&](World& w) {
            if (camera->TakeFresh()) run.picture().Upload(run.frame());
            if (statusShown) {
                const std::string text = StatusText(w, targetNames, frameMs, fps);
                const int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
                GUIStyle style;
                style.normal.textColor = {1, 1, 1, 1};
                style.normal.background = Color{0, 0, 0, 0.6f};
                // In the bottom-left corner: scenes put their titles at the top.
                const float boxHeight = float(lines * 17 + 6);
                GUI::Label(Rect(6, float(height) - boxHeight - 6, 200, boxHeight), text, style);
            }
            return float(run.frame().width()) / float(run.frame().height());
        });

        std::unique_ptr<SessionRecorder> recorder;
        if (!o.record.empty()) {
            recorder =
                SessionRecorder::Create(o.record, {width, height}, rate, camera->picture(), error);
            if (!recorder) {
                log.Note(error);
                return EXIT_RUNTIME;
            }
        }
        std::optional<TargetWatch> targetWatch;
        // The scene's targets are checked as it loads, as `check` checks them.
        const SceneTargetCheck targetCheck(world, where->root);
        try {
            run.Load();
            // The user's doings first, then what the camera sees, as a
            // recorded session plays them.
            auto input = std::make_unique<LiveInput>(recorder.get());
            LiveInput& inputRef = *input;
            run.ar().AddSource(std::move(input));
            ar::CameraIntrinsics intrinsics;
            if (Camera* main = Camera::main()) intrinsics.verticalFov = main->fieldOfView;
            std::vector<ar::TrackerTarget> targets = SceneTrackerTargets(world, where->root);
            for (const ar::TrackerTarget& t : targets) targetNames.push_back(t.name);
            AddCameraTracking(run.ar(), run.frame(),
                              std::make_unique<ar::ImageTracker>(std::move(targets), intrinsics),
                              nullptr, false);
            // The log tells what the tracker saw; the recording keeps every pose too.
            targetWatch.emplace(world, targetNames, [&](const ar::SessionEntry& e, bool changed) {
                if (changed) {
                    char line[160];
                    std::snprintf(line, sizeof line, "target %s %s at %.3f s", e.target.c_str(),
                                  std::string(ar::StatusName(e.status)).c_str(), e.time);
                    log.Note(line);
                }
                if (recorder) recorder->Add(e);
            });
            // Made before the first frame, so that every sound is logged.
            AudioRunner& audio = AudioRunner::Of(world);

            // ----- the run: one frame per picture of the camera's beat; a
            // run that falls behind skips pictures and steps the World over
            // the time they took, so its clock keeps to the beat.
            const auto start = Clock::now();
            auto wall = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
            int64_t done = 0;
            bool shot = o.screenshot.empty();
            std::string ended = "the window was closed";
            double frameMsSum = 0;
            auto lastShown = Clock::now();
            while (lastFrame < 0 || done < lastFrame) {
                // Frame k shows at (k - 1) / rate seconds into the run.
                const double due = double(done) / rate;
                if (wall() < due)
                    std::this_thread::sleep_until(start +
                                                  std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(due)));
                bool closed = false;
                for (const window::WindowEvent& e : shown->Poll()) {
                    if (e.kind == window::WindowEvent::Kind::Close)
                        closed = true;
                    else if (e.kind == window::WindowEvent::Kind::Key && e.key == STATUS_KEY)
                        statusShown = !statusShown;
                    else
                        inputRef.Queue(e);
                }
                if (closed) break;
                int64_t frame = std::max(done + 1, int64_t(std::floor(wall() * rate)) + 1);
                if (lastFrame >= 0) frame = std::min(frame, lastFrame);
                const double t = double(frame) / rate;
                if (!camera->Advance(t)) {
                    const std::string problem = camera->problem();
                    ended = problem.empty() ? "the video ended" : problem;
                    if (!problem.empty()) exitCode = EXIT_RUNTIME;
                    break;
                }
                const auto began = Clock::now();
                world.Step(double(frame - done) / rate);
                done = frame;
                if (recorder) recorder->AddPicture(frame, camera->picture());
                Image screenshot;
                const bool takeShot = !shot && t >= shotAt - 1e-6;
                shown->Present(run.renderer().screen()->ReadPixels(),
                               takeShot ? &screenshot : nullptr);
                if (takeShot) {
                    shot = true;
                    if (!WritePng(screenshotFile->path(), screenshot)) {
                        log.Note("cannot write '" + o.screenshot[0] + "'");
                        exitCode = EXIT_RUNTIME;
                    }
                }
                const auto now = Clock::now();
                frameMs = std::chrono::duration<double, std::milli>(now - began).count();
                frameMsSum += frameMs;
                const double interval = std::chrono::duration<double>(now - lastShown).count();
                lastShown = now;
                if (interval > 0) fps = fps == 0 ? 1 / interval : 0.9 * fps + 0.1 / interval;
            }
            if (lastFrame >= 0 && done >= lastFrame) ended = "--seconds " + o.seconds + " passed";
            world.Quit();
            NoteSounds(audio, log);
            if (!shot) {
                log.Note("no screenshot: the run ended before " + o.screenshot[1] + " s");
                exitCode = EXIT_RUNTIME;
            }
            char summary[256];
            std::snprintf(summary, sizeof summary,
                          "%s after %.2f s: %lld frames of the beat, %.1f ms a frame on average",
                          ended.c_str(), double(done) / rate, static_cast<long long>(done),
                          done > 0 ? frameMsSum / double(done) : 0.0);
            log.Note(std::string(summary) + ", " + std::to_string(world.log().ErrorCount()) +
                     " errors logged");
            if (recorder) {
                targetWatch.reset();
                if (!recorder->Finish(double(done) / rate, error)) {
                    log.Note(error);
                    exitCode = EXIT_RUNTIME;
                }
            }
        } catch (const ar::TrackerError& e) {
            std::cerr << e.what() << "\n";
            return EXIT_CONTENT;
        } catch (const content::ContentError& e) {
            PrintProblems(e.problems());
            return EXIT_CONTENT;
        }
        exitCode = run.NoteFailedPrograms(exitCode);
        // A run that failed leaves none of its files: each goes with its
        // temporary name.
        if (exitCode == EXIT_OK && screenshotFile && !screenshotFile->Keep(error)) {
            log.Note(error);
            exitCode = EXIT_RUNTIME;
        }
        if (exitCode == EXIT_OK && recorder) {
            if (recorder->Keep(error)) {
                log.Note("recorded to " + o.record + " and " + recorder->videoFile().string());
            } else {
                log.Note(error);
                exitCode = EXIT_RUNTIME;
            }
        } else if (recorder) {
            log.Note("nothing recorded: the run failed");
        }
    }
    return exitCode;
}

}  // namespace vuruz
