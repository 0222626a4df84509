#pragma once
// The optical distortion: a two-pass effect. Pass 0 draws a mask of where the
// picture bends, pass 1 the picture warped inside that mask and blended with
// the input of the previous run, which the effect keeps in `prevTexture`.
#include "effects/fx.h"

class PostFxOpticalDistort : public Fx {
    VZ_BEHAVIOUR(PostFxOpticalDistort)
  public:
    static constexpr int MASK_PASS = 0;
    static constexpr int PICTURE_PASS = 1;

    engine::Ref<engine::Material> material;
    // Made before the first frame; before the first run they hold whatever a new
    // render target holds.
    engine::Ref<engine::RenderTexture> prevTexture;
    engine::Ref<engine::RenderTexture> maskTexture;

    void Start() override;
    // "amt" = intensity, "inputScale" = intensity * 5 + 2, "_PrevTex" and
    // "_MaskTex" bound; mask pass into maskTexture, picture pass into
    // `destination`, then a plain copy of `source` into prevTexture.
    void RenderFx(engine::Texture* source, engine::RenderTexture* destination) override;
    void Describe(engine::FieldVisitor& v) override;
};
