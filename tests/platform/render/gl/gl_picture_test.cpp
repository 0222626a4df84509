// Picture tests on the GL device (Mesa's llvmpipe here): what reaches the
// pixels, read back through the device.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/graphics.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_processing.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

// The helpers work on pictures in memory and make no device call, so a test can compare what a
// target reads back with a picture it knows in full.
class GlPictureTest : public vztest::GlRenderTest {
  protected:
    // A picture whose every pixel differs: r = x, g = y, b = x ^ y, a = 255 - x.
    static Image Gradient(int w, int h) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = image.at(x, y);
                // The casts wrap at 256, so the pixels all differ up to a size of 256 by 256.
                // Pixel (10, 3) is (10, 3, 9, 245), since 10 ^ 3 is 9.
                p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(x ^ y), p[3] = static_cast<uint8_t>(255 - x);
            }
        return image;
    }
    // Sum of red, green and blue, from 0 for black to 765 for pure white. Alpha is left out, so an
    // opaque black background counts as 0.
    static int Brightness(const Image& image, int x, int y) {
        const uint8_t* p = image.at(x, y);
        return p[0] + p[1] + p[2];
    }
};

TEST_F(GlPictureTest, PlainCopyIsExactAndRowZeroIsTheTop) {
    Image picture = Gradient(64, 48);
    for (int x = 0; x < 64; ++x) {
        uint8_t* p = picture.at(x, 0);
        // A copy turned upside down would read back row 47 here, which holds (10, 47, 37, 245) at
        // x = 10 instead of red.
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;  // a red top row
    }
    Texture* source = Texture::Create(picture, "gradient");
    RenderTexture* target = RenderTexture::Create(64, 48, 0);
    Graphics::Blit(source, target);
    const Image back = target->ReadPixels();
    ASSERT_EQ(back.width, 64);
    ASSERT_EQ(back.height, 48);
    EXPECT_EQ(vztest::PixelText(back, 10, 0), "255,0,0,255") << "row 0 reads back as the top";
    // Alpha is compared too. It runs from 255 down to 192 across the gradient, so a copy that
    // blended, or forced alpha to 255, would fail.
    EXPECT_TRUE(back.rgba == picture.rgba) << "the copy is exact";

    // A copy of a copy stays exact: targets keep the same orientation.
    RenderTexture* second = RenderTexture::Create(64, 48, 0);
    // The source is now a render target and not an uploaded texture, so a flip applied to just one
    // kind of source shows here even if the first copy passed.
    Graphics::Blit(target, second);
    EXPECT_TRUE(second->ReadPixels().rgba == picture.rgba);
}

// One material is changed between three draws into the same target, so each draw must pick up the
// values and keywords as they are at that moment.
TEST_F(GlPictureTest, ShaderWritesAPropertyColourAndKeywordsChangeIt) {
    Shader* shader = Shader::FromSource(R"(
#pass
uniform vec4 _Tint;
uniform float _Gain;
out vec4 fragColor;
void main() {
#ifdef MAKE_BLUE
    fragColor = vec4(0.0, 0.0, 1.0, 1.0);
#else
    fragColor = vec4(_Tint.rgb * _Gain, 1.0);
#endif
}
)",
                                        "Tint");
    Texture* source = Texture::Create(vztest::SolidImage(4, 4, 0, 0, 0));
    RenderTexture* target = RenderTexture::Create(8, 8, 0);
    Material* m = Material::Create(shader, "tint");
    // Green comes out as 0.5 * 255 = 127.5, expected as 128 in the read-back.
    m->SetColor("_Tint", {1.0f, 0.5f, 0.0f, 1.0f});
    m->SetFloat("_Gain", 1.0f);
    m->SetFloat("_NotInTheShader", 3.0f);  // simply not set

    Graphics::Blit(source, target, m);
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 4, 4), "255,128,0,255");

    // The keyword selects the #ifdef branch when the shader is compiled, so this draw needs a
    // second program; the tint and gain stay set but no longer matter.
    m->EnableKeyword("MAKE_BLUE");
    Graphics::Blit(source, target, m);
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 4, 4), "0,0,255,255");

    m->DisableKeyword("MAKE_BLUE");
    // With a gain of 0 the tint turns black, so a leftover blue program or the earlier gain of 1
    // would both show.
    m->SetFloat("_Gain", 0.0f);
    Graphics::Blit(source, target, m);
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 4, 4), "0,0,0,255");
    // Three draws make two programs: the empty keyword set serves the first and the third,
    // MAKE_BLUE the second.
    EXPECT_EQ(device->CompiledPrograms(), 2) << "one program per keyword set, reused";
}

