// The light's shadow map on the GL device: a crowd drawn by the loader's one
// indirect draw casts onto a lit receiver plane behind it while `drawShadow`
// is on (and the plane receives), and casts nothing when it is off.
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "support/gl_fixture.h"
#include "vat/vat_fixture.h"

using namespace engine;

namespace {

class VatShadowGlTest : public vztest::GlRenderTest {
  protected:
    static constexpr int W = 64, H = 64;
    std::unique_ptr<FrameRenderer> renderer;
    VATLoader* loader = nullptr;
    MeshRenderer* wallRenderer = nullptr;

    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped()) return;
        renderer = std::make_unique<FrameRenderer>(*world, *device, W, H);
        world->CreateNode("Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
        // From behind the camera, a little from the upper left: the shadows
        // fall beside the crowd's own pixels.
        Node* sun = world->CreateNode("Sun");
        sun->SetLocalEulerAngles({20.0f, 20.0f, 0.0f});
        Light* light = sun->AddComponent<Light>();
        light->shadows = true;
        light->shadowDistance = 60.0f;

        // A white lit plane across the whole view, 5 units behind the crowd
        // (the quad is centred on its node).
        Node* wall = world->CreateNode("Wall");
        wall->SetLocalPosition({0.0f, 0.0f, 25.0f});
        wall->SetLocalScale({40.0f, 40.0f, 1.0f});
        wallRenderer = wall->AddComponent<MeshRenderer>();
        auto* r = wallRenderer;
        r->mesh = Mesh::Quad();
        r->sharedMaterial = Material::Create(render::BuiltinShader("Engine/Lit"), "wall");

        // Sixteen red triangles, one baked frame, in a box from (-1, -1, 0)
        // to (1, 1, 0).
        FloatImage baked(3, 1);
        const float corners[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}};
        for (int v = 0; v < 3; ++v) {
            float* t = baked.at(v, 0);
            t[0] = corners[v][0], t[1] = corners[v][1], t[2] = 0.0f, t[3] = 1.0f;
        }
        Material* crowd = Material::Create(render::BuiltinShader("Engine/VAT"), "crowd");
        crowd->SetVector("_BoundsMin", {-1, -1, 0, 0});
        crowd->SetVector("_BoundsMax", {1, 1, 0, 0});
        crowd->SetColor("_Color", {1, 0, 0, 1});
        loader = world->CreateNode("Crowd")->AddComponent<VATLoader>();
        loader->instancingNum = 16;
        loader->instancingMesh =
            Mesh::FromArrays("triangle", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {}, {}, {{0, 1, 2}});
        loader->instancingMat = crowd;
        loader->offsetPos = {0, 0, 20};
        loader->maxScale = 2.0f;
        loader->maxDiameter = 6.0f;
        loader->VATTexture = Texture::CreateFloat(baked, "baked");
        loader->show();
    }
    // Pixels of the plane in shadow (grey at the ambient level), of the plane
    // in the light (bright grey) and of the crowd (red).
    struct Counts {
        int shadowed = 0, lit = 0, crowd = 0;
    };
    Counts Frame() {
        world->Step(1.0 / 30);
        const Image picture = renderer->screen()->ReadPixels();
        Counts c;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = picture.at(x, y);
                if (p[0] > p[1] + 40)
                    ++c.crowd;
                else if (p[1] > 150)
                    ++c.lit;
                else if (p[1] > 20 && p[1] < 90)
                    ++c.shadowed;
            }
        return c;
    }
};

TEST_F(VatShadowGlTest, TheCrowdShadowsTheReceiverOnlyWhileDrawShadowIsOn) {
    const Counts on = Frame();
    EXPECT_EQ(world->log().ErrorCount(), 0);
    EXPECT_EQ(renderer->lastFrame().indirectDraws, 1) << "the crowd is still one draw";
    EXPECT_EQ(renderer->lastFrame().shadowCasters, 2) << "the crowd and the wall cast";
    ASSERT_GT(on.crowd, 20);
    ASSERT_GT(on.lit, W * H / 2) << "the wall is lit";
    EXPECT_GT(on.shadowed, 40) << "the crowd's shadow on the wall";

    loader->drawShadow = false;
    const Counts off = Frame();
    EXPECT_EQ(renderer->lastFrame().shadowCasters, 1) << "only the wall casts";
    EXPECT_EQ(off.crowd, on.crowd) << "the crowd itself is drawn as before";
    EXPECT_EQ(off.shadowed, 0) << "no shadow on the wall";

    loader->drawShadow = true;
    wallRenderer->receiveShadows = false;
    EXPECT_EQ(Frame().shadowed, 0) << "a wall that does not receive";
}

}  // namespace
