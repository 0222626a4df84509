#pragma once
// FrameRenderer: draws each frame of a World, in its Render phase, into a
// screen-sized picture the player reads back (`screen()`).
//
// Each frame runs the passes of PASS_ORDER, in that order: clear the scene
// target with the main camera's background colour; draw the casters into the
// first light's shadow map when it has shadows on (shadow_map.h); draw the
// camera picture (the renderer SetCameraPicture names) without depth, then
// every other active MeshRenderer (a SkinnedMeshRenderer only when its posed
// bounds reach into the view) and the indirect draws queued during the frame,
// all from the main camera, then the scene drawers (particles); run the
// camera image pass chain (the behaviours on the camera's node that want it,
// enabled, in component order, each from one picture into the next), then the
// camera's PostProcessing when one of its effects is on. The last of these
// passes draws straight into the screen (a copy brings the picture there
// only when none ran); then the UI overlays, the behaviours' OnGUI and the
// GUI drawers, onto the screen. Every render target is made in the
// constructor; none per frame.
#include <array>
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
    // A frame's passes. Which pass a draw belongs to is the renderer's to say:
    // a mesh is in CameraPicture because it was named by SetCameraPicture, not
    // by its node's name or by when it was made.
    enum class Pass {
        Clear,           // the scene target, colour and depth
        ShadowMap,       // the first shadowing light's casters into its map
        CameraPicture,   // the camera picture, behind everything, without depth
        Meshes,          // every other mesh renderer, with depth
        Indirect,        // the draws queued during the frame
        SceneDrawers,    // particles and the other 3D drawers
        ImagePasses,     // the camera node's image pass chain
        PostProcessing,  // the camera's bloom, into the screen
        ToScreen,        // a copy, when no pass above ended in the screen
        Overlays,        // the UI
        Gui,             // the behaviours' OnGUI, then the GUI drawers
    };
    // The order Render runs them in.
    static constexpr std::array<Pass, 11> PASS_ORDER = {
        Pass::Clear,        Pass::ShadowMap,   Pass::CameraPicture,  Pass::Meshes,   Pass::Indirect,
        Pass::SceneDrawers, Pass::ImagePasses, Pass::PostProcessing, Pass::ToScreen, Pass::Overlays,
        Pass::Gui};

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

    // The renderer drawn in the CameraPicture pass (nullptr: none). It stays
    // out of the Meshes pass; a destroyed one draws nothing.
    void SetCameraPicture(MeshRenderer* renderer);
    MeshRenderer* cameraPicture() const;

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
    // What the passes of one frame share.
    struct FrameState {
        Camera* camera = nullptr;
        Light* light = nullptr;
        glm::mat4 viewProjection{1.0f};
        RenderTexture* current = nullptr;  // the picture the last pass made
    };
    void RunPass(Pass pass, FrameState& frame);
    // The active mesh renderers and the first light, for this frame.
    void Gather(FrameState& frame);
    void DrawRenderer(MeshRenderer* renderer, const glm::mat4& vp, bool background);
    void DrawQueued(const glm::mat4& vp);
    // The camera image pass chain, then bloom, the last of them into the screen.
    void ImagePasses(FrameState& frame);
    void PostProcess(FrameState& frame);

    World& _world;
    render::Device& _device;
    int _width, _height;
    Ref<RenderTexture> _scene, _chainA, _chainB, _screen;
    std::vector<ScreenDrawer> _overlays, _guiDrawers;
    std::vector<SceneDrawer> _sceneDrawers;
    std::vector<IndirectDraw> _queue;
    std::unique_ptr<ShadowMap> _shadowMap;
    Ref<MeshRenderer> _cameraPicture;
    std::vector<MeshRenderer*> _renderers;  // reused every frame
    Stats _stats;
    Registration _deviceLoan, _loan, _render;
};

}  // namespace engine
