/*
 * Hands its material and its current strength to BlitWithFloat; a missing material throws before
 * anything is drawn.
 */
#include "effects/post_fx_glitch.h"

#include "platform/render/material.h"

void PostFxGlitch::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    BlitWithFloat(material, "_Distortion", intensity(), source, destination);
}

void PostFxGlitch::Describe(engine::FieldVisitor& v) {
    Fx::Describe(v);
    v.Field("material", material);
}
