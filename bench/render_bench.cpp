// The GL device's full-screen copy, the baseline that effect passes are
// compared against: a plain copy, a copy through a one-pass material, and a
// whole frame of the frame renderer (clear, scene, copy to the screen), at
// phone picture sizes; and a skinned mesh's frame against a rigid draw of the
// same mesh. Each iteration waits for the GPU (glFinish).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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
#include "platform/render/skinned_mesh_renderer.h"

namespace {

// The device and world that each benchmark here builds for itself. Make must succeed before either
// pointer is used, and the object has to outlive whatever is built on them, so it is declared
// first in each benchmark.
struct GlSetup {
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    // On false the benchmark is already marked as skipped with the reason, and the caller has only
    // to return.
    bool Make(benchmark::State& state) {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) {
            state.SkipWithError(("no EGL display: " + why).c_str());
            return false;
        }
        world = std::make_unique<engine::World>();
        // Lent under the Device interface, not as GlDevice. The context gets a reference only;
        // ownership stays with this struct.
        deviceLoan = world->context().lend<engine::render::Device>(*device);
        return true;
    }
    // Members are destroyed in reverse order, which would end the loan while the world still
    // exists. Resetting the world first lets it tear down with the device and its loan still in
    // place.
    ~GlSetup() { world.reset(); }
};

engine::Image Picture(int w, int h) {
    engine::Image image(w, h);
    // The cast wraps at 256, so byte 36 is 252 and byte 37 is 3. The picture varies from pixel to
    // pixel instead of being one flat colour.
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
    // Items are pixels, so the reported rate compares across sizes: 720x1280 is 921,600 an
    // iteration and 1080x1920 is 2.25 times that.
    state.SetItemsProcessed(state.iterations() * w * h);
}
// Wall time is what counts, as a thread waiting for the GPU may use little CPU time.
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
    // The material is the only difference from BM_GlPlainCopy, so the gap between the two results
    // is what going through a material costs.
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
    // The loop below never calls the renderer: it is built on the world and device, and stepping
    // the world is what produces a frame. Declared after gl, it is destroyed before them.
    engine::FrameRenderer renderer(*gl.world, *gl.device, w, h);
    engine::Node* camera = gl.world->CreateNode("Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<engine::PostProcessing>()->profile.bloom.enabled = state.range(2) != 0;
    // One step outside the timing, so that first-frame work does not count.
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
    // There is no Finish here because the pixels are returned to the CPU, which already waits for
    // them. Nothing is drawn in the loop, so the transfer is all that is timed.
    for (auto _ : state) benchmark::DoNotOptimize(target->ReadPixels());
}
BENCHMARK(BM_GlReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// A character-sized tube (65 rings of 64 vertices, 8,192 triangles) bound to
// a chain of 32 joints, each vertex shared by the `influences` (2 or 4)
// joints nearest it.
struct Tube {
    // Plain pointers that the tube does not own; the skin is created through the world. All the
    // bodies of a benchmark share this one mesh and skin.
    engine::Mesh* mesh = nullptr;
    engine::Skin* skin = nullptr;
};

Tube MakeTube(engine::World& world, int influences) {
    constexpr int RINGS = 65, AROUND = 64, JOINTS = 32;
    constexpr float HEIGHT = 2.0f;
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec4> joints, weights;
    std::vector<uint32_t> indices;
    for (int r = 0; r < RINGS; ++r)
        for (int a = 0; a < AROUND; ++a) {
            // t runs from 0 at the bottom ring to 1 at the top. phi stops one step short of a full
            // turn, so no ring holds a duplicate vertex at the seam.
            const float t = float(r) / float(RINGS - 1), phi = 6.2831853f * float(a) / AROUND;
            positions.emplace_back(0.2f * std::cos(phi), HEIGHT * t, 0.2f * std::sin(phi));
            normals.emplace_back(std::cos(phi), 0.0f, std::sin(phi));
            // The height as a position along the chain, 0 to 31. Ring 32 has t = 0.5 and j = 15.5,
            // so joints 15 and 16 share it half and half. The cap on lo matters for the top ring:
            // j = 31 gives lo = 30 and f = 1, which keeps lo + 1 a valid joint.
            const float j = t * float(JOINTS - 1);
            const int lo = std::min(int(j), JOINTS - 2);
            const float f = j - float(lo);
            if (influences == 2) {
                joints.emplace_back(float(lo), float(lo + 1), 0.0f, 0.0f);
                weights.emplace_back(1.0f - f, f, 0.0f, 0.0f);
            } else {
                // The outer two joints take 0.1 each and the inner two split 0.8, so the weights
                // sum to 1. At the chain's ends the clamp repeats a joint: with lo = 0, below is 0
                // too, and that joint's two weights simply add up.
                const int below = std::max(lo - 1, 0), above = std::min(lo + 2, JOINTS - 1);
                joints.emplace_back(float(lo), float(lo + 1), float(below), float(above));
                weights.emplace_back(0.8f * (1.0f - f), 0.8f * f, 0.1f, 0.1f);
            }
        }
    for (uint32_t r = 0; r + 1 < RINGS; ++r)
        for (uint32_t a = 0; a < AROUND; ++a) {
            // n is the next vertex around the ring, and the modulo closes the tube: after vertex
            // 63 comes vertex 0.
            const uint32_t i = r * AROUND + a, n = r * AROUND + (a + 1) % AROUND;
            // Two triangles for each quad, sharing the edge from n to i + AROUND. For i = 0 they
            // are 0, 64, 1 and 1, 64, 65.
            for (uint32_t k : {i, i + AROUND, n, n, i + AROUND, n + AROUND}) indices.push_back(k);
        }
    Tube tube;
    tube.mesh = engine::Mesh::FromArrays("tube", positions, normals, {}, {indices});
    tube.mesh->SetSkinWeights(joints, weights);
    tube.skin = world.CreateObject<engine::Skin>();
    std::string path;
    for (int j = 0; j < JOINTS; ++j) {
        // The path grows by one name a joint, as J0, J0/J1, J0/J1/J2, which makes each joint the
        // child of the one before.
        path += (j ? "/J" : "J") + std::to_string(j);
        const float y = HEIGHT * float(j) / float(JOINTS - 1);
        // The bind matrix takes a vertex from mesh space to the joint's own space by undoing the
        // joint's height y.
        tube.skin->joints.push_back(
            {path, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -y, 0.0f))});
        // Rest offsets are relative to the parent: 0 for the root and 2/31 for the others. They
        // add up to the same y as in the bind matrix, so the rest pose leaves the mesh undeformed.
        tube.skin->restPose.push_back(
            {path, glm::vec3(0.0f, j ? HEIGHT / float(JOINTS - 1) : 0.0f, 0.0f)});
    }
    return tube;
}

