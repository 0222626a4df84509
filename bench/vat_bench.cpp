// Frame time of a VAT crowd on the GL device: the baked bird of examples/vat
// drawn by one VATLoader at 1,000, 10,000 and 100,000 instances, a whole
// World frame (behaviours, the frame renderer, the read-back-free screen copy)
// per iteration, waiting for the GPU. Reports the draw calls of each frame.
#include <benchmark/benchmark.h>

#include "platform/content/vat_file.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"
#include "platform/services/standard_services.h"
#include "vat/vat_loader.h"

namespace {

// Builds the crowd once, then times world steps that each show another animation frame. Without a
// device the benchmark is skipped, not failed.
void BM_VatCrowdFrame(benchmark::State& state) {
    std::string why;
    auto device = engine::render::GlDevice::TryCreate(&why);
    if (!device) {
        state.SkipWithError(("no EGL display: " + why).c_str());
        return;
    }
    {
        // This block ends before device does: the renderer, the loan and the world are destroyed,
        // in that order, while the device is still alive.
        engine::World world;
        engine::InstallStandardServices(world);
        engine::Registration loan = world.context().lend<engine::render::Device>(*device);
        engine::FrameRenderer renderer(world, *device, 540, 960);
        world.CreateNode("Camera")->AddComponent<engine::Camera>();
        world.CreateNode("Sun")->AddComponent<engine::Light>();

        const engine::content::VatAnimation bird =
            engine::content::LoadVatFiles(VUZ_SOURCE_DIR "/examples/vat/bird.exr");
        auto* material = engine::Material::Create(engine::render::BuiltinShader("Engine/VAT"));
        // The bounds, the mesh and the positions texture all come from the same loaded bird and
        // must stay together; the fourth component is just padding.
        material->SetVector("_BoundsMin", glm::vec4(bird.info.boundsMin, 0));
        material->SetVector("_BoundsMax", glm::vec4(bird.info.boundsMax, 0));
        auto* loader = world.CreateNode("Crowd")->AddComponent<VATLoader>();
        loader->instancingNum = static_cast<int>(state.range(0));
        loader->instancingMesh = bird.mesh;
        loader->instancingMat = material;
        loader->VATTexture = bird.positions;
        loader->offsetPos = {0, 0, 40};
        loader->maxScale = 0.3f;
        loader->maxDiameter = 40.0f;
        // Called last, after the count, mesh, material, texture and placement are set.
        loader->show();

        int frame = 0;
        for (auto _ : state) {
            // The counter grows by one per iteration and is not wrapped here, so consecutive steps
            // ask for different frames.
            loader->frame = frame++;
            world.Step(1.0 / 30);
            device->Finish();
        }
        // Holds the last step's figures only, so drawCalls is a per-frame number, not a sum over
        // the run.
        const auto& last = renderer.lastFrame();
        state.counters["drawCalls"] = last.indirectDraws + last.meshDraws;
        state.counters["instances"] = static_cast<double>(state.range(0));
        // An item is one instance in one frame: 50 iterations at 10,000 instances count 500,000.
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
}
BENCHMARK(BM_VatCrowdFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
