#pragma once
// A World running a scene on the GL device, as `vuruz play` and `vuruz live`
// set it up: the standard services, the camera picture behind the content,
// the frame renderer with the UI and the particles, the AR session, and the
// scene loaded with its shaders built. What feeds the picture, the AR
// session's sources and the loop that steps the World are the command's.
#include <functional>
#include <memory>
#include <string>

#include "content_location.h"
#include "platform/ar/ar_session.h"
#include "platform/content/content_loader.h"
#include "platform/core/registration.h"
#include "platform/core/world.h"
#include "platform/render/camera_textures.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "run_log.h"

namespace vuruz {

// The GL device, or nullptr once "no GL device: why" is noted.
std::unique_ptr<engine::render::GlDevice> OpenGlDevice(RunLog& log);

class SceneRun {
  public:
    // The World (current on this thread while it lives) with the standard
    // services and `device`, its log going to `log`, which notes "scene
    // ROOT/SCENE on DEVICE, WIDTHxHEIGHT" and `more`.
    SceneRun(const ContentLocation& where, uint32_t seed, engine::render::GlDevice& device,
             int width, int height, RunLog& log, const std::string& more);
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    engine::World& world() { return _world; }
    // The camera picture's textures, for the command to fill before
    // InstallFrameParts.
    engine::CameraTextures& picture() { return _picture; }

    // Installs what makes a frame: a hook that, before each frame is drawn,
    // calls `refresh` to bring the picture up to date and say its aspect
    // (width / height) and places the background plane for it; then the
    // frame renderer (with the UI and the particles) and the AR session,
    // whose background plane shows the picture.
    void InstallFrameParts(std::function<float(engine::World&)> refresh);
    engine::FrameRenderer& renderer() { return *_renderer; }
    engine::ar::ArSession& ar() { return *_ar; }

    // Loads the start scene (other scenes load by name while it runs) and
    // builds its shaders; throws engine::content::ContentError.
    void Load();

    // Notes the shader programs that could not be built (each logged as it
    // failed): the content is at fault, EXIT_CONTENT unless `exitCode` already
    // says the run failed.
    int NoteFailedPrograms(int exitCode);

  private:
    ContentLocation _where;
    engine::render::GlDevice& _device;
    RunLog& _log;
    int _width, _height;
    engine::World _world;
    engine::Registration _deviceLoan;
    engine::CameraTextures _picture;
    engine::Registration _pictureHook;
    std::unique_ptr<engine::FrameRenderer> _renderer;
    engine::ar::ArSession* _ar = nullptr;
    std::unique_ptr<engine::content::ContentLoader> _loader;
};

}  // namespace vuruz
