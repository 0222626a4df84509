#pragma once
// The glitch: its shader displaces blocks of the picture and splits its
// colours, both scaled by the strength.
#include "effects/fx.h"

class PostFxGlitch : public Fx {
    VZ_BEHAVIOUR(PostFxGlitch)
  public:
    engine::Ref<engine::Material> material;

    // "_Distortion" = intensity, then a copy through all of the material's passes.
    void RenderFx(engine::Texture* source, engine::RenderTexture* destination) override;
    void Describe(engine::FieldVisitor& v) override;
};
