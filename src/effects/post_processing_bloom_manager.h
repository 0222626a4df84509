#pragma once
// One switch and one strength for the bloom of the PostProcessing component on
// its own node. Bloom is switched off on creation. Reads return the values last
// written through the manager; writes reach the bloom model only while the
// component found on creation exists.
#include "platform/core/engine.h"

namespace engine {
class PostProcessing;
struct BloomModel;
}  // namespace engine

class PostProcessingBloomManager : public engine::Behaviour {
    VZ_BEHAVIOUR(PostProcessingBloomManager)
  public:
    float intensity() const { return _intensity; }
    // Stored, then written unchanged into the bloom intensity; every other bloom
    // setting and the enabled flag stay as they are.
    void SetIntensity(float value);
    bool effectEnabled() const { return _effectEnabled; }
    // Stored, then set as the bloom model's enabled flag.
    void SetEffectEnabled(bool value);

    void Awake() override;

  private:
    // The bloom model lives inside the component's profile; the manager holds
    // the component, so a bloom model whose component was destroyed counts as
    // none rather than as freed memory.
    engine::BloomModel* _Bloom() const;

    engine::Ref<engine::PostProcessing> _postProcessing;
    float _intensity = 0.0f;
    bool _effectEnabled = false;
};