// One frame of 24 tubes on a 720 x 1280 screen, lit: rigid MeshRenderers
// (skinned 0) or SkinnedMeshRenderers whose 32 joints bend every frame (1),
// with 2 or 4 joints a vertex. The ratio of skinned to rigid is what skinning
// costs over a rigid draw of the same mesh.
void BM_GlTubes(benchmark::State& state) {
    GlSetup gl;
    if (!gl.Make(state)) return;
    const bool skinned = state.range(0) != 0;
    engine::FrameRenderer renderer(*gl.world, *gl.device, 720, 1280);
    engine::Node* eye = gl.world->CreateNode("Camera");
    eye->SetLocalPosition({0, 1, -6});
    eye->AddComponent<engine::Camera>();
    const Tube tube = MakeTube(*gl.world, int(state.range(1)));
    engine::Material* lit =
        engine::Material::Create(engine::render::BuiltinShader("Engine/Lit"), "lit");
    std::vector<engine::SkinnedMeshRenderer*> bodies;
    for (int i = 0; i < 24; ++i) {
        engine::Node* n = gl.world->CreateNode("Tube" + std::to_string(i));
        // Six columns by four rows: tube 13 is in column 1 of row 2, at x = -1.5 and y = 0.2. Rows
        // are 0.6 apart and a tube is 2 high, so the rows overlap.
        n->SetLocalPosition({float(i % 6) - 2.5f, float(i / 6) * 0.6f - 1.0f, 0.0f});
        if (skinned) {
            auto* r = n->AddComponent<engine::SkinnedMeshRenderer>();
            r->mesh = tube.mesh;
            r->skin = tube.skin;
            r->sharedMaterial = lit;
            // Comes after the skin is set, and before the lookup below that finds the joints by
            // path under this node.
            r->BuildSkeleton();
            bodies.push_back(r);
        } else {
            auto* r = n->AddComponent<engine::MeshRenderer>();
            r->mesh = tube.mesh;
            r->sharedMaterial = lit;
        }
    }
    gl.world->Step(1.0 / 30);
    // The joints an animation would move, found once.
    std::vector<engine::Node*> joints;
    // Gives 24 x 32 = 768 nodes when skinned. In the rigid case bodies is empty, so the animation
    // loop has nothing to move and its cost falls on the skinned side.
    for (engine::SkinnedMeshRenderer* r : bodies)
        for (const engine::Skin::Joint& j : tube.skin->joints)
            joints.push_back(r->node()->Find(j.path));
    float angle = 0;
    for (auto _ : state) {
        angle += 0.01f;
        // All joints get the same small local turn, which adds up along the chain: at the 0.05 rad
        // peak the last of the 32 is turned by 1.6 rad.
        for (engine::Node* j : joints)
            j->SetLocalRotation(glm::angleAxis(0.05f * std::sin(angle), glm::vec3(0, 0, 1)));
        gl.world->Step(1.0 / 30);
        gl.device->Finish();
    }
}
// The rigid baseline runs once, as the number of influences does not change its triangles.
BENCHMARK(BM_GlTubes)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({1, 4})
    ->ArgNames({"skinned", "influences"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
