// Plain copies between render targets that the GL device only notes: every
// kind of later write, to the target that holds the picture or to the one that
// reads through it, leaves both showing what real copies would have left.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "support/gl_fixture.h"

using namespace engine;
using render::BlendMode;
using render::TargetId;
using render::TextureId;

namespace {

constexpr int W = 16, H = 8;

Image Gradient() {
    Image image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = image.at(x, y);
            // The largest values are 15 * 16 = 240, 7 * 30 = 210 and 115, so nothing wraps, and
            // every pixel differs from the others: a shifted or flipped picture cannot pass.
            p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 30), p[2] = uint8_t(100 + x), p[3] = 255;
        }
    return image;
}

// Each channel mapped as the invert shader below maps it.
Image Inverted(Image image) {
    // Every fourth byte is alpha, which the shader passes through unchanged.
    for (size_t i = 0; i < image.rgba.size(); ++i)
        if (i % 4 != 3) image.rgba[i] = uint8_t(255 - image.rgba[i]);
    return image;
}

// `over` blended onto `under` with alpha 0.5 (within 1 of GL's rounding).
bool NearBlend(const Image& got, const Image& under, uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < W * H; ++i)
        for (int c = 0; c < 3; ++c) {
            const int over = c == 0 ? r : c == 1 ? g : b;
            // Half of each, rounded: 255 over 100 gives (255 + 100 + 1) / 2 = 178. Alpha is not
            // compared.
            const int want = (over + under.rgba[i * 4 + c] + 1) / 2;
            if (std::abs(int(got.rgba[i * 4 + c]) - want) > 1) return false;
        }
    return true;
}

enum class Write { Clear, Blend, Invert, InvertRightHalf, Sampling, Destroy };
// The holder owns the pixels; the reader got them by a noted copy and shows them through the
// holder.
enum class Whom { Holder, Reader };

struct WriteCase {
    const char* name;
    Write write;
    Whom whom;
};
// GoogleTest finds this overload by its name and uses it to print the parameter in its messages.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class DeferredCopyTest : public vztest::GlRenderTest,
                         public ::testing::WithParamInterface<WriteCase> {
  protected:
    render::GlDevice& gl() { return *device; }
    TextureId Picture(TargetId t) { return gl().TargetTexture(t); }
    // With `rightHalfOnly` the shader discards the left half. Such a draw covers the whole target
    // but leaves old pixels standing, so the target's earlier picture is still needed.
    Material* Invert(bool rightHalfOnly) {
        const std::string keep = rightHalfOnly ? "if (uv.x < 0.5) discard;\n" : "";
        Shader* s = Shader::FromSource(
            "#pass\nin vec2 uv;\nuniform sampler2D _MainTex;\nout vec4 fragColor;\nvoid main() "
            "{\n" +
                keep + "vec4 c = texture(_MainTex, uv);\nfragColor = vec4(1.0 - c.rgb, c.a);\n}\n",
            rightHalfOnly ? "InvertRight" : "Invert");
        return Material::Create(s);
    }
};

// A copy is noted from holder to reader, then one of the two is written. The other must still show
// the gradient, and the written one the gradient changed by that write alone.
TEST_P(DeferredCopyTest, BothTargetsShowWhatRealCopiesWouldHaveLeft) {
    const WriteCase& c = GetParam();
    const Image gradient = Gradient();
    const TextureId picture = gl().CreateTexture(gradient);
    // Alpha 128 of 255 is close to the half that NearBlend reckons with.
    const TextureId red = gl().CreateTexture(vztest::SolidImage(W, H, 255, 0, 0, 128));
    const TargetId holder = gl().CreateTarget(W, H, 0), reader = gl().CreateTarget(W, H, 0);
    gl().Copy(picture, holder);  // from a plain texture: drawn
    const int before = gl().AvoidedCopies();
    gl().Copy(Picture(holder), reader);
    ASSERT_EQ(gl().AvoidedCopies(), before + 1) << "between two targets: only noted";

    const TargetId written = c.whom == Whom::Holder ? holder : reader;
    const TargetId other = c.whom == Whom::Holder ? reader : holder;
    // Blend, Sampling and Destroy leave this as it is: a blend is checked by NearBlend against the
    // gradient, and new sampling settings change no stored pixel.
    Image want = gradient;  // what `written` shows afterwards
    switch (c.write) {
        case Write::Clear:
            gl().Clear(written, {0, 0, 1, 1}, false);
            want = vztest::SolidImage(W, H, 0, 0, 255);
            break;
        case Write::Blend:
            gl().Copy(red, written, nullptr, 0, BlendMode::Alpha);
            break;
        case Write::Invert:
            gl().Copy(picture, written, Invert(false), 0, BlendMode::Off);
            want = Inverted(gradient);
            break;
        case Write::InvertRightHalf:
            // The source is the plain texture, not the other target, so the left half can only
            // come from what `written` held before.
            gl().Copy(picture, written, Invert(true), 0, BlendMode::Off);
            // Pixel 8 has its centre at 8.5 / 16 = 0.53 and is drawn; pixel 7, at 0.47, is
            // discarded.
            for (int y = 0; y < H; ++y)
                for (int x = W / 2; x < W; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        want.at(x, y)[ch] = uint8_t(255 - gradient.at(x, y)[ch]);
            break;
        case Write::Sampling:
            gl().SetTextureSampling(Picture(written), false, true);
            break;
        case Write::Destroy:
            gl().DestroyTarget(written);
            break;
    }
    EXPECT_TRUE(gl().ReadPixels(other).rgba == gradient.rgba) << "the one not written";
    // The destroyed target can no longer be read; what counts is that the other one kept its
    // picture.
    if (c.write == Write::Destroy) return;
    const Image got = gl().ReadPixels(written);
    // Only the blend is given a tolerance; the other writes must match byte for byte.
    if (c.write == Write::Blend)
        EXPECT_TRUE(NearBlend(got, gradient, 255, 0, 0)) << vztest::PixelText(got, 3, 3);
    else
        EXPECT_TRUE(got.rgba == want.rgba) << vztest::PixelText(got, 3, 3);
}

// Each of the six writes is tried on both targets. The names become part of the test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Writes, DeferredCopyTest,
    ::testing::Values(
        WriteCase{"ClearHolder", Write::Clear, Whom::Holder},
        WriteCase{"ClearReader", Write::Clear, Whom::Reader},
        WriteCase{"BlendOntoHolder", Write::Blend, Whom::Holder},
        WriteCase{"BlendOntoReader", Write::Blend, Whom::Reader},
        WriteCase{"MaterialOverHolder", Write::Invert, Whom::Holder},
        WriteCase{"MaterialOverReader", Write::Invert, Whom::Reader},
        WriteCase{"DiscardingMaterialOverHolder", Write::InvertRightHalf, Whom::Holder},
        WriteCase{"DiscardingMaterialOverReader", Write::InvertRightHalf, Whom::Reader},
        WriteCase{"SamplingOfHolder", Write::Sampling, Whom::Holder},
        WriteCase{"SamplingOfReader", Write::Sampling, Whom::Reader},
        WriteCase{"DestroyHolder", Write::Destroy, Whom::Holder},
        WriteCase{"DestroyReader", Write::Destroy, Whom::Reader}),
    [](const auto& info) { return std::string(info.param.name); });

