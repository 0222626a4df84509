#pragma once
// A camera or video picture as the device delivers it: a luma plane at full
// size and chroma planes at half size in each direction (4:2:0), 8 bits a
// sample, rows from the top. Shaders turn it into colour (the built-in
// "Engine/CameraPicture"), so nothing is converted on the CPU.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// One plane: `channels` (1 or 2) bytes a texel, rows from the top, packed.
struct Plane {
    int width = 0, height = 0, channels = 1;
    std::vector<uint8_t> data;  // width * height * channels
    Plane() = default;
    Plane(int w, int h, int c) : width(w), height(h), channels(c), data(size_t(w) * h * c, 0) {}
    uint8_t* at(int x, int y) { return &data[(size_t(y) * width + x) * channels]; }
    const uint8_t* at(int x, int y) const { return &data[(size_t(y) * width + x) * channels]; }
    bool empty() const { return width == 0 || height == 0; }
};

enum class PlaneLayout {
    Nv12,  // Y, then one plane of interleaved U and V (phone cameras)
    I420,  // Y, U, V in three planes (software video decoders)
};

// How Y, U and V turn into R, G and B.
enum class ColourMatrix { Bt601, Bt709 };

struct PlanarImage {
    int width = 0, height = 0;
    PlaneLayout layout = PlaneLayout::I420;
    ColourMatrix matrix = ColourMatrix::Bt601;
    bool fullRange = false;  // samples use 0-255; else Y 16-235, U and V 16-240
    Plane luma;              // width x height, one channel
    Plane chroma1;           // NV12: U and V interleaved (two channels); I420: U
    Plane chroma2;           // I420: V; NV12: empty
    bool empty() const { return width == 0 || height == 0; }
    static int ChromaSize(int size) { return (size + 1) / 2; }
};

// NV12 planes held elsewhere, rows from the top: `width` x `height` luma
// samples, then ChromaSize(height) rows of ChromaSize(width) U, V pairs.
struct Nv12View {
    int width = 0, height = 0;
    const uint8_t* luma = nullptr;
    ptrdiff_t lumaStride = 0;  // bytes from one row to the next one down
    const uint8_t* chroma = nullptr;
    ptrdiff_t chromaStride = 0;
    bool empty() const { return width == 0 || height == 0; }
};

}  // namespace engine
