#pragma once
// AudioClip: a sound asset: its length and its samples (interleaved floats).
// Nothing plays it on a device; sources keep time by its length, and a program
// can mix the samples into a sound track offline.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class AudioClip : public Object {
  public:
    const char* ClassName() const override { return "AudioClip"; }

    float length = 0;   // seconds
    int frequency = 0;  // samples per second and channel
    int channels = 0;
    std::vector<float> data;  // interleaved, frame by frame

    // Samples per channel.
    int samples() const {
        return channels > 0 ? static_cast<int>(data.size() / size_t(channels)) : 0;
    }

    // Both make the clip in the World of this thread. The clip of a file is
    // named after the file, without folder and extension. Bad input throws
    // EngineError naming the file and the reason (see wav_reader.h).
    static AudioClip* FromWavFile(const std::string& path);
    static AudioClip* FromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int frequency);
};

}  // namespace engine
