#include "platform/content/exr_header.h"

#include <cstring>

namespace engine::content {

namespace {

constexpr unsigned char MAGIC[4] = {0x76, 0x2f, 0x31, 0x01};
constexpr uint32_t VERSION_NUMBER = 2;
// Version flags: tiled single part, long names, deep data, several parts.
constexpr uint32_t TILED = 0x200, LONG_NAMES = 0x400, DEEP = 0x800, MULTIPART = 0x1000;

int32_t ReadInt(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// A null-terminated name of at most `longest` characters at `at`; false when
// it is longer or runs past the bytes.
bool ReadName(std::string_view bytes, size_t& at, size_t longest, std::string_view& name) {
    const size_t end = bytes.find('\0', at);
    if (end == std::string_view::npos || end - at > longest) return false;
    name = bytes.substr(at, end - at);
    at = end + 1;
    return true;
}

}  // namespace

bool ScanExrHeader(std::string_view bytes, ExrLayout& layout, std::string& error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
        error = "not an OpenEXR image (no magic number)";
        return false;
    }
    const auto version = static_cast<uint32_t>(ReadInt(bytes, 4));
    if ((version & 0xff) != VERSION_NUMBER) {
        error = "OpenEXR version " + std::to_string(version & 0xff) + " (only 2 is read)";
        return false;
    }
    if (version & (TILED | DEEP | MULTIPART)) {
        error = "a tiled, deep or multi-part OpenEXR image (only one part of scan lines is read)";
        return false;
    }
    const size_t longest = (version & LONG_NAMES) ? 255 : 31;
    bool window = false;
    size_t at = 8;
    for (;;) {
        if (at >= bytes.size()) {
            error = "the header is cut short";
            return false;
        }
        if (bytes[at] == '\0') break;  // the header's end
        std::string_view name, type;
        if (!ReadName(bytes, at, longest, name) || !ReadName(bytes, at, longest, type) ||
            bytes.size() - at < 4) {
            error = "an attribute's name or type is cut short or too long";
            return false;
        }
        const int32_t size = ReadInt(bytes, at);
        at += 4;
        if (size < 0 || uint64_t(size) > bytes.size() - at) {
            error = "attribute '" + std::string(name) + "' of " + std::to_string(size) +
                    " bytes runs past the file";
            return false;
        }
        if (name == "dataWindow") {
            if (window) {
                error = "the header has two dataWindows";
                return false;
            }
            if (type != "box2i" || size != 16) {
                error = "the dataWindow is not a box of 4 integers";
                return false;
            }
            const int64_t xMin = ReadInt(bytes, at), yMin = ReadInt(bytes, at + 4),
                          xMax = ReadInt(bytes, at + 8), yMax = ReadInt(bytes, at + 12);
            layout.width = xMax - xMin + 1;
            layout.height = yMax - yMin + 1;
            window = true;
        }
        at += size_t(size);
    }
    if (!window) {
        error = "the header has no dataWindow";
        return false;
    }
    if (layout.width <= 0 || layout.height <= 0) {
        error = "the dataWindow is empty";
        return false;
    }
    layout.headerBytes = at + 1;
    return true;
}

}  // namespace engine::content
