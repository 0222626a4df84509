#include "platform/content/picture_header.h"

#include <cstring>

namespace engine::content {

namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian16(const uint8_t* p) {
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t BigEndian32(const uint8_t* p) {
    return BigEndian16(p) << 16 | BigEndian16(p + 2);
}

bool ReadPng(std::span<const uint8_t> b, PictureHeader& out, std::string& error) {
    // Signature, then the IHDR chunk: length, type, width, height.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return error = "damaged PNG file: no IHDR chunk at its start", false;
    out.kind = PictureHeader::Kind::Png;
    out.width = BigEndian32(b.data() + 16);
    out.height = BigEndian32(b.data() + 20);
    return true;
}

// Markers that stand alone, without a length: TEM, RST0 to RST7, SOI.
bool Standalone(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool FrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpeg(std::span<const uint8_t> b, PictureHeader& out, std::string& error) {
    size_t at = 2;
    while (true) {
        while (at < b.size() && b[at] != 0xFF) ++at;  // bytes between segments
        while (at < b.size() && b[at] == 0xFF) ++at;  // fill bytes
        if (at >= b.size()) break;
        const uint8_t marker = b[at++];
        if (Standalone(marker)) continue;
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image, start of scan
        if (b.size() - at < 2) break;
        const size_t length = BigEndian16(b.data() + at);
        if (length < 2 || length > b.size() - at) break;
        if (FrameHeader(marker)) {
            // Precision, height, width.
            if (length < 7)
                return error = "damaged JPEG file: its frame header is too short", false;
            out.kind = PictureHeader::Kind::Jpeg;
            out.height = BigEndian16(b.data() + at + 3);
            out.width = BigEndian16(b.data() + at + 5);
            return true;
        }
        at += length;
    }
    return error = "damaged JPEG file: no frame header before its image data", false;
}

}  // namespace

bool ReadPictureHeader(std::span<const uint8_t> bytes, PictureHeader& out, std::string& error) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0)
        return ReadPng(bytes, out, error);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ReadJpeg(bytes, out, error);
    return error = "not a PNG or JPEG file", false;
}

}  // namespace engine::content
