/*
 * Builds a World on a device the caller owns, adds the per-frame work and loads a scene into it.
 * Construction makes the World, its log and services; InstallFrameParts adds the picture hook, the
 * renderer and the AR session; Load brings in the content. renderer() and ar() dereference
 * pointers that InstallFrameParts sets, so they are valid from that call on. The device and the
 * log are held by reference and must outlive the object.
 */
#include "scene_run.h"

#include "background_plane.h"
#include "exit_codes.h"
#include "platform/content/problem.h"
#include "platform/media/particles/particle_drawer.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"
#include "platform/ui/ui_renderer.h"
#include "shader_compile.h"

namespace vuruz {

using namespace engine;

std::unique_ptr<render::GlDevice> OpenGlDevice(RunLog& log) {
    std::string error;
    std::unique_ptr<render::GlDevice> device = render::GlDevice::TryCreate(&error);
    if (!device) log.Note("no GL device: " + error);
    return device;
}

SceneRun::SceneRun(const ContentLocation& where, uint32_t seed, render::GlDevice& device, int width,
                   int height, RunLog& log, const std::string& more)
    : _where(where),
      _device(device),
      _log(log),
      _width(width),
      _height(height),
      _world(WorldOptions{seed, where.sceneName}) {
    _world.log().sink = [&log](const LogLine& line) { log.World(line); };
    InstallStandardServices(_world);
    _deviceLoan = _world.context().lend<render::Device>(device);
    _frame = &CameraFrame::Install(_world);
    log.Note("scene " + (where.root / where.scene).generic_string() + " on " + device.Describe() +
             ", " + std::to_string(width) + "x" + std::to_string(height) + more);
}

void SceneRun::InstallFrameParts(std::function<float(World&)> refresh) {
    // Before the frame renderer's own hook: the picture and the plane are
    // ready when the frame is drawn.
    _pictureHook =
        _world.AddFrameHook(FramePhase::Render, [this, refresh = std::move(refresh)](World& w) {
            const float pictureAspect = refresh(w);
            // Looked up anew each frame: this hook is registered before the session below is
            // installed, so it has to cope with none.
            ar::ArSession* ar = ar::ArSession::Find(w);
            Node* plane = ar ? ar->backgroundPlane() : nullptr;
            // Without a plane or a main camera nothing is placed, though refresh has already run.
            // The casts keep the fraction: 1280 by 720 gives about 1.78, integer division 1.
            if (Camera* camera = Camera::main(); plane && camera)
                PlaceBackgroundPlane(*plane, *camera, float(_width) / float(_height),
                                     pictureAspect);
        });
    _renderer = std::make_unique<FrameRenderer>(_world, _device, _width, _height);
    UIRenderer::Install(_world, *_renderer);
    ParticleDrawer::Install(*_renderer);
    _ar = &ar::ArSession::Install(_world);
    // The callback uses _renderer, so it is set once the renderer exists.
    _ar->onBackgroundPlaneReady = [this](Node& plane) {
        _renderer->SetCameraPicture(&PrepareBackgroundPlane(plane, _picture));
    };
}

void SceneRun::Load() {
    _loader = std::make_unique<content::ContentLoader>(_world, _where.root);
    _loader->InstallSceneLoader();
    _loader->LoadScene(_where.scene);
    std::vector<content::Problem> shaders;
    // Shader problems are gathered first and thrown as one sorted error.
    CompileContentShaders(_loader->assets(), _device, shaders);
    if (!shaders.empty()) throw content::ContentError(content::SortProblems(shaders));
}

int SceneRun::NoteFailedPrograms(int exitCode) {
    const int failed = _device.FailedDrawPrograms();
    if (failed == 0) return exitCode;
    _log.Note(std::to_string(failed) + (failed == 1 ? " shader program" : " shader programs") +
              " could not be built (logged above)");
    // A run that already failed keeps its own code; the note is written either way.
    return exitCode == EXIT_OK ? EXIT_CONTENT : exitCode;
}

}  // namespace vuruz
