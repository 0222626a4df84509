#include "play_command.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "background_plane.h"
#include "camera_feed.h"
#include "content_location.h"
#include "exit_codes.h"
#include "frame_sink.h"
#include "platform/ar/ar_session.h"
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
#include "platform/ui/ui_renderer.h"
#include "progress_bar.h"
#include "run_log.h"

namespace vuruz {

namespace fs = std::filesystem;
using namespace engine;

namespace {

bool ParseSize(const std::string& text, int& w, int& h) {
    int used = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &used) != 2 || used != int(text.size()))
        return false;
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192 && w % 2 == 0 && h % 2 == 0;
}

int Usage(const std::string& message) {
    std::cerr << "vuruz play: " << message << "\n";
    return EXIT_USAGE;
}

}  // namespace

int RunPlay(const PlayOptions& o) {
    // ----- the command line
    int width = 0, height = 0;
    if (!ParseSize(o.size, width, height))
        return Usage("--size '" + o.size +
                     "' is not WIDTHxHEIGHT in even pixels from 16 to 8192, such as 720x1280");
    if (!o.out.empty() && !o.frames.empty()) return Usage("--out and --frames exclude each other");
    float backdrop[4] = {0, 0, 0, 1};
    if (!content::FieldReader::ParseHexColour(o.backdrop, backdrop))
        return Usage("--backdrop '" + o.backdrop + "' is not a colour \"#RRGGBB\"");
    std::string error;
    std::optional<ContentLocation> where = Locate(o.scene, o.root, error);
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
    const double seconds = o.seconds >= 0 ? o.seconds : session ? session->EndTime() : 5.0;
    const int frameCount = std::max(0, int(std::ceil(seconds * FRAMES_PER_SECOND - 1e-6)));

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
        world.SetService<render::Device>(device.get());
        log.Note("scene " + (where->root / where->scene).generic_string() + " on " +
                 device->Describe() + ", " + std::to_string(width) + "x" + std::to_string(height) +
                 ", camera " + feed->description());

        bool changed = false;
        const Image& first = feed->At(0.0, changed);
        Texture* picture = Texture::Create(first, "CameraPicture");
        const float pictureAspect = float(first.width) / float(first.height);
        // Before the frame renderer's own hook: the picture and the plane are
        // ready when the frame is drawn.
        world.AddFrameHook(FramePhase::Render, [&](World& w) {
            bool fresh = false;
            const Image& image = feed->At(w.time().realtimeSinceStartup, fresh);
            if (fresh) picture->Upload(image);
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
            if (session) ar::SessionReplay::Attach(world, *session);
        } catch (const content::ContentError& e) {
            bar.Finish();
            for (const content::Problem& p : e.problems()) std::cerr << p.ToString() << "\n";
            return EXIT_CONTENT;
        } catch (const ar::SessionError& e) {
            bar.Finish();
            std::cerr << e.what() << "\n";
            return EXIT_CONTENT;
        }

        std::unique_ptr<FrameSink> sink;
        std::string target;
        if (!o.out.empty())
            sink = FrameSink::Mp4(target = o.out, width, height, int(FRAMES_PER_SECOND), !o.mute,
                                  error);
        if (!o.frames.empty()) sink = FrameSink::Pngs(target = o.frames, error);
        if (!target.empty() && !sink) {
            log.Note(error);
            return EXIT_RUNTIME;
        }

        // Made before the first frame, so that every frame mixes its own sound.
        AudioRunner& audio = AudioRunner::Of(world);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= frameCount; ++frame) {
            world.Step(1.0 / FRAMES_PER_SECOND);
            if (std::string problem = feed->TakeProblem(); !problem.empty())
                log.Note("the camera video ends early: " + problem);
            if (sink &&
                !sink->Write(renderer.screen()->ReadPixels(), audio.mixer().block(), error)) {
                log.Note(error);
                exitCode = EXIT_RUNTIME;
                break;
            }
            bar.Update(frame);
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
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bar.Finish();
        char summary[256];
        const double content = frameCount / FRAMES_PER_SECOND;
        std::snprintf(summary, sizeof summary,
                      "%d frames, %.2f s of content, rendered in %.2f s (%.2fx real time)",
                      frameCount, content, took, took > 0 ? content / took : 0.0);
        log.Note(std::string(summary) +
                 (target.empty() ? ", nothing written" : ", written to " + target) + ", " +
                 std::to_string(world.log().ErrorCount()) + " errors logged");
    }
    return exitCode;
}

}  // namespace vuruz
