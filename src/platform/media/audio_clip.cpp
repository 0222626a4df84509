/*
 * Makes clips from interleaved samples. Both ways in end in FromSamples, which checks everything
 * before it asks the World for an object, so rejected input leaves no half-filled clip behind.
 */
#include "platform/media/audio_clip.h"

#include <filesystem>

#include "platform/core/world.h"
#include "platform/media/wav_reader.h"

namespace engine {

AudioClip* AudioClip::FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int frequency) {
    if (channels < 1)
        throw EngineError("audio clip '" + name + "': " + std::to_string(channels) + " channels");
    if (frequency < 1)
        throw EngineError("audio clip '" + name + "': the sample rate " +
                          std::to_string(frequency) + " is out of range");
    // The channel check above keeps this from dividing by zero. Seven samples in two channels
    // throw; an empty vector passes and gives a clip of length 0.
    if (interleaved.size() % size_t(channels) != 0)
        throw EngineError("audio clip '" + name + "': " + std::to_string(interleaved.size()) +
                          " samples do not make whole frames of " + std::to_string(channels) +
                          " channels");
    AudioClip* clip = World::Require().CreateObject<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->frequency = frequency;
    clip->data = std::move(interleaved);
    // samples() reads `channels` and `data`, so both must be set by now. 96,000 floats in two
    // channels at 48,000 Hz are 48,000 frames, or 1 s.
    clip->length = static_cast<float>(double(clip->samples()) / frequency);
    return clip;
}

AudioClip* AudioClip::FromWavFile(const std::string& path) {
    WavData wav = ReadWavFile(path);
    return FromSamples(std::filesystem::path(path).stem().string(), std::move(wav.samples),
                       wav.channels, wav.sampleRate);
}

}  // namespace engine
