// The camera dome example (examples/dome): two half spheres that show the live
// camera picture through GrabARCamTexture, and the corner marker that
// AlignCameraTransform puts where the bottom-right corner's ray meets the hit
// target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "example_world.h"
#include "platform/media/video_decoder.h"
#include "platform/render/camera.h"
#include "platform/render/camera_textures.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "platform/render/texture.h"

namespace vztest {
namespace {

const std::filesystem::path DOME = std::filesystem::path(VUZ_SOURCE_DIR) / "examples/dome";
const char* const SCENE = "dome.scene.json";
const char* const SESSION = "session/session.json";

class DomeExample : public ExampleWorldTest {
  protected:
    DomeExample() : ExampleWorldTest(DOME) {}
};

TEST_F(DomeExample, TheCornerMarkerLandsWhereTheCornerRayMeetsTheHitTarget) {
    LoadExampleSceneWithSession(SCENE, SESSION);
    for (int i = 0; i < 3; ++i) world->Step(kDt);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    engine::Node* marker = world->FindNode("RightBottomCornerContainer");
    engine::Node* target = world->FindNode("HitTarget");
    ASSERT_TRUE(marker && target);
    // The hit target is a thin box facing the camera: the ray meets its near
    // face, 0.01 before the target's centre.
    const engine::CameraRay ray =
        camera->ScreenPointToRay({float(engine::Screen::width()), 0.0f, 0.0f});
    const glm::vec3 forward = camera->node()->rotation() * glm::vec3(0, 0, 1);
    const float nearFace = glm::dot(target->position() - ray.origin, forward) - 0.01f;
    const glm::vec3 expected =
        ray.origin + ray.direction * (nearFace / glm::dot(ray.direction, forward));
    const glm::vec3 at = marker->position();
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    EXPECT_GT(at.x, 0.5f) << "right of the centre";
    EXPECT_LT(at.y, -1.0f) << "below it";
}

// The scene drawn on GL with a decoded camera frame on the background plane,
// as the player does it; then again with the half spheres on an unlit
// material showing the same frame's RGB picture: the two frames match.
class DomePicture : public ::testing::Test {
  protected:
    static constexpr int W = 270, H = 480;
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    std::unique_ptr<engine::content::ContentLoader> loader;
    std::unique_ptr<engine::FrameRenderer> renderer;
    engine::CameraTextures camera;
    engine::Image rgb;

    void SetUp() override {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) GTEST_SKIP() << "no EGL display: " << why;
        world = std::make_unique<engine::World>();
        engine::InstallStandardServices(*world);
        deviceLoan = world->context().lend<engine::render::Device>(*device);
        engine::Screen::SetSize(W, H);
        auto video = engine::VideoDecoder::Open((DOME / "session/camera.mp4").string());
        auto planar = engine::VideoDecoder::Open((DOME / "session/camera.mp4").string());
        engine::PlanarImage planes;
        int64_t n = 0;
        ASSERT_TRUE(video->Next(&rgb, n));
        ASSERT_TRUE(planar->NextPlanes(&planes, n));
        camera.Upload(planes);
        engine::ar::ArSession& ar = engine::ar::ArSession::Install(*world);
        ar.onBackgroundPlaneReady = [this](engine::Node& plane) {
            auto* r = plane.AddComponent<engine::MeshRenderer>();
            r->mesh = engine::Mesh::Quad();
            r->sharedMaterial = engine::Material::Create(
                engine::render::BuiltinShader(engine::CameraTextures::SHADER), "BackgroundPlane");
            camera.ApplyTo(*r->sharedMaterial);
            renderer->SetCameraPicture(r);
        };
        renderer = std::make_unique<engine::FrameRenderer>(*world, *device, W, H);
        loader = std::make_unique<engine::content::ContentLoader>(*world, DOME);
        loader->InstallSceneLoader();
        loader->LoadScene(SCENE);
        ar.RaiseARStarted();
    }
    void TearDown() override {
        renderer.reset();
        loader.reset();
        world.reset();
        device.reset();
    }
    engine::Image Frame() {
        world->Step(1.0 / 30.0);
        return renderer->screen()->ReadPixels();
    }
};

TEST_F(DomePicture, TheHalfSpheresShowTheCameraPicture) {
    const engine::Image before = Frame();  // finds the plane
    const engine::Image dome = Frame();    // copies the textures, then draws
    ASSERT_TRUE(world->log().Contains("Found!CameraLuma (Texture)"));
    engine::Material* unlit =
        engine::Material::Create(engine::render::BuiltinShader("Engine/Unlit"), "reference");
    unlit->SetMainTexture(engine::Texture::Create(rgb, "reference"));
    for (const char* name : {"SemiSphereLeft", "SemiSphereRight"})
        world->FindNode(name)->GetComponent<engine::MeshRenderer>()->sharedMaterial = unlit;
    const engine::Image reference = Frame();

    // Minified on the spheres, the half-size chroma planes and the RGB picture
    // alias a little differently at sharp colour edges: a few channels differ
    // by tens, nearly all by a few (measured: mean 0.2, 0.1% above 8).
    long long sum = 0, count = 0, far = 0, changed = 0;
    for (size_t i = 0; i < dome.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(dome.rgba[i + c]) - int(reference.rgba[i + c]));
            sum += d, ++count, far += d > 8;
            changed += dome.rgba[i + c] != before.rgba[i + c];
        }
    EXPECT_LT(double(sum) / double(count), 1.0);
    EXPECT_LT(far, count / 100) << "channels off by more than 8";
    EXPECT_GT(changed, count / 20) << "the half spheres were not drawn before the copy";
}

// Before the copy the half spheres' materials have no camera texture: they
// draw nothing (no white discs in the first frame), so that frame is the
// camera picture and the marker alone, as with the half spheres hidden.
TEST_F(DomePicture, BeforeTheCopyTheHalfSpheresDrawNothing) {
    const engine::Image before = Frame();  // finds the plane; nothing copied yet
    ASSERT_FALSE(world->log().Contains("Found!CameraLuma (Texture)"));
    for (const char* name : {"SemiSphereLeft", "SemiSphereRight"})
        world->FindNode(name)->SetActive(false);
    const engine::Image hidden = Frame();
    ASSERT_EQ(before.rgba.size(), hidden.rgba.size());
    long long differ = 0, white = 0;
    for (size_t i = 0; i < before.rgba.size(); i += 4) {
        bool same = true, allWhite = true;
        for (size_t c = 0; c < 3; ++c) {
            same = same && before.rgba[i + c] == hidden.rgba[i + c];
            allWhite = allWhite && before.rgba[i + c] == 255;
        }
        differ += !same;
        white += allWhite;
    }
    EXPECT_EQ(differ, 0) << "pixels drawn by the half spheres before their picture";
    EXPECT_LT(white, W * H / 1000) << "white pixels in the first frame";
}

}  // namespace
}  // namespace vztest
