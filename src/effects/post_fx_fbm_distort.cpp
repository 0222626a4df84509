/*
 * Draws through BlitWithFloat and reads intensity() anew at each run, so a changed strength shows
 * from the next draw on.
 */
#include "effects/post_fx_fbm_distort.h"

#include "platform/render/material.h"

void PostFxFBMDistort::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    BlitWithFloat(material, "_Distortion", intensity(), source, destination);
}

void PostFxFBMDistort::Describe(engine::FieldVisitor& v) {
    Fx::Describe(v);
    v.Field("material", material);
}
