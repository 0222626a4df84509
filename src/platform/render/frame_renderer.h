#pragma once
// FrameRenderer: draws each frame of a World, in its Render phase, into a
// screen-sized picture the player reads back (`screen()`).
//
// Each frame: draw the casters into the first light's shadow map when it has
// shadows on (shadow_map.h); clear the scene target with the main camera's background colour;
// draw any MeshRenderer on a node named "BackgroundPlane" first, without depth,
// then every other active MeshRenderer (a SkinnedMeshRenderer only when its
// posed bounds reach into the view) and the indirect draws queued during
// the frame, all from the main camera; run the camera image pass chain (the
// behaviours on the camera's node that want it, enabled, in component order,
// each from one picture into the next) after the scene drawers (particles);
// then the camera's PostProcessing when
// one of its effects is on. The last of these passes draws straight into the
// screen (a copy brings the picture there only when none ran); then the UI
// overlays, the behaviours' OnGUI and the GUI drawers, onto the screen.
// Every render target is made in the constructor; none per frame.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/render/device.h"
#include "platform/render/fwd.h"
#include "platform/render/graphics.h"
#include "platform/render/indirect_draw.h"

namespace engine {

class FrameRenderer {
  public:
    using ScreenDrawer = std::function<void(RenderTexture* screen)>;

    // Lends itself to `world` (a service and a Render hook, both withdrawn when
    // the renderer goes), lends `device` as the World's device when it has none,
    // and sets the Screen size. The World must be the current one.
    FrameRenderer(World& world, render::Device& device, int width, int height);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // The finished picture of the last frame.
    RenderTexture* screen() const { return _screen.get(); }
    int width() const { return _width; }
    int height() const { return _height; }
    render::Device& device() const { return _device; }

    // UI drawers (images, text), called in order after the effects.
    void AddOverlay(ScreenDrawer drawer) { _overlays.push_back(std::move(drawer)); }
    // Called after the behaviours' OnGUI, to draw what they issued.
    void AddGuiDrawer(ScreenDrawer drawer) { _guiDrawers.push_back(std::move(drawer)); }
    // 3D drawers (particles), called in the scene pass after the meshes, before
    // the camera image passes: the scene target, projection * view, the camera.
    using SceneDrawer =
        std::function<void(RenderTexture* scene, const glm::mat4& viewProjection, Camera& camera)>;
    void AddSceneDrawer(SceneDrawer drawer) { _sceneDrawers.push_back(std::move(drawer)); }

    // Graphics::DrawMeshInstancedIndirect during a frame lands here; drawn in
    // that frame's scene pass, unless the bounds are outside the camera's view.
    void QueueIndirect(Mesh* mesh, int submesh, Material* material, const Bounds& bounds,
                       ComputeBuffer* args, int argsOffset,
                       const IndirectDrawOptions& options = {});

    // Ambient light of the lit shader ("_AmbientColor").
    Color ambientColor{0.2f, 0.2f, 0.2f, 1.0f};

    // What the last frame drew.
    struct Stats {
        int meshDraws = 0;
        int indirectDraws = 0;
        int culledIndirect = 0;
        int culledSkinned = 0;  // skinned renderers whose posed bounds lie outside the view
        int shadowCasters = 0;  // caster draws into the shadow map
        int imagePasses = 0;
        bool postProcessed = false;
    };
    const Stats& lastFrame() const { return _stats; }

    // The whole frame, as the Render hook runs it.
    void Render();

    ShadowMap& shadowMap() const { return *_shadowMap; }

  private:
    void DrawScene(Camera* camera);
    void DrawRenderer(MeshRenderer* renderer, const glm::mat4& vp, bool background);
    void DrawQueued(const glm::mat4& vp);
    // The camera image pass chain and bloom, ending in the screen picture.
    void ImagePasses(Camera* camera);

    World& _world;
    render::Device& _device;
    int _width, _height;
    Ref<RenderTexture> _scene, _chainA, _chainB, _screen;
    std::vector<ScreenDrawer> _overlays, _guiDrawers;
    std::vector<SceneDrawer> _sceneDrawers;
    std::vector<IndirectDraw> _queue;
    std::unique_ptr<ShadowMap> _shadowMap;
    std::vector<MeshRenderer*> _background, _renderers;  // reused every frame
    Stats _stats;
    Registration _deviceLoan, _loan, _render;
};

}  // namespace engine
