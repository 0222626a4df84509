#include "platform/content/exr_header.h"

#include <zlib.h>

#include <algorithm>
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

// Four 32-bit channels: what a vertex animation holds, and so the most a
// chunk's lines are unpacked to per pixel.
constexpr uint64_t MAX_PIXEL_BYTES = 16;

// The channel list: for each channel its name, pixel type (0 uint, 1 half,
// 2 float), linear flag, three reserved bytes and x and y sampling; a zero
// byte ends it. Adds up the bytes of a pixel; subsampled channels are refused
// (a vertex animation has one value per vertex and frame).
bool ReadChannels(std::string_view list, ExrLayout& layout, std::string& error) {
    size_t at = 0;
    layout.pixelBytes = 0;
    for (;;) {
        if (at >= list.size()) {
            error = "the channel list is cut short";
            return false;
        }
        if (list[at] == '\0') return true;
        std::string_view name;
        if (!ReadName(list, at, 255, name) || list.size() - at < 16) {
            error = "the channel list is cut short";
            return false;
        }
        const int32_t type = ReadInt(list, at), xSampling = ReadInt(list, at + 8),
                      ySampling = ReadInt(list, at + 12);
        at += 16;
        if (type < 0 || type > 2) {
            error = "channel '" + std::string(name) + "' has pixel type " + std::to_string(type);
            return false;
        }
        if (xSampling != 1 || ySampling != 1) {
            error = "channel '" + std::string(name) + "' is subsampled";
            return false;
        }
        layout.pixelBytes += type == 1 ? 2 : 4;
        if (layout.pixelBytes > MAX_PIXEL_BYTES) {
            error = "channels of more than " + std::to_string(MAX_PIXEL_BYTES) +
                    " bytes a pixel (a vertex animation has R, G, B and A)";
            return false;
        }
    }
}

uint64_t ReadUint64(std::string_view bytes, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return v;
}

// Lines per chunk and the most a chunk's data can unpack to per packed byte.
struct Packing {
    int lines;
    uint64_t ratio;
};
bool PackingOf(int compression, Packing& out) {
    switch (compression) {
        case 0:  // none
            return out = {1, 1}, true;
        case 1:  // RLE: a count byte and a value make at most 128 bytes
            return out = {1, 64}, true;
        case 2:  // ZIPS: zlib, whose best is 1032 to one
            return out = {1, 1032}, true;
        case 3:  // ZIP
            return out = {16, 1032}, true;
        default:
            return false;
    }
}

// The bytes RLE data unpacks to: a signed count byte, then -count literal
// bytes, or one byte repeated count + 1 times. -1 when it is cut short.
int64_t RleLength(std::string_view data) {
    int64_t out = 0;
    for (size_t at = 0; at < data.size();) {
        const auto count = static_cast<signed char>(data[at++]);
        const size_t take = count < 0 ? size_t(-int(count)) : 1;
        if (data.size() - at < take) return -1;
        out += count < 0 ? -int64_t(count) : int64_t(count) + 1;
        at += take;
    }
    return out;
}

// The bytes zlib data inflates to, counting at most `most` + 1 of them (into
// a small scratch buffer, so more than `most` means too many): -1 when the
// stream is broken or cut short.
int64_t ZlibLength(std::string_view data, uint64_t most) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -1;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    unsigned char scratch[16384];
    int status = Z_OK;
    while (status == Z_OK && z.total_out <= most) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
    }
    const bool whole = status == Z_STREAM_END || (status == Z_OK && z.total_out > most);
    const int64_t length = whole ? int64_t(z.total_out) : -1;
    inflateEnd(&z);
    return length;
}

}  // namespace

