/*
 * Holds what the effects share: the plain copy used when RenderFx is not overridden, the described
 * fields, and the helper through which effects with a single shader value draw.
 */
#include "effects/fx.h"

#include "effects/effect_material.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"

void Fx::RenderFx(engine::Texture* source, engine::RenderTexture* destination) {
    engine::Graphics::Blit(source, destination);
}

void Fx::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("on", on);
    v.Field("_intensity", _intensity);
}

// The material is checked first, so a missing one throws before anything is drawn.
void Fx::BlitWithFloat(const engine::Ref<engine::Material>& material, const std::string& property,
                       float value, engine::Texture* source,
                       engine::RenderTexture* destination) const {
    engine::Material* m = RequireMaterial(material, *this, "material");
    m->SetFloat(property, value);
    engine::Graphics::Blit(source, destination, m);
}
