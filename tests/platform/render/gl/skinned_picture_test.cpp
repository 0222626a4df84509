// Skinned and morphed glTF fixtures on the GL device (Mesa's llvmpipe here):
// the pixels cover where the joints' and the weights' math puts the mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/gltf_fixtures.h"
#include "platform/content/content_root.h"
#include "platform/content/gltf_file.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "support/gl_fixture.h"

using namespace engine;

namespace {

class SkinnedPictureTest : public vztest::GlRenderTest {
  protected:
    static constexpr int SIZE = 64;
    std::filesystem::path dir;
    std::unique_ptr<FrameRenderer> frames;
    content::GltfFile file;

    void SetUp() override {
        vztest::GlRenderTest::SetUp();
        if (IsSkipped()) return;
        frames = std::make_unique<FrameRenderer>(*world, *device, SIZE, SIZE);
        // An orthographic view of x and y from -2 to 2, looking along +z.
        Node* eye = world->CreateNode("Camera");
        eye->SetLocalPosition({0, 0, -5});
        auto* camera = eye->AddComponent<Camera>();
        camera->useProjectionMatrix = true;
        camera->projection = glm::orthoLH_NO(-2.0f, 2.0f, -2.0f, 2.0f, 0.1f, 10.0f);
        dir = std::filesystem::temp_directory_path() /
              ("vuruz-skinned-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        frames.reset();
        vztest::GlRenderTest::TearDown();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // The parts of a fixture, read as the asset library reads them.
    void Read(const std::string& gltf) {
        std::ofstream(dir / "f.gltf") << gltf;
        std::string error;
        ASSERT_TRUE(
            content::ReadGltfFile(content::ContentRoot(dir), dir / "f.gltf", "f", file, error))
            << error;
    }
    SkinnedMeshRenderer* Show(Node* n, int mesh, int skin) {
        auto* r = world->AddComponent<SkinnedMeshRenderer>(n);
        r->mesh = static_cast<Mesh*>(file.meshes.at(size_t(mesh)).object);
        if (skin >= 0) r->skin = static_cast<Skin*>(file.skins.at(size_t(skin)).object);
        r->sharedMaterial = Material::Create(render::BuiltinShader("Engine/Unlit"), "white");
        r->BuildSkeleton();
        return r;
    }
    // Whether the white mesh covers the pixel at world (x, y).
    bool Covered(const Image& picture, float x, float y) const {
        const int px = int((x + 2.0f) / 4.0f * SIZE), py = int((2.0f - y) / 4.0f * SIZE);
        return picture.at(px, py)[0] > 128;
    }
    struct Spot {
        float x, y;
        bool covered;
    };
    void ExpectSpots(const Image& picture, const std::vector<Spot>& spots) const {
        for (const Spot& s : spots)
            EXPECT_EQ(Covered(picture, s.x, s.y), s.covered) << "at (" << s.x << ", " << s.y << ")";
    }
};

TEST_F(SkinnedPictureTest, TheStripBendsWhereItsJointsPutIt) {
    Read(slopetools::SkinnedStripGltf());
    Node* figure = world->CreateNode("Figure");
    figure->SetLocalPosition({0, -1, 0});
    Show(figure, 0, 0);
    // Tip turned a quarter about the engine's -z (glTF's +z, mirrored): the
    // top half lies along +x from the middle row.
    world->Step(1.0 / 30);
    const Image rest = frames->screen()->ReadPixels();
    ExpectSpots(rest, {{0, -0.5f, true}, {0, 0.8f, true}, {1.2f, 0.2f, false}});
    figure->Find("Root/Tip")
        ->SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)));
    world->Step(1.0 / 30);
    const Image bent = frames->screen()->ReadPixels();
    // The figure's node is 1 down: Tip's joint at (0, 0), the top row at x = 1.
    ExpectSpots(bent, {{0, -0.5f, true},
                       {0.8f, 0.2f, true},
                       {0.8f, -0.2f, true},
                       {0, 0.8f, false},
                       {1.3f, 0.0f, false}});
}

TEST_F(SkinnedPictureTest, TheQuadRisesByItsMorphWeight) {
    Read(slopetools::MorphedQuadGltf());
    auto* r = Show(world->CreateNode("Cat"), 0, -1);
    struct Case {
        float weight;
        std::vector<Spot> spots;
    };
    const Case cases[] = {
        {0.0f, {{0, 0.3f, true}, {0, 0.7f, false}}},
        {1.0f, {{0, 0.3f, true}, {0, 1.3f, true}, {0, 1.7f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        r->SetBlendShapeWeight(0, c.weight);
        world->Step(1.0 / 30);
        ExpectSpots(frames->screen()->ReadPixels(), c.spots);
    }
}

}  // namespace
