#include "platform/media/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

PeakLimiter::PeakLimiter(int sampleRate)
    : _release(float(1.0 - std::exp(-1.0 / (RELEASE_SECONDS * sampleRate)))) {}

void PeakLimiter::Process(std::vector<float>& stereo) {
    const size_t frames = stereo.size() / 2;
    // The most gain each sample frame may have: 1, or for a peak past the
    // ceiling the gain that brings it to the ceiling, reached along a ramp
    // over the frames before it.
    _ramp.assign(frames, 1.0f);
    bool any = false;
    for (size_t j = 0; j < frames; ++j) {
        const float peak = std::max(std::abs(stereo[2 * j]), std::abs(stereo[2 * j + 1]));
        if (!(peak > CEILING)) continue;
        any = true;
        const float needed = CEILING / peak;
        const size_t from = j >= size_t(ATTACK_FRAMES) ? j - ATTACK_FRAMES : 0;
        for (size_t i = from; i <= j; ++i) {
            const float ahead = float(j - i) / float(ATTACK_FRAMES);
            _ramp[i] = std::min(_ramp[i], needed + (1.0f - needed) * ahead);
        }
    }
    if (!any && _gain == 1.0f) return;  // the common case: nothing to do
    float g = _gain;
    for (size_t i = 0; i < frames; ++i) {
        g = std::min(g + (1.0f - g) * _release, _ramp[i]);
        // Within 0.01 dB of 1 the gain is back: the last step is not heard,
        // and from there on the sound passes to the bit.
        if (g > 1.0f - 1e-3f && _ramp[i] == 1.0f) g = 1.0f;
        stereo[2 * i] *= g;
        stereo[2 * i + 1] *= g;
    }
    _gain = g;
}

}  // namespace engine
