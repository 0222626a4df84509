#include "play_command.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <opencv2/core/utils/logger.hpp>
#include <optional>
#include <utility>

#include "background_plane.h"
#include "camera_feed.h"
#include "content_location.h"
#include "exit_codes.h"
#include "frame_readback.h"
#include "frame_sink.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/opencv_tracking_source.h"
#include "platform/ar/opencv/tracker_error.h"
#include "platform/ar/replay/session_file.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/content/content_loader.h"
#include "platform/content/field_reader.h"
#include "platform/core/world.h"
#include "platform/media/audio_runner.h"
#include "platform/media/particle_drawer.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "platform/services/standard_services.h"
#include "platform/ui/ui_renderer.h"
#include "progress_bar.h"
#include "run_log.h"
#include "scene_targets.h"
#include "shader_compile.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Digits only: no sign, no space, no second "x".
bool ParseSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](const char* first, const char* last, int& out) {
        const auto r = std::from_chars(first, last, out);
        return first != last && std::isdigit(static_cast<unsigned char>(*first)) &&
               r.ec == std::errc() && r.ptr == last;
    };
    const char* begin = text.data();
    if (!number(begin, begin + x, w) || !number(begin + x + 1, begin + text.size(), h))
        return false;
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192 && w % 2 == 0 && h % 2 == 0;
}

// A finite number of seconds in (0, MAX_SECONDS].
bool ParseSeconds(const std::string& text, double& seconds) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto r = std::from_chars(begin, end, seconds);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(seconds) && seconds > 0 &&
           seconds <= MAX_SECONDS;
}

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

bool EndsWithMp4(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".mp4";
}

int Usage(const std::string& message) {
    std::cerr << "vuruz play: " << message << "\n";
    return EXIT_USAGE;
}

// Whether the run's output can be written, tried before a writer opens it, so
// that the reason is the system's, in our words: "cannot write 'X': reason".
bool CanWrite(const fs::path& target, bool folder, std::string& error) {
    std::error_code ec, query;
    const fs::path dir = folder ? target : target.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    if (!ec && !dir.empty() && !fs::is_directory(dir, query))
        ec = std::make_error_code(std::errc::not_a_directory);
    if (!ec && folder && ::access(dir.c_str(), W_OK) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (!ec && !folder) {
        if (fs::is_directory(target, query)) {
            ec = std::make_error_code(std::errc::is_a_directory);
        } else if (std::FILE* f = std::fopen(target.c_str(), "ab")) {
            std::fclose(f);
        } else {
            ec = std::error_code(errno, std::generic_category());
        }
    }
    if (!ec) return true;
    error = "cannot write '" + target.string() + "': " + ec.message();
    return false;
}

// The video and picture libraries print their own complaints on stderr; the
// player says what went wrong itself, once. OpenCV's FFmpeg back end takes its
// level from the environment (a level the user set wins, for debugging).
void QuietLibraries() {
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    ::setenv("OPENCV_FFMPEG_LOGLEVEL", "-8", 0);  // AV_LOG_QUIET
}

void PrintProblems(const std::vector<content::Problem>& problems) {
    for (const content::Problem& p : problems) std::cerr << p.ToString() << "\n";
}

}  // namespace

