#pragma once
// A full-screen image effect: an on switch, a strength and one drawing
// operation. By itself an Fx passes the picture through unchanged; the stack
// and the composite apply the effects of their lists that are on.
#include <string>

#include "platform/core/engine.h"

namespace engine {
class Material;
class RenderTexture;
class Texture;
}  // namespace engine

class Fx : public engine::Behaviour {
    VZ_BEHAVIOUR(Fx)
  public:
    // Whether a stack or a composite applies this effect. Only this flag decides:
    // the behaviour's own enabled flag plays no part.
    bool on = false;

    virtual float intensity() const { return _intensity; }
    // Stored unchanged: the 0 to 1 range binds only the authored value.
    virtual void SetIntensity(float value) { _intensity = value; }
    // Draws `source` into `destination`; the two are never the same image.
    virtual void RenderFx(engine::Texture* source, engine::RenderTexture* destination);

    void Describe(engine::FieldVisitor& v) override;

  protected:
    float _intensity = 0.0f;

    // Sets `property` to `value` on `material` (a MissingReferenceError when the
    // effect has none), then copies `source` into `destination` through all of
    // the material's passes.
    void BlitWithFloat(const engine::Ref<engine::Material>& material, const std::string& property,
                       float value, engine::Texture* source,
                       engine::RenderTexture* destination) const;
};
