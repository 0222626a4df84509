// Whole frames of the slope example on the GL back end (Mesa's llvmpipe
// without a GPU), at 720 x 1280 and 1080 x 1920: the scene loaded as the
// player loads it, its recorded walk replaying, the frame renderer with the UI
// and the particles; nothing is read back or written to disk. One iteration is
// one frame (World step, then Finish), the first 200 frames of the walk: the
// intro pages over the scene, its bloom and the idle effect stack.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "modules/register_all_types.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session_file.h"
#include "platform/ar/replay/session_replay.h"
#include "platform/content/content_loader.h"
#include "platform/core/type_registry.h"
#include "platform/core/world.h"
#include "platform/media/particles/particle_drawer.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"
#include "platform/ui/ui_renderer.h"

namespace {

constexpr int FRAMES = 200;

void BM_SlopeFrame(benchmark::State& state) {
    static const bool registered = [] {
        modules::RegisterAllTypes(engine::TypeRegistry::Get());
        return true;
    }();
    (void)registered;
    std::string why;
    auto device = engine::render::GlDevice::TryCreate(&why);
    if (!device) {
        state.SkipWithError(("no EGL display: " + why).c_str());
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::filesystem::path root = std::filesystem::path(VUZ_SOURCE_DIR) / "examples/slope";
    {
        engine::World world;
        engine::InstallStandardServices(world);
        const engine::Registration loan = world.context().lend<engine::render::Device>(*device);
        engine::FrameRenderer renderer(world, *device, w, h);
        engine::UIRenderer::Install(world, renderer);
        engine::ParticleDrawer::Install(renderer);
        engine::ar::ArSession::Install(world);
        engine::content::ContentLoader loader(world, root);
        loader.InstallSceneLoader();
        loader.LoadScene("scenes/slope.scene.json");
        engine::ar::SessionReplay::Attach(
            world, engine::ar::LoadSession((root / "session/walk.json").string()));
        for (auto _ : state) {
            world.Step(1.0 / 30);
            device->Finish();
        }
    }
}

BENCHMARK(BM_SlopeFrame)
    ->Args({720, 1280})
    ->Args({1080, 1920})
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
