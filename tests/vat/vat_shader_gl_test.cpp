// The built-in VAT shader on the GL device: a crowd drawn by the loader's one
// indirect draw, every vertex at its baked position of the current frame, so
// the baked motion shows between two frames (and halfway when blended), and a
// phase sets the instances out of step.
#include "platform/render/light.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "support/gl_fixture.h"
#include "vat/vat_fixture.h"

using namespace engine;

namespace {

class VatShaderGlTest : public vztest::GlRenderTest {
  protected:
    static constexpr int W = 64, H = 64;
    std::unique_ptr<FrameRenderer> renderer;
    VATLoader* loader = nullptr;
    Material* material = nullptr;

    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) return;
        renderer = std::make_unique<FrameRenderer>(*world, *device, W, H);
        world->CreateNode("Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
        world->CreateNode("Sun")->AddComponent<Light>();

        // One triangle, baked low in frame 0 and high in frame 1, in a box
        // from (-1, -1, 0) to (1, 1, 0).
        FloatImage baked(3, 2);
        const float corners[2][3][2] = {{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.4f}},
                                        {{0.0f, 0.6f}, {1.0f, 0.6f}, {0.5f, 1.0f}}};
        for (int f = 0; f < 2; ++f)
            for (int v = 0; v < 3; ++v) {
                float* t = baked.at(v, f);
                t[0] = corners[f][v][0], t[1] = corners[f][v][1], t[2] = 0.0f, t[3] = 1.0f;
            }
        material = Material::Create(render::BuiltinShader("Engine/VAT"), "crowd");
        material->SetVector("_BoundsMin", {-1, -1, 0, 0});
        material->SetVector("_BoundsMax", {1, 1, 0, 0});
        loader = world->CreateNode("Crowd")->AddComponent<VATLoader>();
        loader->instancingNum = 16;
        loader->instancingMesh =
            Mesh::FromArrays("triangle", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {}, {}, {{0, 1, 2}});
        loader->instancingMat = material;
        loader->offsetPos = {0, 0, 20};
        loader->maxScale = 2.0f;
        loader->maxDiameter = 6.0f;
        loader->VATTexture = Texture::CreateFloat(baked, "baked");
        loader->show();
    }
    // The mean row of the lit pixels (row 0 the top), and how many there are.
    std::pair<double, int> LitRows() {
        world->Step(1.0 / 30);
        const Image picture = renderer->screen()->ReadPixels();
        double rows = 0;
        int lit = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = picture.at(x, y);
                if (p[0] + p[1] + p[2] > 30) rows += y, ++lit;
            }
        return {lit ? rows / lit : 0.0, lit};
    }
};

TEST_F(VatShaderGlTest, TheCrowdMovesWithTheBakedFrameInOneIndirectDraw) {
    const auto [low, litLow] = LitRows();
    EXPECT_EQ(world->log().ErrorCount(), 0);
    EXPECT_EQ(renderer->lastFrame().indirectDraws, 1);
    EXPECT_EQ(renderer->lastFrame().meshDraws, 0);
    ASSERT_GT(litLow, 20) << "the crowd is drawn";

    loader->frame = 1;
    const auto [high, litHigh] = LitRows();
    ASSERT_GT(litHigh, 20);
    EXPECT_LT(high, low - 3.0) << "frame 1 is baked higher: the crowd rises on screen";

    material->SetFloat("_FrameFraction", 0.5f);
    loader->frame = 0;
    const auto [half, litHalf] = LitRows();
    ASSERT_GT(litHalf, 20);
    EXPECT_LT(half, low - 1.0) << "halfway between the two frames";
    EXPECT_GT(half, high + 1.0);

    loader->frame = 2;  // wraps to row 0, blended towards row 1
    EXPECT_NEAR(LitRows().first, half, 0.5);
}

TEST_F(VatShaderGlTest, APhaseSetsTheInstancesOutOfStep) {
    const auto [low, litLow] = LitRows();
    loader->frame = 1;
    const auto [high, litHigh] = LitRows();
    ASSERT_GT(litLow, 20);
    ASSERT_GT(litHigh, 20);

    // A whole animation of phase: each instance 0 or 1 rows ahead, so some
    // of the crowd is high and some low, whichever frame is shown.
    material->SetFloat("_FramePhase", 1.0f);
    loader->frame = 0;
    const auto [mixed, litMixed] = LitRows();
    ASSERT_GT(litMixed, 20);
    EXPECT_LT(mixed, low - 1.0);
    EXPECT_GT(mixed, high + 1.0);
}

}  // namespace
