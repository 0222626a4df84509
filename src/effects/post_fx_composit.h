#pragma once
// An effect made of effects: its pass runs the components that are on, in
// order, by way of its own two working images (with none on, the destination
// still receives a copy), and a strength written into it fans out to every
// component, nested composites included.
#include "effects/fx.h"

class PostFxComposit : public Fx {
    VZ_BEHAVIOUR(PostFxComposit)
  public:
    engine::CheckedList<engine::Ref<Fx>> fxComponents;

    // Its own stored value, not read back from the components.
    float intensity() const override { return _intensity; }
    // Stores `value`, then writes it into every component, those that are off too.
    void SetIntensity(float value) override;
    void RenderFx(engine::Texture* source, engine::RenderTexture* destination) override;

    void Start() override;
    void Describe(engine::FieldVisitor& v) override;

  protected:
    engine::Ref<engine::RenderTexture> tempTexture1;
    engine::Ref<engine::RenderTexture> tempTexture2;

  private:
    // A composite that lists itself, directly or through a nested one, would
    // recurse without end; the second entry ends the step with an engine error.
    bool _busy = false;
    struct BusyScope;
};
