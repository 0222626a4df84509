/*
 * Draws a World's frame as a fixed series of passes over shared pictures. The constructor makes
 * the targets and hooks Render into the World's Render phase. Render then fills one FrameState,
 * lets Gather collect the renderers, the light and the view matrix, and hands the state to RunPass
 * for each pass in turn. The 3D passes draw into the scene target; after them FrameState::current
 * names the picture the next full-screen pass reads, and it moves on only when a pass succeeds.
 * Indirect draws wait in _queue until their pass takes them.
 */
#include "platform/render/frame_renderer.h"

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/indirect_args.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_processing.h"
#include "platform/render/render_texture.h"
#include "platform/render/shadow_map.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace engine {

namespace {

// Whether a world-space box is wholly outside the view: all eight corners
// beyond one side of the clip volume.
bool OutsideView(const Bounds& b, const glm::mat4& vp) {
    // Clip space keeps a point whose x, y and z all lie between -w and w, so the corners can be
    // tested without dividing by w. The test errs towards drawing: a box that is off screen but
    // not wholly beyond one single side, such as one lying across a corner of the view, counts as
    // inside.
    glm::vec4 corners[8];
    const glm::vec3 h = 0.5f * b.size;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign on x, y and z: i = 5 (binary 101) gives +h.x, -h.y,
        // +h.z.
        const glm::vec3 p =
            b.center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        corners[i] = vp * glm::vec4(p, 1.0f);
    }
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // With w = 2, x = 3 is beyond side 1 and x = -3 beyond side -1; a corner exactly on a
            // side is inside. Behind a perspective camera w is negative, so x = 0 with w = -1 is
            // beyond both sides.
            bool allOut = true;
            for (const glm::vec4& c : corners) allOut = allOut && side * c[axis] > c.w;
            if (allOut) return true;
        }
    return false;
}

}  // namespace

FrameRenderer::FrameRenderer(World& world, render::Device& device, int width, int height)
    : _world(world), _device(device), _width(width), _height(height) {
    // The targets made below belong to the current World, so it has to be the one this renderer
    // serves.
    if (World::Current() != &world)
        throw EngineError("FrameRenderer: its World must be the current one");
    // A device the World already has stays in place; the renderer itself draws with the one passed
    // in either way.
    if (!world.context().find<render::Device>())
        _deviceLoan = world.context().lend<render::Device>(device);
    _loan = world.context().lend<FrameRenderer>(*this);
    Screen::SetSize(width, height);
    // Meshes are drawn into the scene target alone, so it is the only one of the four with depth
    // bits.
    _scene = RenderTexture::Create(width, height, 24, "Scene");
    _chainA = RenderTexture::Create(width, height, 0, "Image pass A");
    _chainB = RenderTexture::Create(width, height, 0, "Image pass B");
    _screen = RenderTexture::Create(width, height, 0, "Screen");
    _shadowMap = std::make_unique<ShadowMap>(device);
    // Hooked last, when all that Render uses exists. _render is also the last member, so it is
    // destroyed first and the hook is withdrawn before the targets and the shadow map go.
    _render = world.AddFrameHook(FramePhase::Render, [this](World&) { Render(); });
}

// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// ShadowMap type.
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::QueueIndirect(Mesh* mesh, int submesh, Material* material, const Bounds& bounds,
                                  ComputeBuffer* args, int argsOffset,
                                  const IndirectDrawOptions& options) {
    // Nothing is checked at this point: DrawQueued checks each entry inside its own Guard.
    _queue.push_back({mesh, submesh, material, bounds, args, argsOffset, options});
}

void FrameRenderer::SetCameraPicture(MeshRenderer* renderer) {
    _cameraPicture = renderer;
}

MeshRenderer* FrameRenderer::cameraPicture() const {
    return _cameraPicture.get();
}

