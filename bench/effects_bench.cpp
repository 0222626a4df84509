// The screen effects on the GL back end (Mesa's llvmpipe without a GPU): the
// stack pass with 0, 1 and 3 effects on, each effect's own shader pass, and one
// plain full-screen copy at the same size, at 720 x 1280 and 1080 x 1920. Every
// iteration waits for the device (Finish), so the times are the GPU work.
//
// Ratios to read: Stack/0 against PlainCopy (the stack with nothing on should
// cost a single copy), StackOne/<effect> against EffectPass/<effect> plus
// two PlainCopy (a plain texture as the source: those copies are drawn), and
// the counters of ChainAgainstPass, where the stack gets a render target as
// the frame renderer gives it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>

#include "effects/post_fx_fbm_distort.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"
#include "platform/core/world.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"

namespace {

constexpr double kDt = 1.0 / 30;

// One GL device for the whole run (its programs stay compiled); a World per
// benchmark, so that its pictures are freed when the benchmark ends.
struct Env {
    std::unique_ptr<engine::render::GlDevice> device;
    std::string why;
    static Env& Get() {
        static Env env;
        return env;
    }

  private:
    Env() { device = engine::render::GlDevice::TryCreate(&why); }
};

engine::Shader* LoadShader(const std::string& file) {
    const std::string path = std::string(VUZ_SOURCE_DIR) + "/src/effects/shaders/" + file;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Shader::FromSource(text.str(), file);
}

engine::Texture* Picture(int w, int h) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x ^ y), p[3] = 255;
        }
    return engine::Texture::Create(image, "picture");
}

enum Effect { GLITCH, NOISE, FBM, OPTICAL };
const char* const EFFECT_NAMES[] = {"glitch", "noise", "fbm", "optical"};

Fx* MakeEffect(engine::World& w, Effect e) {
    engine::Node* n = w.CreateNode(EFFECT_NAMES[e]);
    auto material = [&](const char* file) {
        return engine::Material::Create(LoadShader(file), EFFECT_NAMES[e]);
    };
    Fx* fx = nullptr;
    switch (e) {
        case GLITCH: {
            auto* g = n->AddComponent<PostFxGlitch>();
            g->material = material("glitch.glsl");
            fx = g;
            break;
        }
        case NOISE: {
            auto* g = n->AddComponent<PostFxNoise>();
            g->SetEnabled(false);  // only as a member of the stack here
            g->material = material("noise.glsl");
            fx = g;
            break;
        }
        case FBM: {
            auto* g = n->AddComponent<PostFxFBMDistort>();
            g->material = material("fbm_distort.glsl");
            fx = g;
            break;
        }
        case OPTICAL: {
            auto* g = n->AddComponent<PostFxOpticalDistort>();
            g->material = material("optical_distort.glsl");
            fx = g;
            break;
        }
    }
    fx->SetIntensity(0.8f);
    return fx;
}

// The World of one benchmark, with range(0) x range(1) pictures.
struct Setup {
    engine::World world;
    engine::Registration deviceLoan;
    engine::Texture* source = nullptr;
    engine::RenderTexture* destination = nullptr;
};

bool Prepare(benchmark::State& state, Setup& s) {
    Env& env = Env::Get();
    if (!env.device) {
        state.SkipWithError(("no EGL display: " + env.why).c_str());
        return false;
    }
    s.deviceLoan = s.world.context().lend<engine::render::Device>(*env.device);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::Screen::SetSize(w, h);
    env.device->SetGlobalVector("_Time", {0.05f, 1.0f, 2.0f, 3.0f});
    s.source = Picture(w, h);
    s.destination = engine::RenderTexture::Create(w, h, 0, "destination");
    return true;
}

void Finish() {
    Env::Get().device->Finish();
}

void BM_PlainCopy(benchmark::State& state) {
    Setup s;
    if (!Prepare(state, s)) return;
    engine::Graphics::Blit(s.source, s.destination);
    Finish();
    for (auto _ : state) {
        engine::Graphics::Blit(s.source, s.destination);
        Finish();
    }
}

// range(2): how many of the three listed effects (glitch, noise, fbm) are on.
void BM_Stack(benchmark::State& state) {
    Setup s;
    if (!Prepare(state, s)) return;
    engine::World& w = s.world;
    auto* stack = w.CreateNode("Camera")->AddComponent<PostFxStack>();
    const Effect listed[] = {GLITCH, NOISE, FBM};
    for (int i = 0; i < 3; ++i) {
        Fx* fx = MakeEffect(w, listed[i]);
        fx->on = i < state.range(2);
        stack->fxStack.Add(fx);
    }
    w.Step(kDt);                                    // Start: the working images
    stack->OnRenderImage(s.source, s.destination);  // compiles the programs
    Finish();
    for (auto _ : state) {
        stack->OnRenderImage(s.source, s.destination);
        Finish();
    }
}

