/*
 * Sums the playing voices into one stereo block per Mix. Start shares a clip's converted samples
 * with a new voice, and Mix moves that voice's own frame cursor along them. Finished voices leave
 * the list, and an id no longer in it counts as not playing, so Stop and SetVolume ignore it.
 */
#include "platform/media/audio_mixer.h"

#include <algorithm>

#include "platform/media/audio_clip.h"
#include "platform/media/sound_conversion.h"

namespace engine {

AudioMixer::Samples AudioMixer::Converted(const AudioClip& clip) {
    // The first conversion is kept for the mixer's lifetime; later changes to the clip's data are
    // not heard.
    const uint32_t key = clip.id().generation;
    if (auto it = _converted.find(key); it != _converted.end()) return it->second;
    Samples samples = std::make_shared<const std::vector<float>>(
        ToStereo(clip.data, clip.channels, clip.frequency, SAMPLE_RATE));
    _converted[key] = samples;
    return samples;
}

int AudioMixer::Start(const AudioClip& clip, float volume, bool loop) {
    const int id = _nextId++;
    Voice v;
    v.id = id;
    v.samples = Converted(clip);
    v.volume = volume;
    v.loop = loop;
    // A voice without samples still uses up an id but never joins the list, so IsPlaying is false
    // at once.
    if (!v.samples->empty()) _voices.push_back(std::move(v));
    return id;
}

AudioMixer::Voice* AudioMixer::Find(int voice) {
    for (Voice& v : _voices)
        if (v.id == voice) return &v;
    return nullptr;
}

void AudioMixer::Stop(int voice) {
    std::erase_if(_voices, [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::SetVolume(int voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
}

bool AudioMixer::IsPlaying(int voice) const {
    return std::any_of(_voices.begin(), _voices.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::Mix(int64_t frames) {
    // A negative count mixes nothing and leaves the position where it is.
    frames = std::max<int64_t>(0, frames);
    _block.assign(size_t(frames) * CHANNELS, 0.0f);
    for (Voice& v : _voices) {
        const std::vector<float>& s = *v.samples;
        const size_t length = s.size() / CHANNELS;
        size_t out = 0;
        // A 1,000-frame loop in a 1,600-frame block adds 1,000 frames, wraps to 0, adds 600 more
        // and stops with its cursor at 600. Without looping, the last 600 frames get nothing from
        // it.
        while (out < size_t(frames) && v.frame < length) {
            const size_t n = std::min(size_t(frames) - out, length - v.frame);
            const float* src = s.data() + v.frame * CHANNELS;
            float* dst = _block.data() + out * CHANNELS;
            for (size_t i = 0; i < n * CHANNELS; ++i) dst[i] += src[i] * v.volume;
            out += n;
            v.frame += n;
            if (v.frame == length && v.loop) v.frame = 0;
        }
    }
    // Looping voices have wrapped to 0 by now, so only those played out go.
    std::erase_if(_voices, [](const Voice& v) { return v.frame >= v.samples->size() / CHANNELS; });
    _position += frames;
}

}  // namespace engine