bool CheckExrData(std::istream& file, uint64_t fileBytes, const ExrLayout& layout,
                  std::string& error) {
    Packing packing{};
    if (!PackingOf(layout.compression, packing)) {
        error = "compression " + std::to_string(layout.compression) +
                " (only none, RLE, ZIPS and ZIP are read)";
        return false;
    }
    const uint64_t chunks =
        (uint64_t(layout.height) + uint64_t(packing.lines) - 1) / uint64_t(packing.lines);
    const uint64_t tableEnd = layout.headerBytes + 8 * chunks;
    if (tableEnd > fileBytes) {
        error = "the file ends inside its table of " + std::to_string(chunks) + " chunks";
        return false;
    }
    std::string table(size_t(8 * chunks), '\0');
    file.clear();
    if (!file.seekg(std::streamoff(layout.headerBytes)) ||
        !file.read(table.data(), std::streamsize(table.size()))) {
        error = "cannot read the table of chunks";
        return false;
    }
    const uint64_t lineBytes = uint64_t(layout.width) * layout.pixelBytes;
    uint64_t packedInAll = 0;
    for (uint64_t i = 0; i < chunks; ++i) {
        const uint64_t offset = ReadUint64(table, size_t(8 * i));
        const std::string chunk = "chunk " + std::to_string(i) + " of " + std::to_string(chunks);
        if (offset < tableEnd || offset > fileBytes || fileBytes - offset < 8) {
            error = chunk + " starts at byte " + std::to_string(offset) + ", outside the file's " +
                    std::to_string(fileBytes);
            return false;
        }
        char head[8];
        if (!file.seekg(std::streamoff(offset)) || !file.read(head, 8)) {
            error = "cannot read " + chunk;
            return false;
        }
        const std::string_view h(head, 8);
        const int64_t firstLine = layout.yMin + int64_t(i) * packing.lines;
        const int32_t y = ReadInt(h, 0), packed = ReadInt(h, 4);
        const uint64_t lines = std::min<uint64_t>(uint64_t(packing.lines),
                                                  uint64_t(layout.height) - i * packing.lines);
        const uint64_t unpacked = lines * lineBytes;
        if (y != firstLine) {
            error =
                chunk + " says line " + std::to_string(y) + ", not " + std::to_string(firstLine);
            return false;
        }
        if (packed <= 0 || uint64_t(packed) > fileBytes - offset - 8) {
            error = chunk + " of " + std::to_string(packed) + " bytes runs past the file";
            return false;
        }
        // Raw data when packing did not pay; else at least what the method
        // can unpack to the chunk's lines.
        const bool raw = uint64_t(packed) == unpacked;
        if (uint64_t(packed) > unpacked || (!raw && uint64_t(packed) * packing.ratio < unpacked)) {
            error = chunk + " holds " + std::to_string(packed) + " bytes for " +
                    std::to_string(lines) + " lines of " + std::to_string(lineBytes) +
                    " bytes: the pixel data is shorter than the data window";
            return false;
        }
        // The packed data itself must unpack to the chunk's lines exactly:
        // OpenEXR would take fewer bytes and leave the rest of the picture
        // as it found it.
        if (!raw) {
            std::string data(size_t(packed), '\0');
            if (!file.read(data.data(), std::streamsize(data.size()))) {
                error = "cannot read " + chunk;
                return false;
            }
            const int64_t length =
                layout.compression == 1 ? RleLength(data) : ZlibLength(data, unpacked);
            if (length < 0 || uint64_t(length) < unpacked) {
                error = chunk + " unpacks to " +
                        (length < 0 ? std::string("a broken stream")
                                    : std::to_string(length) + " bytes") +
                        ", not the " + std::to_string(unpacked) + " of its " +
                        std::to_string(lines) +
                        " lines: the pixel data is shorter than the data window";
                return false;
            }
            if (uint64_t(length) > unpacked) {
                error = chunk + " unpacks to more than the " + std::to_string(unpacked) +
                        " bytes of its " + std::to_string(lines) + " lines";
                return false;
            }
        }
        packedInAll += 8 + uint64_t(packed);
    }
    if (packedInAll > fileBytes - tableEnd) {
        error = "the chunks take " + std::to_string(packedInAll) + " bytes, more than the " +
                std::to_string(fileBytes - tableEnd) + " after the header";
        return false;
    }
    return true;
}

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
        if (name == "compression") {
            if (type != "compression" || size != 1) {
                error = "the compression is not one byte";
                return false;
            }
            layout.compression = static_cast<unsigned char>(bytes[at]);
        }
        if (name == "channels" && !ReadChannels(bytes.substr(at, size_t(size)), layout, error))
            return false;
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
            layout.yMin = yMin;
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
    if (layout.compression < 0 || layout.pixelBytes == 0) {
        error = "the header has no compression or no channels";
        return false;
    }
    layout.headerBytes = at + 1;
    return true;
}

}  // namespace engine::content
