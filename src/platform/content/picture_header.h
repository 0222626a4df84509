#pragma once
// The size a PNG or JPEG file declares, read from its header alone (PNG: the
// IHDR chunk; JPEG: the first frame header, SOF0 to SOF15), so that a picture
// can be refused before a decoder allocates for it.
#include <cstdint>
#include <span>
#include <string>

namespace engine::content {

struct PictureHeader {
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    uint32_t width = 0, height = 0;
};

// False with `error` set when the bytes are not a PNG or JPEG file or its
// header is cut short or damaged.
bool ReadPictureHeader(std::span<const uint8_t> bytes, PictureHeader& out, std::string& error);

}  // namespace engine::content