int RunPlay(const PlayOptions& o) {
    QuietLibraries();

    // ----- the command line
    int width = 0, height = 0;
    if (!ParseSize(o.size, width, height))
        return Usage("--size '" + o.size +
                     "' is not WIDTHxHEIGHT in even pixels from 16 to 8192, such as 720x1280");
    double givenSeconds = 0;
    if (!o.seconds.empty() && !ParseSeconds(o.seconds, givenSeconds))
        return Usage("--seconds '" + o.seconds +
                     "' is not a number of seconds more than 0 and at most " +
                     std::to_string(int(MAX_SECONDS)) + " (24 hours)");
    if (!o.out.empty() && !o.frames.empty()) return Usage("--out and --frames exclude each other");
    if (!o.out.empty() && !EndsWithMp4(o.out))
        return Usage("--out '" + o.out +
                     "': the video is written as MP4, name a file ending in .mp4 (or write "
                     "pictures with --frames DIR)");
    const char* preset = PresetOf(o.quality);
    if (!preset) return Usage("--quality '" + o.quality + "' is not fast, balanced or best");
    float backdrop[4] = {0, 0, 0, 1};
    if (!content::FieldReader::ParseHexColour(o.backdrop, backdrop))
        return Usage("--backdrop '" + o.backdrop + "' is not a colour \"#RRGGBB\"");
    std::string error;
    std::optional<ContentLocation> where;
    try {
        where = Locate(o.scene, o.root, error);
        // Scenes load others by name while they run: the index is part of the content.
        if (where) CheckIndexOf(where->root);
    } catch (const content::ContentError& e) {
        PrintProblems(e.problems());
        return EXIT_CONTENT;
    }
    if (!where) return Usage(error);
    if (where->scene.empty())
        return Usage("the scenes index of '" + where->root.string() + "' names no start scene");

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
    std::unique_ptr<render::GlDevice> device = render::GlDevice::TryCreate(&error);
    if (!device) {
        log.Note("no GL device: " + error);
        return EXIT_RUNTIME;
    }
    int exitCode = EXIT_OK;
    {
        World world(WorldOptions{o.seed, where->sceneName});
        world.log().sink = [&](const LogLine& line) { log.World(line); };
        InstallStandardServices(world);
        const Registration deviceLoan = world.context().lend<render::Device>(*device);
        log.Note("scene " + (where->root / where->scene).generic_string() + " on " +
                 device->Describe() + ", " + std::to_string(width) + "x" + std::to_string(height) +
                 ", camera " + feed->description());

        bool changed = false;
        const Image& first = feed->At(0.0, changed);
        Texture* picture = Texture::Create(first, "CameraPicture");
        const float pictureAspect = float(first.width) / float(first.height);
        // Before the frame renderer's own hook: the picture and the plane are
        // ready when the frame is drawn.
        // The tracker takes the picture first (Events phase): what it took new
        // is still to be uploaded when the frame is drawn.
        bool takenFresh = false;
        const Registration pictureHook = world.AddFrameHook(FramePhase::Render, [&](World& w) {
            bool fresh = false;
            const Image& image = feed->At(w.time().realtimeSinceStartup, fresh);
            if (fresh || std::exchange(takenFresh, false)) picture->Upload(image);
            ar::ArSession* ar = ar::ArSession::Find(w);
            Node* plane = ar ? ar->backgroundPlane() : nullptr;
            if (Camera* camera = Camera::main(); plane && camera)
                PlaceBackgroundPlane(*plane, *camera, float(width) / float(height), pictureAspect);
        });
        FrameRenderer renderer(world, *device, width, height);
        UIRenderer::Install(renderer);
        ParticleDrawer::Install(renderer);
        ar::ArSession& ar = ar::ArSession::Install(world);
        ar.onBackgroundPlaneReady = [picture](Node& plane) {
            PrepareBackgroundPlane(plane, picture);
        };

        content::ContentLoader loader(world, where->root);
        loader.InstallSceneLoader();
        try {
            loader.LoadScene(where->scene);
            std::vector<content::Problem> shaders;
            CompileContentShaders(loader.assets(), *device, shaders);
            if (!shaders.empty()) throw content::ContentError(content::SortProblems(shaders));
            if (session && o.track) {
                // Taps, keys and the rest still come from the session; what
                // the camera sees comes from the tracker.
                ar::Session rest = *session;
                std::erase_if(rest.entries, [](const ar::SessionEntry& e) {
                    return e.kind == ar::SessionEntryKind::Target;
                });
                ar::SessionReplay::Attach(world, std::move(rest));
                ar::CameraIntrinsics intrinsics;
                if (session->intrinsics)
                    intrinsics = *session->intrinsics;
                else if (Camera* main = Camera::main())
                    intrinsics.verticalFov = main->fieldOfView;
                auto tracker = std::make_unique<ar::ImageTracker>(
                    SceneTrackerTargets(world, where->root), intrinsics);
                ar.AddSource(
                    std::make_unique<ar::OpenCvTrackingSource>(std::move(tracker), [&](double t) {
                        bool fresh = false;
                        const Image* image = &feed->At(t, fresh);
                        takenFresh = takenFresh || fresh;
                        return image;
                    }));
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

        std::unique_ptr<FrameSink> sink;
        const std::string target = !o.out.empty() ? o.out : o.frames;
        if (!target.empty() && CanWrite(target, o.out.empty(), error)) {
            if (!o.out.empty())
                sink = FrameSink::Mp4(target, width, height, int(FRAMES_PER_SECOND), !o.mute,
                                      preset, error);
            else
                sink = FrameSink::Pngs(target, error);
        }
        if (!target.empty() && !sink) {
            log.Note(error);
            return EXIT_RUNTIME;
        }

        // Made before the first frame, so that every frame mixes its own sound.
        AudioRunner& audio = AudioRunner::Of(world);
        std::optional<FrameReadback> readback;
        if (sink) readback.emplace(*device, *sink);
        const auto start = std::chrono::steady_clock::now();
        double renderSeconds = 0;
        for (int frame = 1; frame <= frameCount; ++frame) {
            const auto stepped = std::chrono::steady_clock::now();
            world.Step(1.0 / FRAMES_PER_SECOND);
            renderSeconds += Since(stepped);
            if (std::string problem = feed->TakeProblem(); !problem.empty())
                log.Note("the camera video ends early: " + problem);
            if (readback &&
                !readback->Add(renderer.screen()->deviceTarget(), audio.mixer().block(), error)) {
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
        // When each sound started: the sound track has it one frame earlier,
        // under the picture of the frame that played it.
        for (const AudioLogEntry& e : audio.log()) {
            char line[512];
            std::snprintf(line, sizeof line, "sound '%s' on '%s' at %.3f s (frame %llu)%s",
                          e.clip.c_str(), e.source.c_str(), e.startTime,
                          static_cast<unsigned long long>(e.startFrame), e.oneShot ? ", once" : "");
            log.Note(line);
        }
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
        // Logged once each as they failed; the content is at fault.
        if (const int failed = device->FailedDrawPrograms(); failed > 0) {
            log.Note(std::to_string(failed) +
                     (failed == 1 ? " shader program" : " shader programs") +
                     " could not be built (logged above)");
            if (exitCode == EXIT_OK) exitCode = EXIT_CONTENT;
        }
    }
    return exitCode;
}

}  // namespace vuruz
