/*
 * Adds up the playing voices into one block per Mix call, with _position marking the first sample
 * frame not yet mixed. Start and Stop only record stream positions; Mix turns them into offsets
 * within its block. A finished voice leaves the list in Mix or Stop, after which its id finds
 * nothing.
 */
#include "platform/media/audio_mixer.h"

#include <algorithm>

#include "platform/media/audio_clip.h"
#include "platform/media/sound_conversion.h"

namespace engine {

AudioMixer::Samples AudioMixer::Converted(const AudioClip& clip) {
    // The converted copy is kept as long as the mixer, so a change to a clip's data after its
    // first Start is not heard.
    const uint32_t key = clip.id().generation;
    if (auto it = _converted.find(key); it != _converted.end()) return it->second;
    Samples samples = std::make_shared<const std::vector<float>>(
        ToStereo(clip.data, clip.channels, clip.frequency, SAMPLE_RATE));
    _converted[key] = samples;
    return samples;
}

int AudioMixer::Start(const AudioClip& clip, float volume, bool loop, int64_t at) {
    const int id = _nextId++;
    Voice v;
    v.id = id;
    v.samples = Converted(clip);
    v.volume = volume;
    v.loop = loop;
    v.start = std::max(at, _position);
    // An empty clip uses up an id but gets no voice, so later calls with that id do nothing.
    if (!v.samples->empty()) _voices.push_back(std::move(v));
    return id;
}

AudioMixer::Voice* AudioMixer::Find(int voice) {
    for (Voice& v : _voices)
        if (v.id == voice) return &v;
    return nullptr;
}

void AudioMixer::Stop(int voice, int64_t at) {
    Voice* v = Find(voice);
    if (!v) return;
    if (at <= std::max(_position, v->start)) {
        std::erase_if(_voices, [voice](const Voice& o) { return o.id == voice; });
        return;
    }
    // The earliest stop wins: a later call cannot prolong the voice.
    v->stop = std::min(v->stop, at);
}

void AudioMixer::SetVolume(int voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
}

bool AudioMixer::IsPlaying(int voice) const {
    return std::any_of(_voices.begin(), _voices.end(),
                       [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::PlaysPast(int voice, int64_t at) const {
    for (const Voice& v : _voices) {
        if (v.id != voice) continue;
        if (v.loop) return v.stop > at;
        // With 1,600 of 4,000 frames played at position 1,600, 2,400 are left and the end is
        // 4,000: past 3,999, but not past 4,000.
        const int64_t left = int64_t(v.samples->size() / CHANNELS - v.frame);
        const int64_t end = std::min(std::max(v.start, _position) + left, v.stop);
        return end > at;
    }
    return false;
}

void AudioMixer::Mix(int64_t frames) {
    frames = std::max<int64_t>(0, frames);
    const int64_t end = _position + frames;
    _block.assign(size_t(frames) * CHANNELS, 0.0f);
    for (Voice& v : _voices) {
        const std::vector<float>& s = *v.samples;
        const size_t length = s.size() / CHANNELS;
        // The part of the block between the voice's start and its stop.
        size_t out = size_t(std::clamp<int64_t>(v.start - _position, 0, frames));
        const size_t until = size_t(std::clamp<int64_t>(v.stop - _position, 0, frames));
        // Each pass copies up to the end of the clip or block. A looping clip of 1,000 frames
        // fills a 1,600-frame block with 1,000, then 600, and resumes at frame 600; without the
        // loop, frame stays at the length, which marks the voice as finished below.
        while (out < until && v.frame < length) {
            const size_t n = std::min(until - out, length - v.frame);
            const float* src = s.data() + v.frame * CHANNELS;
            float* dst = _block.data() + out * CHANNELS;
            for (size_t i = 0; i < n * CHANNELS; ++i) dst[i] += src[i] * v.volume;
            out += n;
            v.frame += n;
            if (v.frame == length && v.loop) v.frame = 0;
        }
    }
    std::erase_if(_voices, [end](const Voice& v) {
        return v.frame >= v.samples->size() / CHANNELS || v.stop <= end;
    });
    // The limiter needs the full sum of the voices, so it runs after the loop.
    _limiter.Process(_block);
    _position = end;
}

}  // namespace engine
