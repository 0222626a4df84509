/*
 * Turns the bytes of a WAV file into interleaved floats in two passes. The first walks the chunks,
 * noting the format and where the samples lie; the second decodes them once the format has been
 * checked. Every fault is thrown as an EngineError carrying a byte offset, so a returned result is
 * always complete. Reading from a path loads the whole file and hands it to the same code.
 */
#include "platform/media/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/errors.h"
#include "platform/core/whole_file.h"

namespace engine {

namespace {

constexpr int FORMAT_PCM = 1;
constexpr int FORMAT_FLOAT = 3;
constexpr int FORMAT_EXTENSIBLE = 0xFFFE;

// Builds the value byte by byte, low byte first, so neither the host's byte order nor the
// pointer's alignment matters. The caller must have checked that the bytes are there.
uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// Keeps a reference to the source name, so it must not outlive the string it was made from.
struct Fault {
    const std::string& source;
    [[noreturn]] void operator()(size_t offset, const std::string& reason) const {
        throw EngineError(source + ": byte " + std::to_string(offset) + ": " + reason);
    }
};

struct Format {
    size_t offset = 0;  // of the fmt chunk
    int tag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Only the chunk's length is checked here; the values wait for CheckFormat. `offset` is that of
// the chunk's header, eight bytes before `p`.
Format ReadFormat(const uint8_t* p, size_t size, size_t offset, const Fault& fault) {
    if (size < 16)
        fault(offset, "fmt chunk of " + std::to_string(size) + " bytes is too short (16 needed)");
    Format f;
    f.offset = offset;
    f.tag = static_cast<int>(U16(p));
    f.channels = static_cast<int>(U16(p + 2));
    f.sampleRate = U32(p + 4);
    f.blockAlign = static_cast<int>(U16(p + 12));
    f.bits = static_cast<int>(U16(p + 14));
    if (f.tag == FORMAT_EXTENSIBLE) {
        // The real format is the first two bytes of the sub-format GUID.
        if (size < 40)
            fault(offset, "extensible fmt chunk of " + std::to_string(size) +
                              " bytes is too short (40 needed)");
        f.tag = static_cast<int>(U16(p + 24));
    }
    return f;
}

// Decode and the frame count rely on these checks. With at least one channel of at least 8 bits, a
// matching block align is never zero, so ReadWav can divide by it. Stereo at 16 bits must give 2 ×
// 16 / 8 = 4.
void CheckFormat(const Format& f, const Fault& fault) {
    const bool pcm =
        f.tag == FORMAT_PCM && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool flt = f.tag == FORMAT_FLOAT && (f.bits == 32 || f.bits == 64);
    if (!pcm && !flt)
        fault(f.offset, "unsupported format " + std::to_string(f.tag) + " with " +
                            std::to_string(f.bits) + " bits");
    if (f.channels == 0) fault(f.offset, "the format has no channels");
    if (f.sampleRate == 0 || f.sampleRate > 1000000)
        fault(f.offset, "the sample rate " + std::to_string(f.sampleRate) + " is out of range");
    if (f.blockAlign != f.channels * f.bits / 8)
        fault(f.offset, "block align " + std::to_string(f.blockAlign) + " does not match " +
                            std::to_string(f.channels) + " channels of " + std::to_string(f.bits) +
                            " bits");
}

float Decode(const uint8_t* p, const Format& f) {
    if (f.tag == FORMAT_FLOAT) {
        if (f.bits == 32) {
            uint32_t u = U32(p);
            float v;
            std::memcpy(&v, &u, sizeof v);
            return v;
        }
        uint64_t u = uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32;
        double v;
        std::memcpy(&v, &u, sizeof v);
        // A double past a float's range has no float to become.
        if (!std::isfinite(v)) return 0.0f;
        const double most = std::numeric_limits<float>::max();
        // Converting an out-of-range double to float is undefined, hence the clamp: 1e300 becomes
        // the largest float.
        return static_cast<float>(std::clamp(v, -most, most));
    }
    switch (f.bits) {
        case 8:  // unsigned, centred on 128
            // Byte 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(U16(p))) / 32768.0f;
        case 24: {
            // The three bytes fill the top of the word, so the shift back down copies the sign: FF
            // FF FF becomes 0xFFFFFF00, then -1.
            const int32_t v =
                int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default:
            return float(double(int32_t(U32(p))) / 2147483648.0);
    }
}

}  // namespace

WavData ReadWav(std::span<const uint8_t> bytes, const std::string& source) {
    const Fault fault{source};
    const uint8_t* b = bytes.data();
    const size_t n = bytes.size();
    // The length test comes first, so the comparisons never read past a short or empty input.
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        fault(0, "not a RIFF/WAVE file");

    bool haveFormat = false, haveData = false;
    Format format;
    size_t dataBegin = 0, dataSize = 0;
    size_t at = 12;
    while (at < n) {
        if (n - at < 8) {
            if (haveData) break;  // trailing padding after the samples
            fault(at, "truncated chunk header");
        }
        const std::string id(reinterpret_cast<const char*>(b + at), 4);
        const size_t size = U32(b + at + 4);
        const size_t body = at + 8;
        const size_t present = n - body;
        if (id == "data") {
            // Tested ahead of the general case below, so a cut-off data chunk is an error even
            // when everything else has been found.
            if (size > present)
                fault(at, "truncated data chunk (declares " + std::to_string(size) + " bytes, " +
                              std::to_string(present) + " present)");
            haveData = true;
            // Only the place is noted, as the fmt chunk may still follow. A later data chunk
            // replaces an earlier one.
            dataBegin = body;
            dataSize = size;
        } else if (size > present) {
            if (haveData && haveFormat) break;  // damage after everything we need
            fault(at, "truncated '" + id + "' chunk (declares " + std::to_string(size) +
                          " bytes, " + std::to_string(present) + " present)");
        } else if (id == "fmt ") {
            format = ReadFormat(b + body, size, at, fault);
            haveFormat = true;
        }
        // A 5-byte chunk at 12 puts the next at 12 + 8 + 5 + 1 = 26. If the final pad byte is
        // absent, this lands one past the end and the loop stops.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) fault(n, "no fmt chunk");
    if (!haveData) fault(n, "no data chunk");
    CheckFormat(format, fault);

    WavData out;
    out.format = format.tag;
    out.channels = format.channels;
    out.sampleRate = static_cast<int>(format.sampleRate);
    out.bitsPerSample = format.bits;
    // A partial frame at the end of the data is dropped.
    const size_t frames = dataSize / static_cast<size_t>(format.blockAlign);
    const size_t width = static_cast<size_t>(format.bits / 8);
    // Ten data bytes with a block align of 4 make 2 frames, so 4 samples in stereo; the loop then
    // reads 8 bytes and stays inside the chunk.
    out.samples.resize(frames * static_cast<size_t>(format.channels));
    const uint8_t* p = b + dataBegin;
    for (float& s : out.samples) {
        s = Decode(p, format);
        p += width;
    }
    return out;
}

WavData ReadWavFile(const std::string& path) {
    std::string text, error;
    if (!ReadTextFile(path, text, error)) throw EngineError(path + ": cannot open: " + error);
    // The span only borrows `text`, which lives until ReadWav has returned samples of its own.
    return ReadWav(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), path);
}

}  // namespace engine
