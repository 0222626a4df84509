#pragma once
// Clips whose every frame shows its own number, for tests, benchmarks and the
// make_numbered_clip tool: the number as 16 blocks of black (0) and white (1)
// in a 4 × 4 grid, bit 0 at the top left, row by row, and below them a guard
// row of red, green, blue and white blocks, which tells a numbered frame from
// any other picture and catches swapped colour channels. The blocks survive
// lossy coding, so the number reads back from decoded pixels.
#include <cstdint>
#include <string>

#include "platform/render/image.h"

namespace engine {

struct NumberedClipOptions {
    int width = 64, height = 80;  // even
    int frameRate = 30;
    int frameCount = 90;
    int keyFrameInterval = 0;  // frames from one key frame to the next; 0: the encoder's choice
    std::string preset = "veryfast";
    bool fastStart = false;  // the file's index at its front (Mp4Options::fastStart)
};

inline constexpr int NUMBER_BITS = 16;

Image NumberedFrame(int64_t number, int width, int height);
// The number the picture shows, or -1 when it is no numbered frame.
int64_t ReadFrameNumber(const Image& picture);
// An H.264 MP4 without sound. Throws MediaError.
void WriteNumberedClip(const std::string& path, const NumberedClipOptions& options);

}  // namespace engine
