#pragma once
// One switch and one strength for the glitch: drives the PostFxNoise on its own
// node, found on creation. Reads return the values last written through the
// manager, never the effect's; writes reach the effect only while it exists.
#include "effects/fwd.h"
#include "platform/core/engine.h"

class PostProcessingGlitchManager : public engine::Behaviour {
    VZ_BEHAVIOUR(PostProcessingGlitchManager)
  public:
    float intensity() const { return _intensity; }
    // Stored, then written unchanged into the effect's strength.
    void SetIntensity(float value);
    bool effectEnabled() const { return _effectEnabled; }
    // Stored, then set as the effect's `on` (never its behaviour's enabled flag).
    void SetEffectEnabled(bool value);

    void Awake() override;

  private:
    engine::Ref<PostFxNoise> _postFxNoise;
    float _intensity = 0.0f;
    bool _effectEnabled = false;
};