// range(2): the effect. Its own RenderFx, straight from source to destination.
void BM_EffectPass(benchmark::State& state) {
    Setup s;
    if (!Prepare(state, s)) return;
    Fx* fx = MakeEffect(s.world, static_cast<Effect>(state.range(2)));
    s.world.Step(kDt);
    fx->RenderFx(s.source, s.destination);
    Finish();
    for (auto _ : state) {
        fx->RenderFx(s.source, s.destination);
        Finish();
    }
    state.SetLabel(EFFECT_NAMES[state.range(2)]);
}

// range(2): the effect, alone on in a stack.
void BM_StackOne(benchmark::State& state) {
    Setup s;
    if (!Prepare(state, s)) return;
    engine::World& w = s.world;
    auto* stack = w.CreateNode("Camera")->AddComponent<PostFxStack>();
    Fx* fx = MakeEffect(w, static_cast<Effect>(state.range(2)));
    fx->on = true;
    stack->fxStack.Add(fx);
    w.Step(kDt);
    stack->OnRenderImage(s.source, s.destination);
    Finish();
    for (auto _ : state) {
        stack->OnRenderImage(s.source, s.destination);
        Finish();
    }
    state.SetLabel(EFFECT_NAMES[state.range(2)]);
}

// range(2): the effect. The stack pass with it alone on, its own pass and a
// plain copy, timed in turn in the same iterations, from a render target as the
// frame renderer hands the stack its picture. "stack/pass" is what the chain
// costs over the effect itself: 1.0 when its copies move no pixel (the GL
// device only notes copies between targets); "stack/(pass+copy)" compares it
// with the effect plus the one copy that a picture blended over afterwards
// (the UI) needs.
void BM_ChainAgainstPass(benchmark::State& state) {
    Setup s;
    if (!Prepare(state, s)) return;
    engine::World& w = s.world;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    engine::RenderTexture* scene = engine::RenderTexture::Create(width, height, 24, "scene");
    engine::RenderTexture* copy = engine::RenderTexture::Create(width, height, 0, "copy");
    engine::Graphics::Blit(s.source, scene);
    auto* stack = w.CreateNode("Camera")->AddComponent<PostFxStack>();
    Fx* fx = MakeEffect(w, static_cast<Effect>(state.range(2)));
    fx->on = true;
    stack->fxStack.Add(fx);
    w.Step(kDt);
    stack->OnRenderImage(scene, s.destination);
    fx->RenderFx(scene, s.destination);
    Finish();
    using Clock = std::chrono::steady_clock;
    double stackSeconds = 0, passSeconds = 0, copySeconds = 0;
    auto timed = [](double& total, auto&& work) {
        const auto start = Clock::now();
        work();
        Finish();
        total += std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        timed(stackSeconds, [&] { stack->OnRenderImage(scene, s.destination); });
        timed(passSeconds, [&] { fx->RenderFx(scene, s.destination); });
        // Blended, so that it is drawn: the copy a later partial draw pays.
        timed(copySeconds, [&] {
            Env::Get().device->Copy(scene->deviceTexture(), copy->deviceTarget(), nullptr, 0,
                                    engine::render::BlendMode::Alpha);
        });
    }
    state.counters["stack/pass"] = stackSeconds / passSeconds;
    state.counters["stack/(pass+copy)"] = stackSeconds / (passSeconds + copySeconds);
    state.SetLabel(EFFECT_NAMES[state.range(2)]);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({720, 1280})->Args({1080, 1920});
}
void SizesAnd(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> values) {
    for (int64_t v : values) b->Args({720, 1280, v})->Args({1080, 1920, v});
}

BENCHMARK(BM_PlainCopy)->Apply(Sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stack)->Apply([](auto* b) {
                       SizesAnd(b, {0, 1, 3});
                   }) -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK(BM_EffectPass)->Apply([](auto* b) {
                            SizesAnd(b, {GLITCH, NOISE, FBM, OPTICAL});
                        }) -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK(BM_ChainAgainstPass)->Apply([](auto* b) {
                                  SizesAnd(b, {GLITCH, NOISE, FBM, OPTICAL});
                              }) -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK(BM_StackOne)->Apply([](auto* b) {
                          SizesAnd(b, {GLITCH, NOISE, FBM, OPTICAL});
                      }) -> Unit(benchmark::kMillisecond) -> UseRealTime();

}  // namespace

BENCHMARK_MAIN();