void FrameRenderer::Render() {
    // Reset at the start, so lastFrame() keeps its numbers until the next Render.
    _stats = {};
    _device.BeginFrame();
    const float t = Time::time();
    // At t = 2 this is {0.1, 2, 4, 6}.
    _device.SetGlobalVector("_Time", {t / 20.0f, t, 2.0f * t, 3.0f * t});
    _device.SetGlobalVector("_AmbientColor",
                            {ambientColor.r, ambientColor.g, ambientColor.b, ambientColor.a});
    FrameState frame;
    frame.camera = Camera::main();
    // Starts as the scene target even without a camera, so ToScreen still copies the cleared
    // picture.
    frame.current = _scene.get();
    // Has to come before the passes: they read the light, the view matrix and _renderers, and the
    // draws read the light globals set in it.
    Gather(frame);
    for (Pass pass : PASS_ORDER) RunPass(pass, frame);
    _device.EndFrame();
}

void FrameRenderer::RunPass(Pass pass, FrameState& frame) {
    Camera* camera = frame.camera;
    RenderTexture* screen = _screen.get();
    switch (pass) {
        case Pass::ShadowMap:
            if (camera)
                _world.Guard(nullptr, "shadow map", [&] {
                    // The casters are this frame's _renderers plus the indirect draws still in
                    // _queue, so this pass has to run before Indirect empties the queue.
                    _stats.shadowCasters =
                        _shadowMap->Render(frame.light, *camera, _renderers, _queue);
                });
            return;
        case Pass::Clear:
            _device.Clear(_scene->deviceTarget(),
                          camera ? camera->backgroundColor : Color{0, 0, 0, 1}, true);
            return;
        case Pass::CameraPicture:
            // The picture is looked up anew each frame and skipped while inactive; Gather has kept
            // it out of _renderers, so it is not drawn twice.
            if (MeshRenderer* picture = _cameraPicture.get();
                camera && picture && picture->isActiveAndEnabled())
                DrawRenderer(picture, frame.viewProjection, true);
            return;
        case Pass::Meshes:
            if (camera)
                for (MeshRenderer* r : _renderers) DrawRenderer(r, frame.viewProjection, false);
            return;
        case Pass::Indirect:
            // Without a camera the queue is still emptied, or its draws would pile up and appear
            // in a later frame.
            if (camera)
                DrawQueued(frame.viewProjection);
            else
                _queue.clear();
            return;
        case Pass::SceneDrawers:
            for (size_t i = 0; camera && i < _sceneDrawers.size(); ++i) {
                // A copy, because a drawer that adds another may make the vector reallocate while
                // this one runs. The index loop then reaches the added one in the same pass.
                auto drawer = _sceneDrawers[i];
                _world.Guard(nullptr, "scene drawer",
                             [&] { drawer(_scene.get(), frame.viewProjection, *camera); });
            }
            return;
        case Pass::ImagePasses:
            ImagePasses(frame);
            return;
        case Pass::PostProcessing:
            PostProcess(frame);
            return;
        case Pass::ToScreen:
            // No pass, a failed last pass, or one added after the last: the
            // picture still has to reach the screen.
            if (frame.current != screen)
                _device.Copy(frame.current->deviceTexture(), screen->deviceTarget());
            // From here on the overlays and the GUI draw on top of the finished picture.
            frame.current = screen;
            return;
        case Pass::Overlays:
            for (size_t i = 0; i < _overlays.size(); ++i) {
                auto drawer = _overlays[i];
                _world.Guard(nullptr, "UI overlay", [&] { drawer(screen); });
            }
            return;
        case Pass::Gui:
            _world.ForEachBehaviour([&](Behaviour* b) {
                // wantsGui() is asked first, so behaviours without a GUI cost no Guard.
                if (b->wantsGui() && b->isActiveAndEnabled())
                    _world.Guard(b, "OnGUI", [&] { b->OnGUI(); });
            });
            for (size_t i = 0; i < _guiDrawers.size(); ++i) {
                auto drawer = _guiDrawers[i];
                _world.Guard(nullptr, "GUI", [&] { drawer(screen); });
            }
            return;
    }
}

