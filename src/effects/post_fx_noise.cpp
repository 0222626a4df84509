/*
 * Both ways in, RenderFx from a chain and OnRenderImage from a camera, end in the same
 * BlitWithFloat call, so strength and material apply alike.
 */
#include "effects/post_fx_noise.h"

#include "platform/render/material.h"

void PostFxNoise::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    BlitWithFloat(material, "_Noise", intensity(), source, destination);
}

void PostFxNoise::OnRenderImage(engine::Texture* source, engine::RenderTexture* destination) {
    RenderFx(source, destination);
}

void PostFxNoise::Describe(engine::FieldVisitor& v) {
    Fx::Describe(v);
    v.Field("material", material);
}
