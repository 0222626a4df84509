#pragma once
// The layout of an OpenEXR file, read from its header by hand before OpenEXR
// opens it: OpenEXR sizes its tables and buffers from the header's data
// window, so a hostile header could make it allocate without bound. The scan
// accepts a single-part scan-line image only (what WriteVatFiles writes) and
// holds every attribute to the bytes that are there. The data check then
// holds the pixel data the header promises to the bytes the file has.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace engine::content {

struct ExrLayout {
    int64_t width = 0, height = 0;  // of the data window
    int64_t yMin = 0;               // the window's first line
    int compression = -1;           // OpenEXR's number (0 none, 1 RLE, 2 ZIPS, 3 ZIP, ...)
    uint64_t pixelBytes = 0;        // of one pixel, all channels together
    size_t headerBytes = 0;         // magic, version and attributes
};

// False with `error` set (the reason, for a ContentError of the file) when
// the bytes are not such an image or its header runs past them. `bytes` may
// be the file's first bytes only: a header that does not end inside them is
// "cut short".
bool ScanExrHeader(std::string_view bytes, ExrLayout& layout, std::string& error);

// Reads the line offset table after the header and each chunk's own line
// number and size (nothing else), and checks that every chunk lies inside the
// file's `fileBytes`, starts at its line, and is big enough to unpack to its
// lines: raw data is as long as its pixels, RLE and zlib data at least its
// pixels over the most those methods can pack (64 and 1032 to one). Only
// uncompressed, RLE, ZIPS and ZIP images are taken (the lossless methods
// whose packing can be bounded). False with `error` set otherwise.
bool CheckExrData(std::istream& file, uint64_t fileBytes, const ExrLayout& layout,
                  std::string& error);

}  // namespace engine::content