void FrameRenderer::Gather(FrameState& frame) {
    // Cleared before the early return: the list holds plain pointers, and those of an earlier
    // frame must not outlive it.
    _renderers.clear();
    if (!frame.camera) return;
    const MeshRenderer* picture = _cameraPicture.get();
    _world.ForEachBehaviour([&](Behaviour* b) {
        if (!b->isActiveAndEnabled()) return;
        if (auto* r = dynamic_cast<MeshRenderer*>(b)) {
            // Left out here, the camera picture is missing from the Meshes pass and from the list
            // given to the shadow map.
            if (r != picture) _renderers.push_back(r);
        } else if (auto* l = dynamic_cast<Light*>(b); l && !frame.light) {
            // The first active light that ForEachBehaviour meets wins; later ones are ignored.
            frame.light = l;
        }
    });
    if (Light* light = frame.light) {
        const glm::vec3 towards = light->towardsLight();
        const Color& c = light->color;
        _device.SetGlobalVector("_LightDir", glm::vec4(towards, 0.0f));
        _device.SetGlobalVector("_LightColor", glm::vec4(c.r, c.g, c.b, c.a) * light->intensity);
    } else {
        // Globals keep their values between frames, so a light that has gone must be zeroed or the
        // last one would go on shining.
        _device.SetGlobalVector("_LightDir", glm::vec4(0.0f));
        _device.SetGlobalVector("_LightColor", glm::vec4(0.0f));
    }
    frame.viewProjection =
        frame.camera->ViewProjection(static_cast<float>(_width) / static_cast<float>(_height));
}

// Draws one renderer into the scene target, every pass of every drawable submesh. It runs in its
// own Guard, so a failure ends this renderer's draws and not the pass. `background` switches off
// depth, culling and received shadows.
void FrameRenderer::DrawRenderer(MeshRenderer* renderer, const glm::mat4& vp, bool background) {
    _world.Guard(renderer, "Render", [&] {
        render::DrawCall call;
        // Also hands over call.jointRows, the joint palette that the device takes as the sign of a
        // skinned draw.
        Mesh* mesh = renderer->MeshToDraw(call.jointRows);
        // A renderer with nothing to draw shows nothing, as in the editor; so
        // does a submesh whose material's picture has not come yet.
        auto drawable = [](const Material* m) {
            return m && m->shader && m->HasRequiredTextures();
        };
        if (!mesh) return;
        // A first look for one drawable submesh, so that a renderer with nothing to show does not
        // cost a device mesh or a bounds test.
        bool any = false;
        for (int s = 0; s < mesh->subMeshCount() && !any; ++s)
            any = drawable(renderer->MaterialOf(s));
        if (!any) return;
        // A skinned mesh can move far from its node: its posed bounds decide.
        if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer);
            skinned && !background && OutsideView(skinned->WorldBounds(), vp)) {
            ++_stats.culledSkinned;
            return;
        }
        call.mesh = mesh->DeviceMesh(_device);
        call.objectToWorld = renderer->node()->localToWorldMatrix();
        call.matrixVP = vp;
        call.target = _scene->deviceTarget();
        // The background neither tests nor writes depth, so whatever is drawn later covers it at
        // any distance.
        call.depthTest = !background;
        call.depthWrite = !background && renderer->depthWrite;
        call.castShadows = renderer->castShadows;
        call.receiveShadows = !background && renderer->receiveShadows;
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            Material* material = renderer->MaterialOf(s);
            // Submeshes are judged one by one: an empty or unready one is skipped and the others
            // still appear.
            if (mesh->GetIndexCount(s) == 0 || !drawable(material)) continue;
            call.submesh = s;
            call.material = material;
            for (int p = 0; p < material->passCount(); ++p) {
                call.pass = p;
                _device.DrawMesh(call);
                ++_stats.meshDraws;
            }
        }
    });
}

