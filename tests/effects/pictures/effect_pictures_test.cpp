// The effects' shaders on the GL back end: at strength 0 a picture passes
// unchanged, at strength 1 it changes measurably; a stack of glitch and noise
// gives a changed picture of the screen's size.
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "effects/post_fx_fbm_distort.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_optical_distort.h"
#include "effects/post_fx_stack.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "support/gl_fixture.h"

namespace {

// Picture and destination share this size, so they can be compared pixel by pixel.
constexpr int W = 96, H = 64;

// The authored shader files of the effects, from the source tree.
engine::Shader* LoadEffectShader(const std::string& file) {
    // Read from the source tree, so a test sees the shader file as it is now. A file that cannot
    // be opened throws with its path.
    const std::string path = std::string(VUZ_SOURCE_DIR) + "/src/effects/shaders/" + file;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Shader::FromSource(text.str(), file);
}

// Colour bars across, a brightness ramp down, and a checker, so that both
// sideways and radial displacements show.
engine::Image TestPicture() {
    engine::Image image(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t* p = image.at(x, y);
            // Squares of 6 pixels: at (0, 0) the sum is 0, even, giving green 220; at (6, 0) it is
            // 1, giving 40.
            const bool check = ((x / 6) + (y / 6)) % 2 == 0;
            // Dividing by W - 1 makes the ramp reach the full 255 in the last column, x = 95.
            p[0] = uint8_t((x * 255) / (W - 1));
            p[1] = uint8_t(check ? 220 : 40);
            p[2] = uint8_t((y * 255) / (H - 1));
            p[3] = 255;
        }
    return image;
}

struct Difference {
    int maxChannel = 0;
    double changedShare = 0;  // pixels with a channel off by more than 8
};

// Walks the size of `a` and reads `b` at the same places, so `b` must be at least as large. A
// pixel counts once, by its most changed channel, alpha included.
Difference Compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int most = 0;
            for (int c = 0; c < 4; ++c)
                most = std::max(most, std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c])));
            d.maxChannel = std::max(d.maxChannel, most);
            if (most > 8) ++changed;
        }
    d.changedShare = double(changed) / (a.width * a.height);
    return d;
}

// One effect under test: its name, its shader file and the function that adds the component to a
// node.
struct EffectCase {
    const char* name;
    const char* shader;
    std::function<Fx*(engine::Node*, engine::Material*)> add;
};
// Found by GoogleTest through the argument's type, so failures show the effect's name instead of
// raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives every effect type the same signature, so that each instance fits EffectCase::add.
template <class T>
Fx* Add(engine::Node* n, engine::Material* m) {
    T* fx = n->AddComponent<T>();
    fx->material = m;
    return fx;
}

class EffectPicturesTest : public vztest::GlRenderTest {
  protected:
    engine::Texture* source = nullptr;
    engine::RenderTexture* destination = nullptr;
    engine::Image picture = TestPicture();

    void SetUp() override {
        GlRenderTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the device.
        if (IsSkipped()) return;
        engine::Screen::SetSize(W, H);
        source = engine::Texture::Create(picture, "picture");
        destination = engine::RenderTexture::Create(W, H, 0, "destination");
        // A fixed time of 1.7 s, given as t/20, t, 2t and 3t, so that shaders that read it get the
        // same value on every run.
        device->SetGlobalVector("_Time", {1.7f / 20, 1.7f, 3.4f, 5.1f});
    }
    // Calls RenderFx directly, so the effect's `on` switch plays no part here. The image returned
    // is that of the second pass.
    engine::Image Run(Fx* fx, float strength) {
        fx->SetIntensity(strength);
        // Twice, so that the optical distortion's previous input is the picture.
        for (int i = 0; i < 2; ++i) fx->RenderFx(source, destination);
        return destination->ReadPixels();
    }
};

class EffectStrengthTest : public EffectPicturesTest,
                           public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectStrengthTest, UnchangedAtZeroChangedAtOne) {
    const EffectCase& c = GetParam();
    Fx* fx = c.add(world->CreateNode("Effect"),
                   engine::Material::Create(LoadEffectShader(c.shader), c.name));
    world->Step(1.0 / 30);  // Start: the optical distortion's targets

    const Difference zero = Compare(Run(fx, 0.0f), picture);
    // Up to 2 steps of 255 are allowed per channel, which leaves room for rounding.
    EXPECT_LE(zero.maxChannel, 2) << "strength 0 must leave the picture unchanged";

    const Difference one = Compare(Run(fx, 1.0f), picture);
    // Of the 96 x 64 = 6144 pixels at least 308 must differ by more than 8 in some channel.
    EXPECT_GE(one.changedShare, 0.05)
        << "strength 1 must change the picture (max channel change " << one.maxChannel << ")";
    EXPECT_EQ(world->log().ErrorCount(), 0);
}

// The last argument names each test after its effect, so one can be picked out by name in a
// filter.
INSTANTIATE_TEST_SUITE_P(Shaders, EffectStrengthTest,
                         ::testing::Values(EffectCase{"Glitch", "glitch.glsl", Add<PostFxGlitch>},
                                           EffectCase{"Noise", "noise.glsl", Add<PostFxNoise>},
                                           EffectCase{"FBMDistort", "fbm_distort.glsl",
                                                      Add<PostFxFBMDistort>},
                                           EffectCase{"OpticalDistort", "optical_distort.glsl",
                                                      Add<PostFxOpticalDistort>}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectPicturesTest, StackOfGlitchAndNoiseChangesThePictureAtScreenSize) {
    engine::Node* camera = world->CreateNode("Camera");
    auto* stack = camera->AddComponent<PostFxStack>();
    Fx* glitch =
        Add<PostFxGlitch>(world->CreateNode("Glitch"),
                          engine::Material::Create(LoadEffectShader("glitch.glsl"), "glitch"));
    Fx* noise = Add<PostFxNoise>(world->CreateNode("Noise"),
                                 engine::Material::Create(LoadEffectShader("noise.glsl"), "noise"));
    // Unlike in the strength test, the effects run through a stack here, and a stack skips those
    // that are not on.
    glitch->on = noise->on = true;
    glitch->SetIntensity(1.0f);
    noise->SetIntensity(1.0f);
    stack->fxStack = {glitch, noise};
    // One step, so that the stack has had its Start; before that it would pass the picture on
    // unchanged.
    world->Step(1.0 / 30);

    // The guard turns an error in the pass into a log line and false, and the last log line then
    // explains the failure.
    ASSERT_TRUE(world->Guard(stack, "OnRenderImage", [&] {
        stack->OnRenderImage(source, destination);
    })) << world->log().lines().back().text;
    const engine::Image out = destination->ReadPixels();
    // Checked before Compare, which takes its loop bounds from `out` and would read outside
    // `picture` if `out` were larger.
    ASSERT_EQ(out.width, W);
    ASSERT_EQ(out.height, H);
    EXPECT_GE(Compare(out, picture).changedShare, 0.2);
}

}  // namespace
