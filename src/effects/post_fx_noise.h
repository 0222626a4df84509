#pragma once
// The noise effect: its shader adds film grain and scan lines scaled by the
// strength. It works in a stack or a composite like any effect, and also as a
// camera image pass of its own on a camera's node, where `on` plays no part.
#include "effects/fx.h"

class PostFxNoise : public Fx {
    VZ_BEHAVIOUR(PostFxNoise)
  public:
    PostFxNoise() { _wantsImagePass = true; }

    engine::Ref<engine::Material> material;

    // "_Noise" = intensity, then a copy through all of the material's passes.
    void RenderFx(engine::Texture* source, engine::RenderTexture* destination) override;
    void OnRenderImage(engine::Texture* source, engine::RenderTexture* destination) override;
    void Describe(engine::FieldVisitor& v) override;
};