TEST_F(GlPictureTest, CopyBindsTheSourceAsMainTexAndDefaultsFillMissingProperties) {
    Shader* shader = Shader::FromSource(R"(
#default _Scale 0.5
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D _Unset;
uniform vec4 _MainTex_TexelSize;
uniform float _Scale;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, uv) * _Scale * texture(_Unset, uv);
    fragColor = vec4(c.rgb, _MainTex_TexelSize.z / 255.0);
}
)",
                                        "Scaled");
    // Half of (200, 100, 50) is (100, 50, 25), which holds only if the unset sampler reads as
    // white. Alpha carries _MainTex_TexelSize.z, the source's width: 16 / 255 is stored as 16.
    // Width and height differ, so a mix-up of the two would give 4.
    Texture* source = Texture::Create(vztest::SolidImage(16, 4, 200, 100, 50));
    RenderTexture* target = RenderTexture::Create(4, 4, 0);
    Graphics::Blit(source, target, Material::Create(shader));
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 1, 1), "100,50,25,16");
}

// Values are looked up in this order: the material's own, then the shader's #default, then the
// device's global.
TEST_F(GlPictureTest, GlobalsAndScaleOffsetDefaultsReachTheShaderUnlessTheMaterialHasAValue) {
    Shader* shader = Shader::FromSource(R"(
#default _Gain 0.5
uniform vec4 _Tint;
uniform vec4 _MainTex_ST;
uniform float _Gain;
uniform int _Steps;
out vec4 fragColor;
void main() {
    fragColor = vec4(_Tint.r * _Gain, _MainTex_ST.x * 0.6, _MainTex_ST.z + float(_Steps) * 0.2, 1.0);
}
)",
                                        "Globals");
    Texture* source = Texture::Create(vztest::SolidImage(4, 4, 0, 0, 0));
    RenderTexture* target = RenderTexture::Create(4, 4, 0);
    Material* m = Material::Create(shader);
    m->SetInt("_Steps", 2);
    device->SetGlobalVector("_Tint", {0.8f, 0, 0, 0});
    device->SetGlobalFloat("_Gain", 0.1f);  // the shader's default comes first
    Graphics::Blit(source, target, m);
    // Red is 0.8 * 0.5 = 0.4, or 102; the global gain of 0.1 would give 20. Green is 1 * 0.6, or
    // 153, and blue 0 + 2 * 0.2, or 102, so an unset _MainTex_ST has scale 1 and offset 0.
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 2, 2), "102,153,102,255");
    m->SetFloat("_Gain", 1.0f);
    Graphics::Blit(source, target, m);
    // The material's gain of 1 now beats the #default: 0.8 * 255 = 204. The other channels do not
    // depend on it.
    EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 2, 2), "204,153,102,255");
}

