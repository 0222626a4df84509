#pragma once
// Reading WAV files: RIFF/WAVE with PCM integer samples of 8, 16, 24 or 32 bits
// or IEEE float samples of 32 or 64 bits (also in the extensible format), any
// number of channels. Samples come out as interleaved floats, integers scaled to
// [-1, 1). Bad input throws EngineError "<source>: byte <offset>: <reason>",
// the offset being the start of the chunk at fault.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int format = 0;  // 1: PCM integers, 3: IEEE float
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<float> samples;  // interleaved, frame by frame
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// `source` names the input in messages (a file path).
WavData ReadWav(std::span<const uint8_t> bytes, const std::string& source);
WavData ReadWavFile(const std::string& path);

}  // namespace engine
