/*
 * Draws a mask, then the warped picture, then saves the input for the next run; Start makes the
 * two images this needs.
 */
#include "effects/post_fx_optical_distort.h"

#include "effects/effect_material.h"
#include "effects/fx_targets.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"

void PostFxOpticalDistort::Start() {
    prevTexture = MakeScreenTarget("prevTexture");
    maskTexture = MakeScreenTarget("maskTexture");
}

void PostFxOpticalDistort::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    engine::Material* m = RequireMaterial(material, *this, "material");
    engine::RenderTexture* prev = prevTexture.Checked();
    engine::RenderTexture* mask = maskTexture.Checked();
    m->SetFloat("amt", intensity());
    // Strength 0 gives 2, 0.5 gives 4.5 and 1 gives 7; nothing is clamped here.
    m->SetFloat("inputScale", intensity() * 5.0f + 2.0f);
    m->SetTexture("_PrevTex", prev);
    m->SetTexture("_MaskTex", mask);
    // The mask comes first because the picture pass reads it through "_MaskTex".
    engine::Graphics::Blit(source, mask, m, MASK_PASS);
    engine::Graphics::Blit(source, destination, m, PICTURE_PASS);
    // Must stay last: copied before the picture pass, `prev` would hold the current input and the
    // blend would lose the previous one.
    engine::Graphics::Blit(source, prev);
}

void PostFxOpticalDistort::Describe(engine::FieldVisitor& v) {
    Fx::Describe(v);
    v.Field("material", material);
}
