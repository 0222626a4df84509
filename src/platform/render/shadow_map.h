#pragma once
// ShadowMap: the directional light's shadow, drawn by the frame renderer
// before the scene. From the light, an orthographic view over a sphere ahead
// of the camera (diameter `Light::shadowDistance`, from the camera forwards)
// draws every caster into one square target, its depth packed into RGBA8;
// receivers then sample it (3 x 3 taps) in their lit passes.
//
// A draw casts when its renderer (or indirect draw) casts and its material's
// pass is a caster pass (its fragment has an `#ifdef SHADOW_CASTER` branch
// writing `PackShadowDepth(gl_FragCoord.z)`, see builtin_shaders.h); it is
// drawn with the keyword SHADOW_CASTER and the light's matrix. A receiver's
// lit pass multiplies its direct light by `ShadowTerm(worldPosition)`, which
// reads "_ShadowMap", "_ShadowMatrix0..3" (the light's view-projection, by
// columns), "_ShadowParams" (strength, depth bias, one texel) and the draw's
// "_ReceiveShadows". Without a light that has `shadows` on, the strength is 0
// and no caster is drawn.
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/device.h"
#include "platform/render/fwd.h"

namespace engine {

class ShadowMap {
  public:
    static constexpr int SIZE = 1024;  // texels a side

    // Makes the target on `device` (the World's current one).
    explicit ShadowMap(render::Device& device);
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // The light's view-projection for `light` and `camera`.
    static glm::mat4 LightMatrix(const Light& light, const Camera& camera);

    // Draws the casters for this frame and sets the receivers' globals; with
    // `light` null or without shadows, only the globals (strength 0). Returns
    // the number of caster draws.
    int Render(const Light* light, const Camera& camera,
               const std::vector<MeshRenderer*>& renderers,
               const std::vector<IndirectDraw>& indirect);

    RenderTexture* target() const { return _target.get(); }

  private:
    void Draw(render::DrawCall& call, const Material& material, const IndirectDraw* indirect,
              int& draws);
    render::Device& _device;
    Ref<RenderTexture> _target;
};

}  // namespace engine
