/*
 * Converts a camera frame, planar or RGBA, to NV12 planes in limited-range BT.601 with even
 * dimensions. RecordPlanes sizes the output and hands the frame to FromPlanes or FromRgba, which
 * fill the planes in place. Planar input has its range reduced first and its matrix changed
 * second, because the matrix step works on limited-range values. The buffers are reused while the
 * size stays the same, and view() lends them out without copying.
 */
#include "platform/render/recorded_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Rounds to nearest before limiting, so 254.6 becomes 255 and -3.2 becomes 0 instead of wrapping
// round in the byte.
uint8_t Clamp(double v) {
    return uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

// Full-range samples to the limited range: luma 16-235, chroma 16-240.
struct RangeTables {
    std::array<uint8_t, 256> luma, chroma;
    RangeTables() {
        for (int v = 0; v < 256; ++v) {
            // The ends map exactly: 0 to 16 and 255 to 235.
            luma[size_t(v)] = Clamp(16 + v * 219.0 / 255.0);
            // Scaling about 128 leaves neutral chroma unchanged; 0 becomes 16 and 255 becomes 240.
            chroma[size_t(v)] = Clamp(128 + (v - 128) * 224.0 / 255.0);
        }
    }
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

Matrix3 Times(const Matrix3& a, const Matrix3& b) {
    // The entries must start at zero because the loop adds to them. The product applies b first,
    // then a.
    Matrix3 c{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

// RGB (0-1) to Y (0-1), Cb and Cr (-0.5-0.5) for a matrix's luma weights.
Matrix3 ToYCbCr(double kr, double kb) {
    // Green takes the remainder, so the luma weights sum to 1 and each chroma row sums to 0: a
    // grey gets no chroma.
    const double kg = 1 - kr - kb;
    return {{{kr, kg, kb},
             {-kr / (2 * (1 - kb)), -kg / (2 * (1 - kb)), 0.5},
             {0.5, -kg / (2 * (1 - kr)), -kb / (2 * (1 - kr))}}};
}

// Y, Cb and Cr back to RGB for a matrix's luma weights.
Matrix3 ToRgb(double kr, double kb) {
    // This is the inverse of ToYCbCr only when both are given the same weights.
    const double kg = 1 - kr - kb;
    return {{{1, 0, 2 * (1 - kr)},
             {1, -2 * (1 - kb) * kb / kg, -2 * (1 - kr) * kr / kg},
             {1, 2 * (1 - kb), 0}}};
}

constexpr double KR_601 = 0.299, KB_601 = 0.114, KR_709 = 0.2126, KB_709 = 0.0722;

// BT.709's Y, Cb, Cr to BT.601's, in limited-range code values (luma steps
// of 1/219, chroma of 1/224, chroma about 128).
struct MatrixChange {
    Matrix3 m;
    MatrixChange() {
        // Read from the right: BT.709 to RGB, then RGB to BT.601. Greys pass through unchanged, so
        // the first column is 1, 0, 0 apart from rounding.
        const Matrix3 unit = Times(ToYCbCr(KR_601, KB_601), ToRgb(KR_709, KB_709));
        // Each entry is divided by its input's step count and multiplied by its output's, so it
        // applies to code values directly.
        const double scale[3] = {219, 224, 224};
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j) m[i][j] = unit[i][j] * scale[i] / scale[j];
    }
};

// The frame's U and V samples of chroma row y, column x.
void ChromaAt(const PlanarImage& p, int x, int y, uint8_t& u, uint8_t& v) {
    if (p.layout == PlaneLayout::Nv12) {
        const uint8_t* uv = p.chroma1.at(x, y);
        u = uv[0], v = uv[1];
    } else {
        u = *p.chroma1.at(x, y), v = *p.chroma2.at(x, y);
    }
}

void FromPlanes(const PlanarImage& p, RecordedPlanes& out) {
    static const RangeTables range;
    static const MatrixChange change;
    // Sizes come from the output, already rounded down to even, so an odd last row or column of
    // the source is dropped. A source 5 wide has 3 chroma columns, of which 2 are read.
    const int w = out.luma.width, h = out.luma.height;
    const bool full = p.fullRange, bt709 = p.matrix == ColourMatrix::Bt709;
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = p.luma.at(0, y);
        uint8_t* to = out.luma.at(0, y);
        if (full)
            for (int x = 0; x < w; ++x) to[x] = range.luma[from[x]];
        else
            std::memcpy(to, from, size_t(w));
    }
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            uint8_t u, v;
            ChromaAt(p, x, y, u, v);
            // Chroma must be in the limited range before the matrix below; the luma loop above has
            // already done the same for luma.
            if (full) u = range.chroma[u], v = range.chroma[v];
            uint8_t* uv = out.chroma.at(x, y);
            if (!bt709) {
                uv[0] = u, uv[1] = v;
                continue;
            }
            // The matrix mixes chroma into luma: each of the block's four
            // luma samples takes its share of the block's chroma.
            const double cb = u - 128.0, cr = v - 128.0;
            const Matrix3& m = change.m;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    // The sample is read from and written to the output, so the full luma pass has
                    // to finish first, and each sample must be adjusted just once.
                    uint8_t& l = *out.luma.at(2 * x + dx, 2 * y + dy);
                    l = Clamp(m[0][0] * (l - 16) + m[0][1] * cb + m[0][2] * cr + 16);
                }
            // Luma has no term here because its coefficients in both chroma rows are zero.
            uv[0] = Clamp(128 + m[1][1] * cb + m[1][2] * cr);
            uv[1] = Clamp(128 + m[2][1] * cb + m[2][2] * cr);
        }
}