void FrameRenderer::DrawQueued(const glm::mat4& vp) {
    // Drawing may queue more (it never should); take the list first.
    std::vector<IndirectDraw> queue;
    // After the swap _queue is empty, and a draw queued from now on waits there for the next
    // Indirect pass instead of changing the list being walked.
    queue.swap(_queue);
    for (const IndirectDraw& d : queue) {
        _world.Guard(nullptr, "Graphics.DrawMeshInstancedIndirect", [&] {
            Mesh* mesh = d.mesh.get();
            Material* material = d.material.get();
            ComputeBuffer* args = d.args.get();
            // Comes before the pointers are used, and before culling, so a bad entry is checked
            // whether or not it is in view.
            render::CheckIndirectDraw(mesh, d.submesh, material, args, d.argsOffset);
            if (OutsideView(d.bounds, vp)) {
                // One count per queued entry, while indirectDraws counts one per material pass.
                ++_stats.culledIndirect;
                return;
            }
            if (!material->HasRequiredTextures()) return;
            render::DrawCall call;
            call.mesh = mesh->DeviceMesh(_device);
            call.submesh = d.submesh;
            call.material = material;
            call.matrixVP = vp;
            call.target = _scene->deviceTarget();
            call.castShadows = d.options.castShadows;
            call.receiveShadows = d.options.receiveShadows;
            call.layer = d.options.layer;
            for (int p = 0; p < material->passCount(); ++p) {
                call.pass = p;
                _device.DrawMeshIndirect(call, args->deviceBuffer(), d.argsOffset);
                ++_stats.indirectDraws;
            }
        });
    }
    queue.clear();
    // clear() keeps the allocation, and swapping it back saves the next frame from growing a new
    // one. If draws were queued meanwhile, _queue keeps them.
    if (_queue.empty()) _queue.swap(queue);  // keep the capacity
}

namespace {

bool RunsImagePass(const Behaviour* b) {
    return b && b->wantsImagePass() && b->isActiveAndEnabled();
}

bool RunsPostProcessing(const PostProcessing* post) {
    return post && post->isActiveAndEnabled() && post->anyEffectEnabled();
}

// Whether another pass of the chain follows component `i` of the camera's node.
bool PassAfter(const Node& node, size_t i) {
    // Asked afresh before each pass, as a pass may switch others on or off. PostProcessing counts
    // as a follower, so the last image pass leaves the screen to it.
    for (size_t j = i + 1; j < node.components().size(); ++j)
        if (RunsImagePass(node.components()[j].get())) return true;
    return RunsPostProcessing(node.GetComponent<PostProcessing>());
}

}  // namespace

void FrameRenderer::ImagePasses(FrameState& frame) {
    // The last pass of the chain draws straight into the screen; the others
    // alternate between the two chain pictures.
    RenderTexture* screen = _screen.get();
    // Never returns the picture being read. From the scene the targets run A, B, A: with three
    // image passes the third goes to the screen, so only A and B are used.
    auto next = [&] { return frame.current == _chainA.get() ? _chainB.get() : _chainA.get(); };
    Node* node = frame.camera ? frame.camera->node() : nullptr;
    // By index: a pass may add components to the camera's node.
    for (size_t i = 0; node && i < node->components().size(); ++i) {
        Behaviour* b = node->components()[i].get();
        if (!RunsImagePass(b)) continue;
        RenderTexture* destination = PassAfter(*node, i) ? next() : screen;
        // A pass that fails leaves the picture as it was.
        if (_world.Guard(b, "OnRenderImage",
                         [&] { b->OnRenderImage(frame.current, destination); })) {
            // After a failure `current` stays, so the next pass reads the same picture and may be
            // given the same destination again.
            frame.current = destination;
            ++_stats.imagePasses;
        }
    }
}

void FrameRenderer::PostProcess(FrameState& frame) {
    RenderTexture* screen = _screen.get();
    Node* node = frame.camera ? frame.camera->node() : nullptr;
    PostProcessing* post = node ? node->GetComponent<PostProcessing>() : nullptr;
    // The same test that PassAfter used to keep the last image pass off the screen. When Render
    // fails, `current` is unchanged and ToScreen copies it.
    if (RunsPostProcessing(post) &&
        _world.Guard(post, "OnRenderImage", [&] { post->Render(frame.current, screen); })) {
        frame.current = screen;
        _stats.postProcessed = true;
    }
}

}  // namespace engine
