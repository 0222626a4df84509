// The camera picture from its planes on the GL device: the built-in shader's
// colour conversion for each layout, matrix and range, and a decoded video
// frame drawn from its planes against the same frame converted to RGB by the
// video library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/media/video_decoder.h"
#include "platform/render/camera_textures.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

const std::string WALK = std::string(VUZ_SOURCE_DIR) + "/examples/slope/session/walk.mp4";

// A 4:2:0 picture of one colour in the given layout.
PlanarImage SolidPlanes(int w, int h, PlaneLayout layout, uint8_t y, uint8_t u, uint8_t v) {
    PlanarImage p;
    p.width = w, p.height = h, p.layout = layout;
    p.luma = Plane(w, h, 1);
    std::fill(p.luma.data.begin(), p.luma.data.end(), y);
    const int cw = PlanarImage::ChromaSize(w), ch = PlanarImage::ChromaSize(h);
    if (layout == PlaneLayout::Nv12) {
        p.chroma1 = Plane(cw, ch, 2);
        for (size_t i = 0; i < p.chroma1.data.size(); i += 2)
            p.chroma1.data[i] = u, p.chroma1.data[i + 1] = v;
    } else {
        p.chroma1 = Plane(cw, ch, 1);
        p.chroma2 = Plane(cw, ch, 1);
        std::fill(p.chroma1.data.begin(), p.chroma1.data.end(), u);
        std::fill(p.chroma2.data.begin(), p.chroma2.data.end(), v);
    }
    return p;
}

// The same samples with U and V interleaved in one plane.
PlanarImage ToNv12(const PlanarImage& i420) {
    PlanarImage p = i420;
    p.layout = PlaneLayout::Nv12;
    p.chroma1 = Plane(i420.chroma1.width, i420.chroma1.height, 2);
    for (size_t i = 0; i < i420.chroma1.data.size(); ++i) {
        p.chroma1.data[2 * i] = i420.chroma1.data[i];
        p.chroma1.data[2 * i + 1] = i420.chroma2.data[i];
    }
    p.chroma2 = Plane();
    return p;
}

struct Difference {
    double mean = 0;
    int max = 0;
};

Difference Compare(const Image& a, const Image& b) {
    Difference d;
    long long sum = 0, count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
                sum += diff, ++count;
                d.max = std::max(d.max, diff);
            }
    d.mean = double(sum) / double(count);
    return d;
}

class CameraPictureTest : public vztest::GlRenderTest {
  protected:
    Material* material = nullptr;
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) return;
        material = Material::Create(render::BuiltinShader(CameraTextures::SHADER), "Camera");
    }
    // What the shader draws from the textures, at the picture's size.
    Image Draw(const CameraTextures& textures) {
        textures.ApplyTo(*material);
        RenderTexture* target = RenderTexture::Create(textures.width(), textures.height(), 0);
        Graphics::Blit(textures.mainTexture(), target, material);
        return target->ReadPixels();
    }
};

TEST_F(CameraPictureTest, PlanesTurnIntoTheColourTheirMatrixAndRangeDescribe) {
    struct Case {
        const char* what;
        PlaneLayout layout;
        ColourMatrix matrix;
        bool fullRange;
        uint8_t y, u, v;
        int r, g, b;
    };
    // Pure red and mid grey as each standard codes them; each red read with
    // another matrix or range is off by 20 or more.
    const Case cases[] = {
        {"BT.601 limited red, I420", PlaneLayout::I420, ColourMatrix::Bt601, false, 81, 90, 240,
         255, 0, 0},
        {"BT.601 limited red, NV12", PlaneLayout::Nv12, ColourMatrix::Bt601, false, 81, 90, 240,
         255, 0, 0},
        {"BT.709 limited red", PlaneLayout::Nv12, ColourMatrix::Bt709, false, 63, 102, 240, 255, 0,
         0},
        {"BT.601 full red", PlaneLayout::I420, ColourMatrix::Bt601, true, 76, 85, 255, 255, 0, 0},
        {"BT.709 full red", PlaneLayout::Nv12, ColourMatrix::Bt709, true, 54, 99, 255, 255, 0, 0},
        {"limited grey", PlaneLayout::I420, ColourMatrix::Bt601, false, 126, 128, 128, 128, 128,
         128},
        {"full grey", PlaneLayout::Nv12, ColourMatrix::Bt709, true, 126, 128, 128, 126, 126, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanarImage planes = SolidPlanes(8, 6, c.layout, c.y, c.u, c.v);
        planes.matrix = c.matrix;
        planes.fullRange = c.fullRange;
        CameraTextures textures;
        textures.Upload(planes);
        const Image drawn = Draw(textures);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{7, 5}, std::pair{3, 2}}) {
            const uint8_t* p = drawn.at(x, y);
            EXPECT_NEAR(p[0], c.r, 2) << vztest::PixelText(drawn, x, y);
            EXPECT_NEAR(p[1], c.g, 2) << vztest::PixelText(drawn, x, y);
            EXPECT_NEAR(p[2], c.b, 2) << vztest::PixelText(drawn, x, y);
            EXPECT_EQ(p[3], 255);
        }
    }
}

