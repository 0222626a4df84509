#pragma once
// The fBM-noise distortion: its shader offsets the picture's coordinates by
// fractal noise scaled by the strength.
#include "effects/fx.h"

class PostFxFBMDistort : public Fx {
    VZ_BEHAVIOUR(PostFxFBMDistort)
  public:
    engine::Ref<engine::Material> material;

    // "_Distortion" = intensity, then a copy through all of the material's passes.
    void RenderFx(engine::Texture* source, engine::RenderTexture* destination) override;
    void Describe(engine::FieldVisitor& v) override;
};