TEST_F(GlPictureTest, BlendModesMixWithTheDestination) {
    Shader* shader = Shader::FromSource(
        "uniform vec4 _C;\nout vec4 fragColor;\nvoid main() { fragColor = _C; }\n", "Constant");
    Material* m = Material::Create(shader);
    m->SetColor("_C", {1.0f, 1.0f, 1.0f, 0.5f});
    Texture* source = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
    RenderTexture* target = RenderTexture::Create(4, 4, 0);
    struct Case {
        render::BlendMode blend;
        const char* expected;  // over a (0, 0, 102, 255) picture
    };
    // Alpha gives blue 0.5 * 1 + 0.5 * 0.4 = 0.7, or 179, while the target's alpha stays 255;
    // weighting alpha like the colours would give 191. Additive adds the source without scaling it
    // by its alpha, or red would be 128, and the sums clamp at 255.
    for (const Case& c : {Case{render::BlendMode::Off, "255,255,255,128"},
                          Case{render::BlendMode::Alpha, "128,128,179,255"},
                          Case{render::BlendMode::Additive, "255,255,255,255"}}) {
        // Each mode must start from the same picture, because the result depends on what the
        // target already holds.
        target->Clear({0.0f, 0.0f, 0.4f, 1.0f});
        device->Copy(source->deviceTexture(), target->deviceTarget(), m, 0, c.blend);
        EXPECT_EQ(vztest::PixelText(target->ReadPixels(), 2, 2), c.expected)
            << static_cast<int>(c.blend);
    }
}

// FromSource stands outside the try block, so it has to accept this text; the GLSL error is
// expected once the copy needs the program.
TEST_F(GlPictureTest, CompileErrorNamesShaderPassAndDriverLog) {
    Shader* shader = Shader::FromSource(
        "#pass Broken\nout vec4 fragColor;\nvoid main() { fragColor = nope; }\n", "Bad");
    Texture* source = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
    RenderTexture* target = RenderTexture::Create(2, 2, 0);
    try {
        Graphics::Blit(source, target, Material::Create(shader));
        FAIL() << "compiled";
    } catch (const EngineError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("shader 'Bad' pass 0 'Broken' (fragment shader)"), std::string::npos)
            << text;
        EXPECT_NE(text.find("nope"), std::string::npos) << text;
        EXPECT_NE(text.find(":3"), std::string::npos) << "the file's own line: " << text;
    }
}

TEST_F(GlPictureTest, IndirectInstancedDrawShowsOneQuadPerInstance) {
    // Instance i is a quad in column i of the picture, narrower than the column.
    Shader* shader = Shader::FromSource(R"(
#vertex
in vec3 position;
uniform mat4 _MatrixVP;
uniform int _Count;
void main() {
    float width = 2.0 / float(_Count);
    vec2 centre = vec2(-1.0 + width * (float(gl_InstanceID) + 0.5), 0.0);
    gl_Position = vec4(centre + position.xy * vec2(width * 0.5, 1.6), 0.0, 1.0);
}
#fragment
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)",
                                        "Columns");
    constexpr int COLUMNS = 8;
    // Each column is 10 pixels wide. For instance 0 the centre is -0.875 and the half width 0.0625
    // in clip space, which is pixels 2.5 to 7.5: pixel 5 is lit and pixel 1 is not.
    RenderTexture* target = RenderTexture::Create(COLUMNS * 10, 10, 16);
    Material* m = Material::Create(shader);
    m->SetInt("_Count", COLUMNS);
    Mesh* quad = Mesh::Quad();
    // One record of 20 bytes, the five 32-bit values of an indexed indirect draw: index count,
    // instance count, first index, base vertex and base instance.
    ComputeBuffer* args = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);

    // The same buffer is refilled for each count, so the second draw fails if the instance count
    // of the first is kept.
    for (int instances : {3, 5}) {
        SCOPED_TRACE(instances);
        args->SetData({static_cast<uint32_t>(quad->GetIndexCount(0)),
                       static_cast<uint32_t>(instances), 0, 0, 0});
        target->Clear({0, 0, 0, 1});
        render::DrawCall call;
        call.mesh = quad->DeviceMesh(*device);
        call.material = m;
        call.target = target->deviceTarget();
        device->DrawMeshIndirect(call, args->deviceBuffer(), 0);
        const Image back = target->ReadPixels();
        int lit = 0;
        // Samples the middle of each column, so the sum is the number of instances that were
        // drawn.
        for (int c = 0; c < COLUMNS; ++c) lit += Brightness(back, c * 10 + 5, 5) == 765 ? 1 : 0;
        EXPECT_EQ(lit, instances);
        EXPECT_EQ(Brightness(back, 5, 5), 765) << "instances start from column 0";
        EXPECT_EQ(Brightness(back, 1, 5), 0) << "quads are smaller than their columns";
    }
}

