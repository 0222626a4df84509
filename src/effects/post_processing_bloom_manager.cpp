/*
 * Keeps a switch and a strength and mirrors each write into the bloom model of a component looked
 * up once, in Awake. Without that component the values are still stored, but nothing hands them
 * over later.
 */
#include "effects/post_processing_bloom_manager.h"

#include "platform/render/post_processing.h"

void PostProcessingBloomManager::Awake() {
    _postProcessing = GetComponent<engine::PostProcessing>();
    _effectEnabled = false;
    // Only the switch is reset; the model keeps its authored strength, while intensity() returns 0
    // until the first SetIntensity.
    if (engine::BloomModel* bloom = _Bloom()) bloom->enabled = false;
}

// The pointer leads into the component's own profile, so it is fetched anew for each write and not
// kept.
engine::BloomModel* PostProcessingBloomManager::_Bloom() const {
    engine::PostProcessing* post = _postProcessing.get();
    return post ? &post->profile.bloom : nullptr;
}

void PostProcessingBloomManager::SetIntensity(float value) {
    _intensity = value;
    if (engine::BloomModel* bloom = _Bloom()) {
        engine::BloomSettings settings = bloom->settings;
        settings.intensity = value;
        bloom->settings = settings;
    }
}

void PostProcessingBloomManager::SetEffectEnabled(bool value) {
    _effectEnabled = value;
    if (engine::BloomModel* bloom = _Bloom()) bloom->enabled = value;
}