// BT.601 in the limited range, each 2x2 block's chroma from its mean colour.
void FromRgba(const Image& picture, RecordedPlanes& out) {
    static const Matrix3 m = ToYCbCr(KR_601, KB_601);
    auto y = [](const uint8_t* p) {
        return Clamp(16 + 219 * (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2]) / 255);
    };
    for (int row = 0; row < out.luma.height; ++row)
        for (int x = 0; x < out.luma.width; ++x) *out.luma.at(x, row) = y(picture.at(x, row));
    for (int row = 0; row < out.chroma.height; ++row)
        for (int x = 0; x < out.chroma.width; ++x) {
            // Dividing by 4 * 255 makes the sum a mean in 0-1. A pure red block gives U 90 and V
            // 240.
            double rgb[3] = {0, 0, 0};
            for (int d = 0; d < 4; ++d) {
                const uint8_t* p = picture.at(2 * x + d % 2, 2 * row + d / 2);
                for (size_t c = 0; c < 3; ++c) rgb[c] += p[c] / (4 * 255.0);
            }
            uint8_t* uv = out.chroma.at(x, row);
            for (size_t c = 1; c < 3; ++c)
                uv[c - 1] =
                    Clamp(128 + 224 * (m[c][0] * rgb[0] + m[c][1] * rgb[1] + m[c][2] * rgb[2]));
        }
}

}  // namespace

// The pointers borrow this object's buffers, so a view must not outlive them or a RecordPlanes
// call that changes the size. A chroma row takes two bytes per pair, hence the doubled stride.
Nv12View RecordedPlanes::view() const {
    return Nv12View{luma.width,         luma.height,
                    luma.data.data(),   ptrdiff_t(luma.width),
                    chroma.data.data(), ptrdiff_t(chroma.width) * 2};
}

void RecordPlanes(const CameraFrame& frame, RecordedPlanes& out) {
    // Clearing the lowest bit gives each chroma pair a whole 2x2 block: 641 x 481 is recorded as
    // 640 x 480.
    const int w = frame.width() & ~1, h = frame.height() & ~1;
    if (out.luma.width != w || out.luma.height != h) {
        out.luma = Plane(w, h, 1);
        out.chroma = Plane(w / 2, h / 2, 2);
    }
    // A picture one pixel wide or high rounds down to nothing, and its empty planes have no first
    // sample to point at.
    if (w == 0 || h == 0) return;
    if (frame.planar())
        FromPlanes(frame.planes(), out);
    else
        FromRgba(frame.picture(), out);
}

}  // namespace engine
