// The VAT loader: what it writes before the first frame and every shown frame,
// its argument record and draw, the fixed culling bounds, and what hiding and
// showing keep.
#include <gmock/gmock.h>

#include "platform/render/compute_buffer.h"
#include "vat/vat_fixture.h"

using namespace engine;
using ::testing::ElementsAre;

namespace {

// Prints only the actual value a; distance is taken over all four components, so one eps covers
// them together.
void ExpectNear(const glm::vec4& a, const glm::vec4& b, float eps, const char* what) {
    EXPECT_LT(glm::distance(a, b), eps)
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ")";
}

class VatLoaderTest : public vztest::VatTest {};

TEST_F(VatLoaderTest, BeforeTheFirstFrameWritesTheFixedPropertiesAndBuildsTheRecordOnce) {
    // Written before the first frame on purpose: the reset to 0 discards it. Tests that need a
    // certain frame number set it after a first Frame().
    loader->frame = 12;
    Frame();
    EXPECT_EQ(loader->frame, 0) << "reset before the first frame";
    EXPECT_EQ(material->GetInt("_InstancingNum"), 250);
    EXPECT_EQ(material->GetVector("_MinPosition"), glm::vec4(-4, -5, -6, 0));
    EXPECT_FLOAT_EQ(material->GetFloat("_MaxScale"), 1.5f);
    EXPECT_FLOAT_EQ(material->GetFloat("_MaxDiameter"), 12.0f);
    // The width of the fixture's 8 x 4 position texture. No index texture is set there, so
    // "_IndexTex" must stay absent.
    EXPECT_FLOAT_EQ(material->GetFloat("_TextureWidth"), 8.0f);
    EXPECT_EQ(material->GetTexture("_PositionTex"), positions);
    EXPECT_FALSE(material->HasProperty("_IndexTex"));

    ComputeBuffer* args = loader->argsBuffer();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->type(), ComputeBufferType::IndirectArguments);
    // Five 32-bit words: index count, instance count, first index, base vertex and first instance.
    EXPECT_EQ(args->count() * args->stride(), 20);
    EXPECT_THAT(args->data(), ElementsAre(6u, 250u, 0u, 0u, 0u)) << "a quad has 6 indices";

    // Hidden: nothing per frame, and the record is never rebuilt.
    loader->show();
    Frames(3);
    // Counted from the start over four frames, three of them shown: still one creation and one
    // upload.
    EXPECT_EQ(device.Count(Kind::CreateBuffer), 1);
    EXPECT_EQ(device.Count(Kind::UpdateBuffer), 1);
}

TEST_F(VatLoaderTest, AShownFrameWritesItsPropertiesInOrderAndSubmitsOneDraw) {
    crowd->SetLocalPosition({5, 6, 7});
    crowd->SetLocalScale({2, 3, 4});
    crowd->SetLocalRotation(math::Euler(0, 0, 90));
    // A hidden first frame gets the reset of the frame number out of the way, so the 17 set below
    // survives. It also adds no time, so "_ParticleTime" is a single step afterwards.
    Frame();
    loader->show();
    loader->frame = 17;
    Frame();

    EXPECT_FLOAT_EQ(material->GetFloat("_ParticleTime"), static_cast<float>(kDt));
    // The loader's own fixedRot from the fixture, kept apart from the node's rotation of 90
    // degrees about z, which goes to "_TransformRotation".
    const glm::quat r = math::Euler(0, 90, 0);
    ExpectNear(material->GetVector("_Rotation"), glm::vec4(r.x, r.y, r.z, r.w), 1e-6f, "_Rotation");
    EXPECT_EQ(material->GetVector("_OffsetPosition"), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(material->GetInt("_Frame"), 17);
    EXPECT_EQ(material->GetVector("_TransformPosition"), glm::vec4(5, 6, 7, 0));
    ExpectNear(material->GetVector("_TransformScale"), glm::vec4(2, 3, 4, 0), 1e-5f,
               "_TransformScale");
    const glm::quat n = crowd->rotation();
    EXPECT_EQ(material->GetVector("_TransformRotation"), glm::vec4(n.x, n.y, n.z, n.w));

    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].material, "crowd");
    EXPECT_EQ(draws[0].submesh, 0);
    EXPECT_EQ(draws[0].argsOffset, 0);
    EXPECT_THAT(draws[0].words, ElementsAre(6u, 250u, 0u, 0u, 0u));
    EXPECT_EQ(draws[0].instanceCount, 250);
    EXPECT_EQ(draws[0].ints.at("_Frame"), 17) << "the draw sees this frame's values";
    EXPECT_TRUE(draws[0].castShadows);
    EXPECT_FALSE(draws[0].receiveShadows);
    EXPECT_EQ(draws[0].layer, 9);
    EXPECT_EQ(renderer.lastFrame().indirectDraws, 1);

    loader->drawShadow = false;
    Frame();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_FALSE(Draws()[1].castShadows);
    EXPECT_FALSE(Draws()[1].receiveShadows);
}

