// The frame as the encoder's NV12 planes, made on the GL device, against what
// the video library's own RGBA conversion (the one the MP4 writer runs on RGBA
// frames) makes of the same frame: every sample within 1 of it.
#include "platform/render/encoder_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/render/graphics.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"

extern "C" {
#include <libswscale/swscale.h>
}

using namespace engine;

namespace {

// Smooth ramps, hard-edged saturated blocks and seeded noise: the cases where
// matrix, range, rounding and the chroma blocks' place would show.
Image Fixture(int w, int h, uint32_t seed) {
    std::mt19937 random(seed);
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            if (y < h / 3) {
                p[0] = uint8_t(255 * x / (w - 1)), p[1] = uint8_t(255 * y / (h / 3)),
                p[2] = uint8_t(255 - p[0]);
            } else if (y < 2 * h / 3) {
                const int block = (x / 3 + y / 3) % 6;
                const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0},     {0, 0, 255},
                                               {0, 0, 0},   {255, 255, 255}, {255, 255, 0}};
                std::copy(colours[block], colours[block] + 3, p);
            } else {
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(random() & 0xff);
            }
            p[3] = uint8_t(random() & 0xff);  // alpha is not part of the video
        }
    return image;
}

struct Planes {
    std::vector<uint8_t> y, u, v;  // packed, rows from the top
};

// The library's RGBA to YUV 4:2:0, set up as the MP4 writer sets it up.
Planes LibraryPlanes(const Image& rgba) {
    const int w = rgba.width, h = rgba.height;
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr);
    Planes p{std::vector<uint8_t>(size_t(w) * h), std::vector<uint8_t>(size_t(w / 2) * (h / 2)),
             std::vector<uint8_t>(size_t(w / 2) * (h / 2))};
    // The converter's vector code reads a little past the rows.
    std::vector<uint8_t> padded(rgba.rgba.size() + 64);
    std::copy(rgba.rgba.begin(), rgba.rgba.end(), padded.begin());
    const uint8_t* src[4] = {padded.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {w * 4, 0, 0, 0};
    uint8_t* dst[4] = {p.y.data(), p.u.data(), p.v.data(), nullptr};
    const int dstStride[4] = {w, w / 2, w / 2, 0};
    sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
    sws_freeContext(sws);
    return p;
}

Planes Unpack(const Nv12View& v) {
    Planes p;
    for (int y = 0; y < v.height; ++y)
        p.y.insert(p.y.end(), v.luma + y * v.lumaStride, v.luma + y * v.lumaStride + v.width);
    for (int y = 0; y < v.height / 2; ++y)
        for (int x = 0; x < v.width / 2; ++x) {
            p.u.push_back(v.chroma[y * v.chromaStride + 2 * x]);
            p.v.push_back(v.chroma[y * v.chromaStride + 2 * x + 1]);
        }
    return p;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int most = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

class EncoderPlanesTest : public vztest::GlRenderTest {
  protected:
    // The fixture drawn into a frame-sized target, as the frame renderer's
    // screen holds it.
    RenderTexture* Frame(const Image& picture) {
        RenderTexture* frame = RenderTexture::Create(picture.width, picture.height, 0);
        Texture* texture = Texture::Create(picture);
        Graphics::Blit(texture, frame);
        return frame;
    }
};

TEST_F(EncoderPlanesTest, PlanesMatchTheLibrarysConversionOfTheSameFrame) {
    struct Case {
        int width, height;
    };
    // A tall phone-shaped frame, and one whose chroma rows are an odd count.
    for (const Case c : {Case{72, 128}, Case{100, 38}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const Image picture = Fixture(c.width, c.height, 7);
        RenderTexture* frame = Frame(picture);
        EncoderPlanes planes(c.width, c.height);
        planes.Draw(frame);
        const Planes reference = LibraryPlanes(frame->ReadPixels());

        // Read back as the player does (queued, bottom-up rows) and at once
        // (rows from the top): the same planes either way.
        device->QueuePixels(planes.target()->deviceTarget());
        ImageView queued;
        ASSERT_TRUE(device->TakePixels(queued));
        const Planes fromQueue = Unpack(planes.Planes(queued));
        const Image direct = planes.target()->ReadPixels();
        const Planes fromDirect = Unpack(planes.Planes(direct));
        EXPECT_EQ(fromQueue.y, fromDirect.y);
        EXPECT_EQ(fromQueue.u, fromDirect.u);

        EXPECT_LE(MaxDifference(fromQueue.y, reference.y), 1);
        EXPECT_LE(MaxDifference(fromQueue.u, reference.u), 1);
        EXPECT_LE(MaxDifference(fromQueue.v, reference.v), 1);
    }
}

TEST_F(EncoderPlanesTest, SizesThatDoNotPackAreRefused) {
    struct Case {
        int width, height;
        bool fits;
    };
    for (const Case c : {Case{720, 1280, true}, Case{1080, 1920, true}, Case{722, 1280, false},
                         Case{720, 1279, false}, Case{0, 8, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(EncoderPlanes::Fits(c.width, c.height), c.fits);
        if (!c.fits) {
            EXPECT_THROW(EncoderPlanes(c.width, c.height), EngineError);
        }
    }
    EncoderPlanes planes(16, 8);
    const Image wrong(16, 8);
    EXPECT_THROW(planes.Planes(wrong), EngineError) << "a read-back of another target";
    RenderTexture* other = RenderTexture::Create(8, 8, 0);
    EXPECT_THROW(planes.Draw(other), EngineError) << "a frame of another size";
    EXPECT_THROW(planes.Draw(nullptr), MissingReferenceError);
}

}  // namespace
