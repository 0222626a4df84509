#pragma once
// The layout of an OpenEXR file, read from its header by hand before OpenEXR
// opens it: OpenEXR sizes its tables and buffers from the header's data
// window, so a hostile header could make it allocate without bound. The scan
// accepts a single-part scan-line image only (what WriteVatFiles writes) and
// holds every attribute to the bytes that are there.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::content {

struct ExrLayout {
    int64_t width = 0, height = 0;  // of the data window
    size_t headerBytes = 0;         // magic, version and attributes
};

// False with `error` set (the reason, for a ContentError of the file) when
// the bytes are not such an image or its header runs past them.
bool ScanExrHeader(std::string_view bytes, ExrLayout& layout, std::string& error);

}  // namespace engine::content
