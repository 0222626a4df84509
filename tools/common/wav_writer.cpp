/*
 * Builds the 44-byte header from the sample count before any sample goes out, so the file is
 * written front to back without seeking; the helpers put each number low byte first whatever the
 * machine's byte order.
 */
#include "common/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace slopetools {

namespace {
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char((v >> 24) & 0xFF)};
    out.write(b, 4);
}
void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    out.write(b, 2);
}
}  // namespace

void WriteWavMono16(const std::string& path, const std::vector<float>& samples, int sampleRate) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error(path + ": cannot write the file");
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size excludes its own first 8 bytes, hence 44 - 8 = 36; 100 samples give 236.
    Put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz gives 88200.
    Put32(out, uint32_t(sampleRate) * 2);
    Put16(out, 2);  // bytes per frame
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    for (float s : samples) {
        const float clipped = std::clamp(s, -1.0f, 1.0f);
        // Scaling by 32767 keeps +1 within int16_t, which 32768 would overflow; -1 becomes -32767,
        // stored as bytes 01 80.
        Put16(out, uint16_t(int16_t(std::lround(clipped * 32767.0f))));
    }
    if (!out) throw std::runtime_error(path + ": write failed");
}

}  // namespace slopetools