// A frame renderer over a small screen, with a default camera at the origin
// looking along +z.
class GlFrameTest : public GlPictureTest {
  protected:
    static constexpr int W = 64, H = 96;
    std::unique_ptr<FrameRenderer> renderer;
    Camera* camera = nullptr;
    void SetUp() override {
        GlPictureTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // code below would go on to use the world and the device.
        if (IsSkipped()) return;
        renderer = std::make_unique<FrameRenderer>(*world, *device, W, H);
        camera = world->CreateNode("Camera")->AddComponent<Camera>();
        // Black, so a brightness of 0 means that nothing was drawn at that pixel.
        camera->backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        // The renderer was built on the world and the device, so it goes before the base class
        // takes those down. After a skip it is null and reset does nothing.
        renderer.reset();
        GlPictureTest::TearDown();
    }
    MeshRenderer* Add(const std::string& name, Mesh* mesh, Material* material,
                      const glm::vec3& position) {
        Node* n = world->CreateNode(name);
        n->SetPosition(position);
        auto* r = n->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = material;
        return r;
    }
    Image Frame() {
        // The renderer is not called here: stepping the world is what makes it draw, and the
        // screen then holds that step's frame.
        world->Step(1.0 / 30);
        return renderer->screen()->ReadPixels();
    }
};

TEST_F(GlFrameTest, LitCubeInFrontOfTheCameraCoversTheCentre) {
    Node* sun = world->CreateNode("Sun");
    sun->SetRotation(math::LookRotation({0, 0, 1}));  // shines along +z, onto the cube's face
    sun->AddComponent<Light>()->color = {1, 1, 1, 1};
    // With no ambient light the sun alone lights the cube, so full red at the centre means the
    // face gets its whole light.
    renderer->ambientColor = {0, 0, 0, 1};
    Material* lit = Material::Create(render::BuiltinShader("Engine/Lit"), "lit");
    lit->SetColor("_Color", {1, 0, 0, 1});
    Add("Cube", Mesh::Cube(), lit, {0, 0, 3});

    Image image = Frame();
    EXPECT_EQ(vztest::PixelText(image, W / 2, H / 2), "255,0,0,255") << "the lit face, head on";
    EXPECT_EQ(Brightness(image, 1, 1), 0) << "the corners show the background";

    // Moved right in the world, it shows on the right of the picture; above,
    // towards the top (row 0).
    world->FindNode("Cube")->SetPosition({1.2f, 0, 3});
    // The pixel on the left must stay dark as well, which tells a move to the right from a
    // mirrored picture.
    image = Frame();
    EXPECT_EQ(Brightness(image, W / 2, H / 2), 0);
    EXPECT_GT(Brightness(image, W - 3, H / 2), 0);
    EXPECT_EQ(Brightness(image, 3, H / 2), 0);
    world->FindNode("Cube")->SetPosition({0, 1.5f, 3});
    image = Frame();
    EXPECT_GT(Brightness(image, W / 2, 14), 0);
    // Row 82 mirrors row 14, so a picture with y upside down would fail both checks.
    EXPECT_EQ(Brightness(image, W / 2, H - 14), 0);

    // Behind the camera nothing shows.
    world->FindNode("Cube")->SetPosition({0, 0, -3});
    EXPECT_EQ(Brightness(Frame(), W / 2, H / 2), 0);
}