// The effect chain's way: in, an effect from working image 1 into 2, back into
// 1, out; then something blended over the result. Frame after frame the
// pictures are right, and only the copy that the blend needs is drawn.
TEST_F(DeferredCopyTest, ChainCopiesBackAndForthWithoutMovingPixels) {
    const TargetId scene = gl().CreateTarget(W, H, 24), t1 = gl().CreateTarget(W, H, 16),
                   t2 = gl().CreateTarget(W, H, 16), out = gl().CreateTarget(W, H, 0);
    const TextureId red = gl().CreateTexture(vztest::SolidImage(W, H, 255, 0, 0, 128));
    Material* invert = Invert(false);
    for (int frame = 0; frame < 3; ++frame) {
        Image picture = Gradient();
        // The gradient has red 0, 16 and 32 at these pixels, so 7 always changes the picture, and
        // one left over from the frame before would be noticed.
        picture.at(frame, 0)[0] = 7;  // a different picture every frame
        const TextureId in = gl().CreateTexture(picture);
        // The four targets are reused without being cleared, so each frame's writes have to
        // replace whatever the last frame left in them.
        gl().Copy(in, scene);
        const int before = gl().AvoidedCopies();
        gl().Copy(Picture(scene), t1);
        // The only one of these four copies that has a material, so it is really drawn; the other
        // three are noted, which gives the + 3 below.
        gl().Copy(Picture(t1), t2, invert, 0, BlendMode::Off);
        gl().Copy(Picture(t2), t1);
        gl().Copy(Picture(t1), out);
        EXPECT_EQ(gl().AvoidedCopies(), before + 3) << "frame " << frame;
        // Blending needs real pixels in `out`, so its noted copy is drawn first and no longer
        // counts as avoided: 3 goes down to 2.
        gl().Copy(red, out, nullptr, 0, BlendMode::Alpha);
        EXPECT_EQ(gl().AvoidedCopies(), before + 2) << "the blend needs its picture";
        EXPECT_TRUE(NearBlend(gl().ReadPixels(out), Inverted(picture), 255, 0, 0))
            << "frame " << frame;
        // This target was first the effect's input and then took the result back, so it must show
        // the inverted picture and not the scene it held before.
        EXPECT_TRUE(gl().ReadPixels(t1).rgba == Inverted(picture).rgba);
        EXPECT_TRUE(gl().ReadPixels(t2).rgba == Inverted(picture).rgba);
        // The scene received its pixels by a drawn copy, so no target depends on this texture any
        // more.
        gl().DestroyTexture(in);
    }
}

}  // namespace

namespace {

// The player reads frames through the queued readback: a picture that only
// reached its target as a noted copy must come back as the copy's source.
TEST_F(DeferredCopyTest, AQueuedReadOfANotedCopyGivesTheCopiedPicture) {
    const Image gradient = Gradient();
    const TextureId picture = gl().CreateTexture(gradient);
    const TargetId holder = gl().CreateTarget(W, H, 0), reader = gl().CreateTarget(W, H, 0);
    gl().Copy(picture, holder);
    const int before = gl().AvoidedCopies();
    gl().Copy(Picture(holder), reader);
    ASSERT_EQ(gl().AvoidedCopies(), before + 1);
    // Queued straight after the noted copy, with no ReadPixels in between that could have put the
    // pixels in place first.
    gl().QueuePixels(reader);
    ImageView rows;
    ASSERT_TRUE(gl().TakePixels(rows));
    ASSERT_EQ(rows.width, W);
    ASSERT_EQ(rows.height, H);
    // Compared pixel by pixel through at(), all four channels, so the test assumes nothing about
    // how the view's rows are spaced in memory.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(std::memcmp(rows.at(x, y), gradient.at(x, y), 4), 0) << x << "," << y;
}

}  // namespace
