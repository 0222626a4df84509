// Frame time of a VAT crowd on the GL device: the baked bird of examples/vat
// drawn by one VATLoader at 1,000, 10,000 and 100,000 instances, a whole
// World frame (behaviours, the frame renderer, the read-back-free screen copy)
// per iteration, waiting for the GPU. Reports the draw calls of each frame.
//
// And what the vertex animation costs: the same mesh and count drawn by the
// VAT shader's indirect draw and by a plain instanced draw (the same disc of
// instances, the mesh's own vertices, no texture), each timed to the GPU's
// finish in the same iteration; the counter "vatOverPlain" is their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/content/vat_file.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"
#include "platform/services/standard_services.h"
#include "vat/vat_loader.h"

namespace {

// The GL device, or nullptr with the benchmark skipped for want of a display.
std::unique_ptr<engine::render::GlDevice> DeviceOrSkip(benchmark::State& state) {
    std::string why;
    auto device = engine::render::GlDevice::TryCreate(&why);
    if (!device) state.SkipWithError(("no EGL display: " + why).c_str());
    return device;
}

// A World with the standard services, drawing on the device it is lent.
struct DeviceWorld {
    explicit DeviceWorld(engine::render::Device& device)
        : loan((engine::InstallStandardServices(world),
                world.context().lend<engine::render::Device>(device))) {}
    engine::World world;
    engine::Registration loan;
};

// The plain draw: every instance of the mesh on the VAT shader's disc, its
// vertices as the mesh holds them, lit by nothing.
const char* const PLAIN_INSTANCED = R"(#pass Plain
#vertex
in vec3 position;
uniform mat4 _MatrixVP;
uniform int _InstancingNum;
uniform float _MaxScale;
uniform float _MaxDiameter;
uniform vec4 _OffsetPosition;
void main() {
    float i = float(gl_InstanceID);
    float r = 0.5 * _MaxDiameter * sqrt((i + 0.5) / float(max(_InstancingNum, 1)));
    float a = i * 2.39996323;
    vec3 world = _OffsetPosition.xyz + vec3(r * cos(a), 0.0, r * sin(a)) + _MaxScale * position;
    gl_Position = _MatrixVP * vec4(world, 1.0);
}
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Seconds of `draw` up to the GPU's finish.
template <class Draw>
double Timed(engine::render::Device& device, Draw draw) {
    const auto start = std::chrono::steady_clock::now();
    draw();
    device.Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_VatAgainstPlainInstanced(benchmark::State& state) {
    auto device = DeviceOrSkip(state);
    if (!device) return;
    {
        DeviceWorld drawing(*device);
        const int count = static_cast<int>(state.range(0));
        const engine::content::VatAnimation bird =
            engine::content::LoadVatFiles(VUZ_SOURCE_DIR "/examples/vat/bird.exr");
        auto* target = engine::RenderTexture::Create(540, 960, 24, "target");

        auto* vat = engine::Material::Create(engine::render::BuiltinShader("Engine/VAT"), "vat");
        auto* plain = engine::Material::Create(
            engine::Shader::FromSource(PLAIN_INSTANCED, "Bench/Plain"), "plain");
        for (engine::Material* m : {vat, plain}) {
            m->SetInt("_InstancingNum", count);
            m->SetFloat("_MaxScale", 0.3f);
            m->SetFloat("_MaxDiameter", 40.0f);
            m->SetVector("_OffsetPosition", {0, 0, 40, 0});
        }
        vat->SetVector("_BoundsMin", glm::vec4(bird.info.boundsMin, 0));
        vat->SetVector("_BoundsMax", glm::vec4(bird.info.boundsMax, 0));
        vat->SetTexture("_PositionTex", bird.positions);

        auto* args = engine::ComputeBuffer::Create(1, engine::render::INDIRECT_ARGS_BYTES,
                                                   engine::ComputeBufferType::IndirectArguments);
        args->SetData(
            std::vector<uint32_t>{uint32_t(bird.mesh->GetIndexCount(0)), uint32_t(count), 0, 0, 0});
        engine::render::DrawCall call;
        call.mesh = bird.mesh->DeviceMesh(*device);
        call.target = target->deviceTarget();
        call.matrixVP = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 1000.0f);

        double vatSeconds = 0, plainSeconds = 0;
        int frame = 0;
        for (auto _ : state) {
            vat->SetInt("_Frame", frame++);
            device->Clear(call.target, {0, 0, 0, 1}, true);
            vatSeconds += Timed(*device, [&] {
                call.material = vat;
                device->DrawMeshIndirect(call, args->deviceBuffer(), 0);
            });
            device->Clear(call.target, {0, 0, 0, 1}, true);
            plainSeconds += Timed(*device, [&] {
                call.material = plain;
                call.instanceCount = count;
                device->DrawMesh(call);
            });
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["vatMs"] = 1e3 * vatSeconds / n;
        state.counters["plainMs"] = 1e3 * plainSeconds / n;
        state.counters["vatOverPlain"] = plainSeconds > 0 ? vatSeconds / plainSeconds : 0;
        state.counters["instances"] = count;
    }
}
BENCHMARK(BM_VatAgainstPlainInstanced)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_VatCrowdFrame(benchmark::State& state) {
    auto device = DeviceOrSkip(state);
    if (!device) return;
    {
        DeviceWorld drawing(*device);
        engine::World& world = drawing.world;
        engine::FrameRenderer renderer(world, *device, 540, 960);
        world.CreateNode("Camera")->AddComponent<engine::Camera>();
        world.CreateNode("Sun")->AddComponent<engine::Light>();

        const engine::content::VatAnimation bird =
            engine::content::LoadVatFiles(VUZ_SOURCE_DIR "/examples/vat/bird.exr");
        auto* material = engine::Material::Create(engine::render::BuiltinShader("Engine/VAT"));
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
        loader->show();

        int frame = 0;
        for (auto _ : state) {
            loader->frame = frame++;
            world.Step(1.0 / 30);
            device->Finish();
        }
        const auto& last = renderer.lastFrame();
        state.counters["drawCalls"] = last.indirectDraws + last.meshDraws;
        state.counters["instances"] = static_cast<double>(state.range(0));
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
}
BENCHMARK(BM_VatCrowdFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
