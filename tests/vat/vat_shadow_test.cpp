// The VAT draw and the light's shadow map on the recording device: with
// `drawShadow` the crowd is drawn a second time, as a caster into the map,
// with this frame's properties and the same argument record; the scene draw
// never receives. Without it, or without a light that has shadows, nothing is
// drawn into the map.
#include <gmock/gmock.h>

#include "platform/render/light.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/shadow_map.h"
#include "vat/vat_fixture.h"

using namespace engine;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using Origin = render::UniformValue::Origin;

namespace {

// Steps a world whose crowd is drawn for the scene and, when shadows apply, for the light's map,
// then tells the two draws apart by their destination. The constructor sets up the casting case:
// built-in shader, a light with shadows, the loader shown. Each test changes loader or light
// fields, clears the recorded commands and steps one frame, so what it reads belongs to that frame
// alone.
class VatShadowTest : public vztest::VatTest {
  protected:
    Light* light = world.CreateNode("Sun")->AddComponent<Light>();
    // Can be read this early because the renderer is a base class member, built before the members
    // here.
    render::TargetId map = renderer.shadowMap().target()->deviceTarget();

    VatShadowTest() {
        material->shader = render::BuiltinShader("Engine/VAT");
        light->shadows = true;
        loader->show();
    }
    // Splits the recorded indirect draws by target: true gives those into the shadow map, false
    // those into any other target.
    std::vector<render::RecordedCommand> Into(bool casters) const {
        std::vector<render::RecordedCommand> out;
        for (const auto& d : Draws())
            if ((d.destination == map) == casters) out.push_back(d);
        return out;
    }
};

TEST_F(VatShadowTest, TheCrowdCastsWithItsPropertiesAndRecordButNeverReceives) {
    Frame();  // the loader starts: frame 0
    loader->frame = 12;
    // Drops the first frame's draws; otherwise the counts of one below would include them.
    device.ClearCommands();
    Frame();
    const auto casters = Into(true), scene = Into(false);
    ASSERT_EQ(casters.size(), 1u);
    ASSERT_EQ(scene.size(), 1u);
    EXPECT_EQ(renderer.lastFrame().shadowCasters, 1);
    EXPECT_EQ(renderer.lastFrame().indirectDraws, 1) << "the scene pass still draws it once";

    const render::RecordedCommand& c = casters[0];
    EXPECT_TRUE(c.shadowCaster);
    EXPECT_THAT(c.keywords, Contains(render::SHADOW_CASTER_KEYWORD));
    // The indirect argument record: 6 indices for the quad's two triangles, 250 instances from the
    // fixture, and zero for the first index, base vertex and first instance.
    EXPECT_THAT(c.words, ElementsAre(6u, 250u, 0u, 0u, 0u)) << "the loader's record";
    EXPECT_EQ(c.ints.at("_Frame"), 12) << "this frame's properties";
    EXPECT_EQ(c.uniforms.at("_Frame").integer, 12);
    // The caster is projected from the light, with a matrix that also depends on the camera, so
    // both must be unchanged since the step.
    EXPECT_EQ(c.matrixVP, ShadowMap::LightMatrix(*light, *camera));
    EXPECT_EQ(c.layer, 9);

    const render::RecordedCommand& s = scene[0];
    EXPECT_FALSE(s.shadowCaster);
    EXPECT_THAT(s.keywords, Not(Contains(render::SHADOW_CASTER_KEYWORD)));
    EXPECT_FALSE(s.receiveShadows);
    // The map and a positive strength are still bound, as checked below, so this zero is what
    // keeps shadows off the crowd.
    EXPECT_EQ(s.uniforms.at("_ReceiveShadows").vector.x, 0.0f) << "the VAT draw never receives";
    EXPECT_EQ(s.uniforms.at("_ShadowMap").origin, Origin::Global);
    EXPECT_EQ(s.uniforms.at("_ShadowMap").texture, device.TargetTexture(map));
    EXPECT_GT(s.uniforms.at("_ShadowParams").vector.x, 0.0f) << "the light's strength";
}

TEST_F(VatShadowTest, NothingIsCastWithoutDrawShadowOrWithoutALightsShadows) {
    struct Case {
        const char* what;
        bool drawShadow, lightShadows;
    };
    // Each case turns off one of the two conditions and leaves the other on, so either alone must
    // stop the casting.
    for (const Case& c :
         {Case{"drawShadow off", false, true}, Case{"light without", true, false}}) {
        loader->drawShadow = c.drawShadow;
        light->shadows = c.lightShadows;
        device.ClearCommands();
        Frame();
        EXPECT_TRUE(Into(true).empty()) << c.what;
        // An ASSERT, because the lines below index the first scene draw.
        ASSERT_EQ(Into(false).size(), 1u) << c.what;
        // The draw's own flag follows drawShadow alone: in the second case it stays true although
        // no map draw is made.
        EXPECT_EQ(Into(false)[0].castShadows, c.drawShadow) << c.what;
        EXPECT_EQ(renderer.lastFrame().shadowCasters, 0) << c.what;
        if (!c.lightShadows) {
            EXPECT_EQ(Into(false)[0].uniforms.at("_ShadowParams").vector, glm::vec4(0.0f))
                << c.what << ": receivers see no shadow";
        }
    }
}

}  // namespace