TEST_F(GlFrameTest, BackgroundIsDrawnFirstAndNeverHidesTheScene) {
    Material* white = Material::Create(render::BuiltinShader("Engine/Unlit"), "white");
    Material* green = Material::Create(render::BuiltinShader("Engine/Unlit"), "green");
    green->SetColor("_Color", {0, 1, 0, 1});
    // Nearer than the cube, yet drawn behind it.
    MeshRenderer* background = Add("Picture", Mesh::Quad(), white, {0, 0, 1});
    renderer->SetCameraPicture(background);
    background->node()->SetLocalScale({10, 10, 1});
    Add("Cube", Mesh::Cube(), green, {0, 0, 3});
    // By depth alone the quad at z = 1 would cover the cube at z = 3 and the centre would be
    // white. The white corner shows that the quad was drawn at all.
    const Image image = Frame();
    EXPECT_EQ(vztest::PixelText(image, W / 2, H / 2), "0,255,0,255");
    EXPECT_EQ(vztest::PixelText(image, 2, 2), "255,255,255,255");
}

TEST_F(GlFrameTest, BloomBrightensAroundAHighlightAndLeavesDarkAreasAlone) {
    Material* white = Material::Create(render::BuiltinShader("Engine/Unlit"), "white");
    Material* dim = Material::Create(render::BuiltinShader("Engine/Unlit"), "dim");
    dim->SetColor("_Color", {0.3f, 0.3f, 0.3f, 1});
    Node* spot = Add("Highlight", Mesh::Quad(), white, {0, 0.5f, 3})->node();
    spot->SetLocalScale({0.3f, 0.3f, 1});
    Node* grey = Add("Grey", Mesh::Quad(), dim, {0, -0.9f, 3})->node();
    grey->SetLocalScale({0.3f, 0.3f, 1});

    const Image before = Frame();
    // On the 64 by 96 screen these are pixels (32, 32), (41, 32) and (32, 76).
    const glm::ivec2 highlight(W / 2, H / 2 - 16), nearby(W / 2 + 9, H / 2 - 16),
        grey_(W / 2, H / 2 + 28);
    // These asserts check the sample places first. If the highlight or the grey quad missed its
    // pixel, the bloom checks below would prove nothing.
    ASSERT_EQ(Brightness(before, highlight.x, highlight.y), 765);
    ASSERT_EQ(Brightness(before, nearby.x, nearby.y), 0) << "just outside the highlight";
    ASSERT_GT(Brightness(before, grey_.x, grey_.y), 0);

    auto* post = camera->node()->AddComponent<PostProcessing>();
    BloomSettings s = post->profile.bloom.settings;
    s.intensity = 2.0f;
    // Lies between the white quad at 1.0 and the dim one at 0.3, so the highlight alone feeds the
    // glow.
    s.threshold = 0.8f;
    s.radius = 7.0f;  // a deep pyramid even on this small screen
    post->profile.bloom.settings = s;
    post->profile.bloom.enabled = true;
    const Image after = Frame();
    EXPECT_TRUE(renderer->lastFrame().postProcessed);
    EXPECT_GT(Brightness(after, nearby.x, nearby.y), 15) << "the glow spreads around the highlight";
    // The highlight was at 765 before, so added glow has to clamp and not wrap.
    EXPECT_EQ(Brightness(after, highlight.x, highlight.y), 765);
    EXPECT_EQ(Brightness(after, grey_.x, grey_.y), Brightness(before, grey_.x, grey_.y))
        << "below the threshold nothing is added";
    EXPECT_EQ(Brightness(after, 2, H - 2), 0) << "dark areas stay dark";

    post->profile.bloom.enabled = false;
    // The whole picture is compared, which works because nothing in the scene moves between steps.
    EXPECT_TRUE(Frame().rgba == before.rgba) << "off again: the picture is the plain scene";
}

}  // namespace
