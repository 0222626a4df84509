#pragma once
// A CPU picture: RGBA, 8 bits a channel, rows from the top.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    bool empty() const { return width == 0 || height == 0; }
};

// The rows of an RGBA picture held elsewhere, row 0 the top: row y starts at
// `top + y * stride`. A negative stride walks up through memory, as a
// picture read back from GL lies (bottom row first), so it is taken as it
// lies, without a flipped copy. An Image is viewed as it is (implicitly: every
// call that takes a view takes an Image).
struct ImageView {
    int width = 0, height = 0;
    const uint8_t* top = nullptr;
    ptrdiff_t stride = 0;  // bytes from one row to the next one down
    ImageView() = default;
    ImageView(int w, int h, const uint8_t* topRow, ptrdiff_t rowStride)
        : width(w), height(h), top(topRow), stride(rowStride) {}
    ImageView(const Image& image)  // NOLINT(google-explicit-constructor): a view of it
        : width(image.width),
          height(image.height),
          top(image.rgba.data()),
          stride(ptrdiff_t(image.width) * 4) {}
    const uint8_t* row(int y) const { return top + ptrdiff_t(y) * stride; }
    const uint8_t* at(int x, int y) const { return row(y) + ptrdiff_t(x) * 4; }
    bool empty() const { return width == 0 || height == 0; }
};

// Float data for the shader rather than a picture: RGBA, 32 bits a channel,
// row 0 first (the row a shader's texelFetch reads at y = 0; nothing is
// flipped). Vertex animation textures hold one frame per row.
struct FloatImage {
    int width = 0, height = 0;
    std::vector<float> rgba;  // width * height * 4
    FloatImage() = default;
    FloatImage(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0.0f) {}
    float* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    bool empty() const { return width == 0 || height == 0; }
};

}  // namespace engine
