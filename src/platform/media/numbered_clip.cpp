/*
 * Draws a number into a picture as black and white blocks and reads it back from the pixels.
 * Drawing and reading share BlockAt, so both split a picture of a given size along the same edges,
 * and the reader checks the guard row before it reads a bit. WriteNumberedClip feeds such pictures
 * to an Mp4Writer, counting from 0.
 */
#include "platform/media/numbered_clip.h"

#include <array>

#include "platform/media/mp4_writer.h"

namespace engine {

namespace {

constexpr int COLUMNS = 4;
constexpr int ROWS = NUMBER_BITS / COLUMNS + 1;  // the bits, then the guard row
using Rgb = std::array<uint8_t, 3>;
constexpr std::array<Rgb, COLUMNS> GUARD = {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255},
                                            Rgb{255, 255, 255}};

struct Block {
    int x0, y0, x1, y1;
};

// Multiplying before dividing makes neighbours share an edge and spreads the remainder, leaving no
// gap: a width of 70 gives the column edges 0, 17, 35, 52 and 70.
Block BlockAt(int column, int row, int width, int height) {
    return {column * width / COLUMNS, row * height / ROWS, (column + 1) * width / COLUMNS,
            (row + 1) * height / ROWS};
}

// The mean colour of the block's middle half, away from its blurred edges.
Rgb MeanOf(const Image& picture, const Block& b) {
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    const int x0 = b.x0 + w / 4, x1 = b.x1 - w / 4, y0 = b.y0 + h / 4, y1 = b.y1 - h / 4;
    std::array<long, 3> sum{};
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[size_t(c)] += picture.at(x, y)[c];
    Rgb mean{};
    for (int c = 0; c < 3; ++c) mean[size_t(c)] = uint8_t(n ? sum[size_t(c)] / n : 0);
    return mean;
}

}  // namespace

Image NumberedFrame(int64_t number, int width, int height) {
    Image picture(width, height);
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            const int bit = row * COLUMNS + column;
            Rgb colour = GUARD[size_t(column)];
            if (row < ROWS - 1) {
                // Only the low 16 bits have a block, so 65536 looks like 0; the number 5 lights
                // the first and third blocks of the top row.
                const uint8_t v = (number >> bit) & 1 ? 255 : 0;
                colour = {v, v, v};
            }
            const Block b = BlockAt(column, row, width, height);
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) {
                    uint8_t* p = picture.at(x, y);
                    p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
                }
        }
    return picture;
}

int64_t ReadFrameNumber(const Image& picture) {
    // Blocks of 4 pixels a side, the least let through, still leave MeanOf a middle of 2 × 2
    // pixels.
    if (picture.width < COLUMNS * 4 || picture.height < ROWS * 4) return -1;
    for (int column = 0; column < COLUMNS; ++column) {
        const Rgb mean = MeanOf(picture, BlockAt(column, ROWS - 1, picture.width, picture.height));
        // Each channel must fall on the guard colour's side of 128, which tolerates coding loss
        // but not red and blue swapped.
        for (size_t c = 0; c < 3; ++c)
            if ((GUARD[size_t(column)][c] > 128) != (mean[c] > 128)) return -1;
    }
    int64_t number = 0;
    for (int bit = 0; bit < NUMBER_BITS; ++bit) {
        const Rgb mean =
            MeanOf(picture, BlockAt(bit % COLUMNS, bit / COLUMNS, picture.width, picture.height));
        if ((mean[0] + mean[1] + mean[2]) / 3 > 128) number |= int64_t(1) << bit;
    }
    return number;
}

void WriteNumberedClip(const std::string& path, const NumberedClipOptions& o) {
    Mp4Options options;
    options.width = o.width;
    options.height = o.height;
    options.frameRate = o.frameRate;
    options.sound = false;
    options.preset = o.preset;
    options.keyFrameInterval = o.keyFrameInterval;
    options.fastStart = o.fastStart;
    std::unique_ptr<Mp4Writer> writer = Mp4Writer::Create(path, options);
    for (int i = 0; i < o.frameCount; ++i) writer->WriteFrame(NumberedFrame(i, o.width, o.height));
    // Close flushes the encoder, so it has to follow the last picture.
    writer->Close();
}

}  // namespace engine