TEST_F(VatLoaderTest, WithoutAMeshTheRecordCountsNoIndicesAndEachShownFrameReportsOneError) {
    // Removed before the first frame, because the record is built then. Only the index count falls
    // to 0; the instance count stays 250.
    loader->instancingMesh = nullptr;
    Frame();
    EXPECT_THAT(loader->argsBuffer()->data(), ElementsAre(0u, 250u, 0u, 0u, 0u));
    EXPECT_EQ(world.log().ErrorCount(), 0) << "hidden: nothing to draw";

    loader->show();
    loader->frame = 4;
    Frames(3);
    EXPECT_EQ(world.log().ErrorCount(), 3);
    EXPECT_TRUE(world.log().Contains("VATLoader on 'Crowd'"));
    EXPECT_TRUE(world.log().Contains("the mesh is missing"));
    EXPECT_EQ(material->GetInt("_Frame"), 4) << "the properties are still written";
    // Time advances on shown frames even when the draw fails: 3 / 30 = 0.1 s.
    EXPECT_NEAR(material->GetFloat("_ParticleTime"), 3 * kDt, 1e-6);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(VatLoaderTest, CullingUsesTheFixedBoxAtTheOriginNotTheNode) {
    struct Case {
        const char* what;
        glm::vec3 node, cameraAt;
        float cameraYaw;
        bool drawn;
    };
    // The node's position and the expected result disagree in the first two cases, so culling by
    // the node would fail both. In the third the camera looks back along -z from 49, towards the
    // origin.
    const Case cases[] = {
        {"node far behind, box in view", {0, 0, -1000}, {0, 0, 0}, 0, true},
        {"node in view, box behind the camera", {0, 0, 100}, {0, 0, 60}, 0, false},
        {"camera inside the box, turned round", {0, 0, 0}, {0, 0, 49}, 180, true},
    };
    Frame();
    loader->show();
    for (const Case& c : cases) {
        crowd->SetLocalPosition(c.node);
        camera->node()->SetLocalPosition(c.cameraAt);
        camera->node()->SetLocalRotation(math::Euler(0, c.cameraYaw, 0));
        // Without this the draws of earlier cases would add up and the count of 1 or 0 would not
        // hold.
        device.ClearCommands();
        Frame();
        EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u) << c.what;
        // The loader submits its draw in each case; the renderer then counts it as culled or draws
        // it.
        EXPECT_EQ(renderer.lastFrame().culledIndirect, c.drawn ? 0 : 1) << c.what;
    }
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

TEST_F(VatLoaderTest, HidingKeepsTimeAndPropertiesAndAFrameWrittenMeanwhileArrivesOnShow) {
    Frame();
    loader->show();
    Frames(3);
    const float shownTime = material->GetFloat("_ParticleTime");
    EXPECT_NEAR(shownTime, 3 * kDt, 1e-6);

    loader->hide();
    loader->frame = 42;
    // Drops the three shown draws, so the check below sees only the hidden frames.
    device.ClearCommands();
    Frames(5);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(material->GetFloat("_ParticleTime"), shownTime) << "kept on the material";
    EXPECT_EQ(material->GetInt("_Frame"), 0) << "not written while hidden";
    EXPECT_EQ(loader->time(), shownTime) << "time stands still";

    loader->show();
    Frame();
    // Three shown frames before hiding and one after give 4 / 30 = 0.133 s. Had the five hidden
    // frames counted, it would be 9 / 30 = 0.3 s.
    EXPECT_NEAR(material->GetFloat("_ParticleTime"), 4 * kDt, 1e-6) << "continues, no jump";
    EXPECT_EQ(material->GetInt("_Frame"), 42);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(VatLoaderTest, TexturesCanBeReplacedAndTheBufferGoesWithTheLoader) {
    Frame();
    Texture* other = Texture::Create(Image(2, 2), "other");
    Texture* index = Texture::Create(Image(2, 2), "index");
    // No frame runs between these calls and the checks: both setters write to the material at
    // once.
    loader->setTexture(other);
    loader->setIndexTexture(index);
    EXPECT_EQ(material->GetTexture("_PositionTex"), other);
    EXPECT_EQ(material->GetTexture("_IndexTex"), index);

    // Taken as a baseline, so that other live buffers do not matter. The args pointer must also be
    // fetched now, while the loader still exists to be asked; the buffer object can still be
    // queried after its release.
    const int live = device.LiveBuffers();
    ComputeBuffer* args = loader->argsBuffer();
    world.Destroy(loader);
    Frame();
    EXPECT_TRUE(args->isReleased());
    EXPECT_EQ(device.LiveBuffers(), live - 1);

    // A loader destroyed before its first frame has no buffer to release.
    VATLoader* early = MakeLoader(world.CreateNode("Early"));
    world.Destroy(early);
    Frame();
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

}  // namespace
