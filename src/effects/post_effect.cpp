/*
 * Draws the camera picture through one authored material. RequireMaterial runs before the copy, so
 * a pass without a material throws and leaves `dest` undrawn.
 */
#include "effects/post_effect.h"

#include "effects/effect_material.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"

void PostEffect::OnRenderImage(engine::Texture* source, engine::RenderTexture* dest) {
    engine::Graphics::Blit(source, dest, RequireMaterial(_material, *this, "_material"));
}

void PostEffect::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("_material", _material);
}
