/*
 * Stores a switch and a strength and forwards each write to the PostFxNoise found in Awake; the
 * effect keeps its own values until the first write.
 */
#include "effects/post_processing_glitch_manager.h"

#include "effects/post_fx_noise.h"

void PostProcessingGlitchManager::Awake() {
    _postFxNoise = GetComponent<PostFxNoise>();
}

void PostProcessingGlitchManager::SetIntensity(float value) {
    _intensity = value;
    if (PostFxNoise* fx = _postFxNoise.get()) fx->SetIntensity(_intensity);
}

void PostProcessingGlitchManager::SetEffectEnabled(bool value) {
    _effectEnabled = value;
    if (PostFxNoise* fx = _postFxNoise.get()) fx->on = value;
}
