// The GL device's full-screen copy, the baseline that effect passes are
// compared against: a plain copy, a copy through a one-pass material, and a
// whole frame of the frame renderer (clear, scene, copy to the screen), at
// phone picture sizes. Each iteration waits for the GPU (glFinish).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/post_processing.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"

namespace {

struct GlSetup {
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    bool Make(benchmark::State& state) {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) {
            state.SkipWithError(("no EGL display: " + why).c_str());
            return false;
        }
        world = std::make_unique<engine::World>();
        deviceLoan = world->context().lend<engine::render::Device>(*device);
        return true;
    }
    ~GlSetup() { world.reset(); }
};

engine::Image Picture(int w, int h) {
    engine::Image image(w, h);
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<uint8_t>(i * 7);
    return image;
}

void BM_GlPlainCopy(benchmark::State& state) {
    GlSetup gl;
    if (!gl.Make(state)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::Texture* source = engine::Texture::Create(Picture(w, h));
    engine::RenderTexture* target = engine::RenderTexture::Create(w, h, 16);
    for (auto _ : state) {
        engine::Graphics::Blit(source, target);
        gl.device->Finish();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_GlPlainCopy)
    ->Args({720, 1280})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GlMaterialCopy(benchmark::State& state) {
    GlSetup gl;
    if (!gl.Make(state)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::Texture* source = engine::Texture::Create(Picture(w, h));
    engine::RenderTexture* target = engine::RenderTexture::Create(w, h, 16);
    engine::Material* m = engine::Material::Create(engine::render::BuiltinShader("Engine/Copy"));
    for (auto _ : state) {
        engine::Graphics::Blit(source, target, m);
        gl.device->Finish();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_GlMaterialCopy)
    ->Args({720, 1280})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One frame of the frame renderer with an empty scene, with and without bloom.
void BM_GlFrame(benchmark::State& state) {
    GlSetup gl;
    if (!gl.Make(state)) return;
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::FrameRenderer renderer(*gl.world, *gl.device, w, h);
    engine::Node* camera = gl.world->CreateNode("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::PostProcessing>()->profile.bloom.enabled = state.range(2) != 0;
    gl.world->Step(1.0 / 30);
    for (auto _ : state) {
        gl.world->Step(1.0 / 30);
        gl.device->Finish();
    }
}
BENCHMARK(BM_GlFrame)
    ->Args({720, 1280, 0})
    ->Args({720, 1280, 1})
    ->ArgNames({"w", "h", "bloom"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading the screen back for the video writer.
void BM_GlReadPixels(benchmark::State& state) {
    GlSetup gl;
    if (!gl.Make(state)) return;
    engine::RenderTexture* target = engine::RenderTexture::Create(720, 1280, 0);
    for (auto _ : state) benchmark::DoNotOptimize(target->ReadPixels());
}
BENCHMARK(BM_GlReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