// The video library's RGB picture of a frame of the slope walk, and the same
// frame's planes drawn by the shader: the GPU's bilinear chroma and the
// library's own upsampling and rounding differ by a little.
TEST_F(CameraPictureTest, PlanesThatDoNotFitAreRefusedAndTheLastPictureStays) {
    CameraTextures textures;
    textures.Upload(SolidPlanes(8, 6, PlaneLayout::I420, 81, 90, 240));
    PlanarImage narrowV = SolidPlanes(8, 6, PlaneLayout::I420, 126, 128, 128);
    narrowV.chroma2 = Plane(3, 3, 1);
    PlanarImage noV = SolidPlanes(8, 6, PlaneLayout::I420, 126, 128, 128);
    noV.chroma2 = Plane();
    for (const PlanarImage* bad : {&narrowV, &noV})
        EXPECT_THROW(textures.Upload(*bad), EngineError);
    const Image drawn = Draw(textures);
    EXPECT_NEAR(drawn.at(3, 2)[0], 255, 2) << "still the red picture";
}

class VideoFrameTest : public CameraPictureTest {
  protected:
    Image rgb;
    PlanarImage planes;
    void SetUp() override {
        CameraPictureTest::SetUp();
        if (IsSkipped()) return;
        auto rgbDecoder = VideoDecoder::Open(WALK);
        auto planeDecoder = VideoDecoder::Open(WALK);
        rgbDecoder->Seek(200);
        planeDecoder->Seek(200);
        int64_t a = -1, b = -1;
        ASSERT_TRUE(rgbDecoder->Next(&rgb, a));
        ASSERT_TRUE(planeDecoder->NextPlanes(&planes, b));
        ASSERT_EQ(a, b);
        ASSERT_EQ(planes.layout, PlaneLayout::I420);
        // The walk's chroma rows (270 samples) are no multiple of 4: any
        // upload that assumes aligned rows shears them.
        ASSERT_NE(planes.chroma1.width % 4, 0);
    }
};

TEST_F(VideoFrameTest, FromItsPlanesItMatchesItsRgbPicture) {
    // The still path: the RGB picture drawn by the same shader is the picture.
    CameraTextures still;
    still.Upload(rgb);
    EXPECT_TRUE(still.keywords().empty());
    EXPECT_EQ(Compare(Draw(still), rgb).max, 0);

    CameraTextures video;
    video.Upload(planes);
    // A decoder's three planes go up as a phone's two, U and V interleaved.
    EXPECT_EQ(video.keywords(), std::vector<std::string>{"YUV_NV12"});
    const Image fromPlanes = Draw(video);
    const Difference d = Compare(fromPlanes, rgb);
    // Measured: mean 1.15, max 4 (a flipped, mirrored or swapped plane is off
    // by tens).
    EXPECT_LT(d.mean, 1.5) << "max " << d.max;
    EXPECT_LE(d.max, 6) << "mean " << d.mean;

    // NV12 carries the same samples: the same picture.
    CameraTextures nv12;
    nv12.Upload(ToNv12(planes));
    EXPECT_EQ(nv12.keywords(), std::vector<std::string>{"YUV_NV12"});
    EXPECT_LE(Compare(Draw(nv12), fromPlanes).max, 1);

    // The shader's three-plane layout, as an authored material sets it up.
    Material* threePlanes =
        Material::Create(render::BuiltinShader(CameraTextures::SHADER), "ThreePlanes");
    threePlanes->SetTexture("_UVTex1", Texture::CreatePlane(planes.chroma1, "U"));
    threePlanes->SetTexture("_UVTex2", Texture::CreatePlane(planes.chroma2, "V"));
    threePlanes->EnableKeyword(CameraTextures::I420);
    RenderTexture* target = RenderTexture::Create(planes.width, planes.height, 0);
    Graphics::Blit(Texture::CreatePlane(planes.luma, "Y"), target, threePlanes);
    EXPECT_LE(Compare(target->ReadPixels(), fromPlanes).max, 1);
}

// A float texture (a baked animation's positions) made before the frame must
// leave the device's byte uploads as they were: the scene that shows a crowd
// once showed its camera picture in sheared colour bands.
TEST_F(VideoFrameTest, AFloatTextureMadeFirstLeavesThePlanesUploadAsItWas) {
    FloatImage positions;
    positions.width = 3, positions.height = 2;
    positions.rgba.assign(3 * 2 * 4, 0.5f);
    ASSERT_NE(Texture::CreateFloat(positions, "positions"), nullptr);

    CameraTextures video;
    video.Upload(planes);
    const Difference d = Compare(Draw(video), rgb);
    EXPECT_LT(d.mean, 1.5) << "max " << d.max;
    EXPECT_LE(d.max, 6) << "mean " << d.mean;
}

}  // namespace
