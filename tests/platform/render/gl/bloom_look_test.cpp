// The bloom's look on the GL device, held to a reference picture checked in
// beside this file (bloom_reference.ppm). The reference was rendered by the
// full-resolution bloom that the half-resolution one replaced, so this test
// says the two look the same: the mean difference per colour channel stays
// below 0.75 (of 255), 99 % of the channel values are within 4 and none is off
// by more than 12 (llvmpipe gives 0.32, 2 and 6). The glow shifted by a single
// texel already fails (mean 1.2, 99 % within 16, at most 48).
//
// VUZ_WRITE_BLOOM_REFERENCE=<file> writes the picture of this build instead.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/post_processing.h"
#include "platform/render/render_texture.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

constexpr int W = 90, H = 160;
const char* const REFERENCE = VUZ_SOURCE_DIR "/tests/platform/render/gl/bloom_reference.ppm";

// Dark ground with a soft vertical ramp; a white disc, a saturated orange
// block, a thin bright cyan line and a grey patch just under the threshold.
Image Scene() {
    Image image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = image.at(x, y);
            const int ramp = 20 + (y * 60) / H;
            p[0] = uint8_t(ramp / 2), p[1] = uint8_t(ramp / 2), p[2] = uint8_t(ramp), p[3] = 255;
            const int dx = x - 30, dy = y - 40;
            if (dx * dx + dy * dy < 64) p[0] = p[1] = p[2] = 255;
            if (x >= 55 && x < 75 && y >= 70 && y < 84) p[0] = 255, p[1] = 150, p[2] = 20;
            if (x == 45 && y >= 100 && y < 150) p[0] = 60, p[1] = 255, p[2] = 250;
            if (x >= 10 && x < 25 && y >= 110 && y < 125) p[0] = p[1] = p[2] = 190;
        }
    return image;
}

bool ReadPpm(const std::string& path, Image& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255) return false;
    in.get();
    out = Image(w, h);
    std::vector<char> rgb(static_cast<size_t>(w) * h * 3);
    if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) return false;
    for (int i = 0; i < w * h; ++i) {
        for (int c = 0; c < 3; ++c) out.rgba[i * 4 + c] = static_cast<uint8_t>(rgb[i * 3 + c]);
        out.rgba[i * 4 + 3] = 255;
    }
    return true;
}

void WritePpm(const std::string& path, const Image& image) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (int i = 0; i < image.width * image.height; ++i)
        out.write(reinterpret_cast<const char*>(&image.rgba[i * 4]), 3);
}

class BloomLookTest : public vztest::GlRenderTest {};

TEST_F(BloomLookTest, MatchesTheReferencePicture) {
    Texture* source = Texture::Create(Scene(), "scene");
    RenderTexture* out = RenderTexture::Create(W, H, 0, "out");
    auto* post = world->CreateNode("Camera")->AddComponent<PostProcessing>();
    post->profile.bloom.enabled = true;
    BloomSettings s;
    s.intensity = 2.0f;
    s.threshold = 0.8f;
    s.softKnee = 0.5f;
    s.radius = 7.0f;  // five levels at this height, with a fractional spread
    post->profile.bloom.settings = s;
    // The frame renderer hands bloom a render target.
    RenderTexture* picture = RenderTexture::Create(W, H, 0, "picture");
    Graphics::Blit(source, picture);
    post->Render(picture, out);
    const Image got = out->ReadPixels();

    if (const char* path = std::getenv("VUZ_WRITE_BLOOM_REFERENCE")) {
        WritePpm(path, got);
        GTEST_SKIP() << "wrote " << path;
    }
    Image want;
    ASSERT_TRUE(ReadPpm(REFERENCE, want)) << "cannot read " << REFERENCE;
    ASSERT_EQ(want.width, W);
    ASSERT_EQ(want.height, H);

    std::vector<int> diffs;
    double sum = 0;
    for (int i = 0; i < W * H; ++i)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(got.rgba[i * 4 + c]) - int(want.rgba[i * 4 + c]));
            diffs.push_back(d);
            sum += d;
        }
    std::sort(diffs.begin(), diffs.end());
    const double mean = sum / double(diffs.size());
    const int p99 = diffs[diffs.size() * 99 / 100];
    EXPECT_LT(mean, 0.75);
    EXPECT_LE(p99, 4);
    EXPECT_LE(diffs.back(), 12);
    // The glow is there at all: the reference itself differs from the scene.
    const Image plain = Scene();
    int glowing = 0;
    for (int i = 0; i < W * H; ++i) glowing += want.rgba[i * 4] > plain.rgba[i * 4] + 10;
    EXPECT_GT(glowing, W * H / 20);
}

}  // namespace
