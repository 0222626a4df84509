// A camera frame as the recording's encoder takes it (BT.601, limited range,
// NV12, even size): whatever matrix, range and layout the camera gave, the
// recorded samples decode to the camera's colours.
#include "platform/render/recorded_planes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/render/camera_frame.h"

namespace {

using namespace engine;

using Rgb = std::array<double, 3>;

// The luma weights of red and blue. Green takes the remainder, so BT.601 gives it 1 - 0.299 -
// 0.114 = 0.587.
struct Weights {
    double kr, kb;
};
constexpr Weights BT601{0.299, 0.114}, BT709{0.2126, 0.0722};

// The colour's Y, Cb and Cr code values under `w` in the given range.
std::array<uint8_t, 3> Encode(const Rgb& rgb, Weights w, bool full) {
    // Dividing by 2 * (1 - kb) and 2 * (1 - kr) brings both colour differences into -0.5 to 0.5.
    // Pure red under BT.601 has y = 0.299 and cr = 0.701 / 1.402 = 0.5, which is code 128 + 112 =
    // 240 in limited range.
    const double r = rgb[0] / 255, g = rgb[1] / 255, b = rgb[2] / 255;
    const double y = w.kr * r + (1 - w.kr - w.kb) * g + w.kb * b;
    const double cb = (b - y) / (2 * (1 - w.kb)), cr = (r - y) / (2 * (1 - w.kr));
    // The clamp comes before the cast because full range can overshoot: a cr of 0.5 gives 255.5,
    // which would round to 256 and wrap to 0 in eight bits.
    auto code = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
    if (full) return {code(255 * y), code(128 + 255 * cb), code(128 + 255 * cr)};
    return {code(16 + 219 * y), code(128 + 224 * cb), code(128 + 224 * cr)};
}

// BT.601 limited-range code values back to RGB, 0-255.
Rgb Decode601(double y, double u, double v) {
    // The inverse of Encode for BT.601 limited: 1.402 is 2 * (1 - 0.299) and 1.772 is 2 * (1 -
    // 0.114). Green has no difference signal of its own, so it is solved from the luma sum once
    // red and blue are known.
    const double l = (y - 16) / 219, cb = (u - 128) / 224, cr = (v - 128) / 224;
    const double r = l + 1.402 * cr, b = l + 1.772 * cb;
    const double g = (l - 0.299 * r - 0.114 * b) / 0.587;
    return {255 * r, 255 * g, 255 * b};
}

// Checks each luma pixel with the chroma pair its 2x2 block shares. The tolerance of 3 leaves room
// for rounding to eight-bit codes in the camera's samples and again in the recorded ones. A failed
// ASSERT leaves only this helper, so a wrong picture reports its first bad channel and the caller
// goes on to the next colour.
void ExpectColour(const RecordedPlanes& out, const Rgb& want, const std::string& what) {
    for (int y = 0; y < out.luma.height; ++y)
        for (int x = 0; x < out.luma.width; ++x) {
            const uint8_t* uv = out.chroma.at(x / 2, y / 2);
            const Rgb got = Decode601(*out.luma.at(x, y), uv[0], uv[1]);
            for (size_t c = 0; c < 3; ++c)
                ASSERT_NEAR(got[c], want[c], 3.0)
                    << what << " at " << x << "," << y << " channel " << c;
        }
}

TEST(RecordedPlanes, EveryCameraEncodingRecordsTheCamerasColours) {
    struct Case {
        const char* name;
        PlaneLayout layout;
        ColourMatrix matrix;
        bool fullRange;
    };
    const Case cases[] = {
        {"I420 BT.601 limited", PlaneLayout::I420, ColourMatrix::Bt601, false},
        {"NV12 BT.601 limited", PlaneLayout::Nv12, ColourMatrix::Bt601, false},
        {"I420 BT.601 full (a webcam's MJPEG)", PlaneLayout::I420, ColourMatrix::Bt601, true},
        {"NV12 BT.709 limited (an HD video)", PlaneLayout::Nv12, ColourMatrix::Bt709, false},
        {"I420 BT.709 full", PlaneLayout::I420, ColourMatrix::Bt709, true},
    };
    const Rgb colours[] = {
        {200, 40, 30}, {30, 180, 60}, {40, 50, 220}, {128, 128, 128}, {230, 220, 120}};
    // Each pairing of encoding and colour gets its own frame and output, so no plane size or
    // sample carries over from the round before.
    for (const Case& c : cases)
        for (const Rgb& colour : colours) {
            const std::string what =
                std::string(c.name) + " colour " + std::to_string(int(colour[0])) + "," +
                std::to_string(int(colour[1])) + "," + std::to_string(int(colour[2]));
            const std::array<uint8_t, 3> yuv =
                Encode(colour, c.matrix == ColourMatrix::Bt709 ? BT709 : BT601, c.fullRange);
            CameraFrame frame;
            PlanarImage& p = frame.planesToFill();
            // An odd size: the recording keeps the even part.
            p.width = 7, p.height = 5;
            p.layout = c.layout, p.matrix = c.matrix, p.fullRange = c.fullRange;
            p.luma = Plane(7, 5, 1);
            std::fill(p.luma.data.begin(), p.luma.data.end(), yuv[0]);
            if (c.layout == PlaneLayout::Nv12) {
                // Chroma is halved rounding up, so the odd column and row still have samples: 7x5
                // luma needs 4x3 chroma.
                p.chroma1 = Plane(4, 3, 2);
                // NV12 interleaves the two differences: even bytes take yuv[1], Cb, and odd bytes
                // yuv[2], Cr.
                for (size_t i = 0; i < p.chroma1.data.size(); ++i)
                    p.chroma1.data[i] = yuv[1 + i % 2];
                p.chroma2 = Plane();
            } else {
                p.chroma1 = Plane(4, 3, 1), p.chroma2 = Plane(4, 3, 1);
                std::fill(p.chroma1.data.begin(), p.chroma1.data.end(), yuv[1]);
                std::fill(p.chroma2.data.begin(), p.chroma2.data.end(), yuv[2]);
            }
            frame.PlanesFilled(0, 0.0);
            RecordedPlanes out;
            RecordPlanes(frame, out);
            // The sizes are asserted first because ExpectColour loops over the output's own
            // dimensions and would pass on an empty picture.
            ASSERT_EQ(out.luma.width, 6) << what;
            ASSERT_EQ(out.luma.height, 4) << what;
            ASSERT_EQ(out.chroma.width, 3) << what;
            ASSERT_EQ(out.chroma.channels, 2) << what;
            ExpectColour(out, colour, what);
        }
}

TEST(RecordedPlanes, AStillIsConvertedAndTheViewSpansThePlanes) {
    // Five columns, so the still is cut to an even width of 4 just as camera planes are.
    Image still(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = still.at(x, y);
            p[0] = 200, p[1] = 40, p[2] = 30, p[3] = 255;
        }
    CameraFrame frame;
    frame.Show(still, 0, 0.0);
    RecordedPlanes out;
    RecordPlanes(frame, out);
    ASSERT_EQ(out.luma.width, 4);
    ExpectColour(out, {200, 40, 30}, "RGBA still");
    const Nv12View view = out.view();
    EXPECT_EQ(view.width, 4);
    EXPECT_EQ(view.height, 4);
    // Strides are in bytes: four luma samples of one byte, and below, two chroma samples of two
    // bytes each.
    EXPECT_EQ(view.lumaStride, 4);
    EXPECT_EQ(view.chromaStride, 4);  // two U, V pairs
    // The view points into `out` and holds no copy, so it is usable only while `out` lives and its
    // planes are not reallocated.
    EXPECT_EQ(view.chroma, out.chroma.data.data());
}

}  // namespace
