#pragma once
// Writes sounds as WAV files: RIFF/WAVE, PCM, mono, 16 bits, the form the
// engine's WAV reader and every player take.
#include <string>
#include <vector>

namespace slopetools {

// `samples` in [-1, 1] (clipped beyond). Throws std::runtime_error naming the
// file when it cannot be written.
void WriteWavMono16(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace slopetools
