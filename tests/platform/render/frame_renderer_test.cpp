// The frame renderer's order of work, on the recording device.
#include "platform/render/frame_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_processing.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "support/recording_fixture.h"

using namespace engine;
using Kind = render::RecordedCommand::Kind;

namespace {

// An image pass that records the pictures it was handed and paints its own
// colour into the destination.
class Painter : public Behaviour {
    VZ_BEHAVIOUR(Painter)
  public:
    // Raised in the constructor, so a painter takes part in the first frame after AddComponent
    // without any further set-up by the test.
    Painter() { _wantsImagePass = true; }
    Color colour;
    bool fail = false;
    // One entry per call, oldest first. The pointers are compared only for identity, which is how
    // the tests see that a target is handed on or reused.
    std::vector<std::pair<Texture*, RenderTexture*>> calls;
    // Optional and borrowed: with null the call goes only into `calls`, and a journal that is set
    // must outlive the frames that run.
    std::vector<std::string>* journal = nullptr;
    // The call is recorded before the throw, so a failing pass still counts as tried. The throw
    // comes before the clear, so a failing painter never touches the destination.
    void OnRenderImage(Texture* source, RenderTexture* destination) override {
        calls.emplace_back(source, destination);
        if (journal) journal->push_back("image " + node()->name);
        if (fail) throw MissingReferenceError("painter without material");
        destination->Clear(colour);
    }
};

class GuiWriter : public Behaviour {
    VZ_BEHAVIOUR(GuiWriter)
  public:
    GuiWriter() { _wantsGui = true; }
    // Not optional here: OnGUI writes through it unchecked, so it has to be set before the first
    // frame.
    std::vector<std::string>* journal = nullptr;
    void OnGUI() override { journal->push_back("OnGUI"); }
};

class FrameRendererTest : public vztest::RecordingRenderTest {
  protected:
    // Width and height differ so that swapping them shows; the aspect ratio is 8 / 12, about 0.67.
    static constexpr int W = 8, H = 12;
    FrameRenderer renderer{world, device, W, H};
    // Created by the member initialisers, after `renderer` and before the test body, so each test
    // starts with one camera in the world.
    Camera* camera = world.CreateNode("Camera")->AddComponent<Camera>();
    Shader* unlit = Shader::FromSource("void main(){}", "Unlit");

    // Each renderer gets a material of its own, whose name identifies its draws in the recorded
    // commands. A test can therefore change one renderer's material without affecting the others.
    MeshRenderer* Add(const std::string& name, const std::string& material) {
        auto* r = world.CreateNode(name)->AddComponent<MeshRenderer>();
        r->mesh = Mesh::Quad();
        r->sharedMaterial = Material::Create(unlit, material);
        return r;
    }
    // The renderer draws as part of the world's step; no test asks it for a frame directly.
    void Frame() { world.Step(1.0 / 30); }
    // The corner pixel as "r,g,b,a" in bytes, so the colour {0, 0, 1, 1} reads "0,0,255,255". One
    // pixel is enough because the tests fill whole targets with one colour.
    std::string Screen() { return vztest::PixelText(renderer.screen()->ReadPixels(), 0, 0); }
};

// The cube is added before the picture, so drawing in order of creation would put the cube first;
// the expected order can only come from SetCameraPicture.
TEST_F(FrameRendererTest, BackgroundFirstWithoutDepthThenTheScene) {
    Add("Cube", "cube");
    renderer.SetCameraPicture(Add("Picture", "camera picture"));
    // Its node is inactive, so two draws are expected from three renderers.
    Add("Other", "other")->node()->SetActive(false);
    camera->backgroundColor = {0, 0, 1, 1};
    Frame();
    const auto draws = device.Commands(Kind::DrawMesh);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].material, "camera picture");
    EXPECT_FALSE(draws[0].depthWrite);
    EXPECT_FALSE(draws[0].depthTest);
    EXPECT_EQ(draws[1].material, "cube");
    EXPECT_TRUE(draws[1].depthWrite);
    for (const auto& d : draws) {
        EXPECT_EQ(d.destination, draws[0].destination) << "both into the scene target";
        EXPECT_EQ(d.matrixVP, camera->ViewProjection(float(W) / H));
    }
    const auto clears = device.Commands(Kind::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0].colour, (Color{0, 0, 1, 1})) << "the camera's background colour";
    EXPECT_EQ(Screen(), "0,0,255,255");
}

// The camera picture pass draws the renderer the frame renderer was given,
// first whenever it was made; a node's name picks nothing, and a destroyed
// picture draws nothing without an error.
TEST_F(FrameRendererTest, TheCameraPictureIsTheRendererItWasGivenNotANodesName) {
    Add("Cube", "cube");
    Add("BackgroundPlane", "by name");
    MeshRenderer* picture = Add("Picture", "camera picture");
    renderer.SetCameraPicture(picture);
    // Runs one frame and returns its mesh draws as material and depth test. The commands are
    // cleared afterwards, so each call reports its own frame only.
    auto drawn = [&] {
        Frame();
        std::vector<std::pair<std::string, bool>> out;
        for (const auto& d : device.Commands(Kind::DrawMesh))
            out.emplace_back(d.material, d.depthTest);
        device.ClearCommands();
        return out;
    };
    using Drawn = std::vector<std::pair<std::string, bool>>;
    // "by name" is drawn as an ordinary scene mesh: with the depth test, and after the cube that
    // was made before it.
    EXPECT_EQ(drawn(), (Drawn{{"camera picture", false}, {"cube", true}, {"by name", true}}));
    world.Destroy(picture->node());
    EXPECT_EQ(drawn(), (Drawn{{"cube", true}, {"by name", true}}));
    // Nobody told the renderer that the picture was gone: destroying the node is enough for it to
    // give null.
    EXPECT_EQ(renderer.cameraPicture(), nullptr);
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

// A camera picture's material before the picture has come: the mesh draws
// nothing (an unset sampler would read white), in the background and in the
// scene; once the texture is set it draws, and a destroyed one counts as unset.
TEST_F(FrameRendererTest, AMeshWhoseRequiredTextureIsUnsetDrawsNothing) {
    Shader* picture = Shader::FromSource("#requires _MainTex\nvoid main(){}", "Picture");
    MeshRenderer* plane = Add("Plane", "plane");
    renderer.SetCameraPicture(plane);
    MeshRenderer* dome = Add("Dome", "dome");
    // Both materials were made with the unlit shader and change over here; the cube keeps the
    // unlit one and so serves as the mesh that draws in every frame.
    plane->sharedMaterial->shader = picture;
    dome->sharedMaterial->shader = picture;
    Add("Cube", "cube");
    Frame();
    // Unlike the helper in the test above, this one runs no frame: Frame() must come before each
    // call, and the commands are cleared for the next.
    auto materials = [&] {
        std::vector<std::string> out;
        for (const auto& d : device.Commands(Kind::DrawMesh)) out.push_back(d.material);
        device.ClearCommands();
        return out;
    };
    EXPECT_EQ(materials(), std::vector<std::string>{"cube"});
    Texture* frame = Texture::Create(Image(2, 2), "frame");
    plane->sharedMaterial->SetMainTexture(frame);
    dome->sharedMaterial->SetMainTexture(frame);
    Frame();
    EXPECT_EQ(materials(), (std::vector<std::string>{"plane", "dome", "cube"}));
    // Both materials still refer to the texture when it is destroyed; nothing resets them before
    // the next frame.
    world.Destroy(frame);
    Frame();
    EXPECT_EQ(materials(), std::vector<std::string>{"cube"});
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

// A glTF mesh's primitives are submeshes with materials of their own: each
// draws with its slot of `sharedMaterials`, a slot left empty or past the
// list's end with `sharedMaterial`, and a slot whose picture has not come
// draws nothing while the others still do.
TEST_F(FrameRendererTest, EachSubmeshDrawsWithItsOwnMaterialElseTheSharedOne) {
    MeshRenderer* r = Add("Figure", "shared");
    Mesh* mesh = Mesh::Create("parts");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Four submeshes of the same triangle, one more than the material list below has slots, so
    // that submesh 3 falls past its end.
    for (int s = 0; s < 4; ++s) mesh->SetIndices({0, 1, 2}, s);
    r->mesh = mesh;
    Shader* picture = Shader::FromSource("#requires _MainTex\nvoid main(){}", "Picture");
    Material* waiting = Material::Create(picture, "waiting");
    // Slot 0 draws with "shirt", slot 1 is empty and takes "shared", slot 2 waits for its texture
    // and is skipped, and submesh 3 takes "shared". A waiting material does not fall back to the
    // shared one.
    r->sharedMaterials = {Material::Create(unlit, "shirt"), nullptr, waiting};
    auto drawn = [&] {
        Frame();
        std::vector<std::pair<int, std::string>> out;
        for (const auto& d : device.Commands(Kind::DrawMesh))
            out.emplace_back(d.submesh, d.material);
        device.ClearCommands();
        return out;
    };
    using Drawn = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(drawn(), (Drawn{{0, "shirt"}, {1, "shared"}, {3, "shared"}}));
    waiting->SetMainTexture(Texture::Create(Image(2, 2), "frame"));
    EXPECT_EQ(drawn(), (Drawn{{0, "shirt"}, {1, "shared"}, {2, "waiting"}, {3, "shared"}}));
    r->sharedMaterial = nullptr;
    // Now slot 0 is empty, submeshes 1 to 3 are past the end and there is no shared material to
    // fall back on: no draw, and no error either.
    r->sharedMaterials = {nullptr};
    EXPECT_EQ(drawn(), Drawn{});
    EXPECT_EQ(world.log().ErrorCount(), 0);
}

// Each painter fills its destination with its own colour, so the screen shows the last pass that
// ran, and the recorded pointers show how the passes were chained.
TEST_F(FrameRendererTest, ImagePassesRunInComponentOrderFromOnePictureToTheNext) {
    auto* first = camera->node()->AddComponent<Painter>();
    // Placed between the other two, so that skipping it must join the first pass directly to the
    // second.
    auto* off = camera->node()->AddComponent<Painter>();
    auto* second = camera->node()->AddComponent<Painter>();
    auto* elsewhere = world.CreateNode("Elsewhere")->AddComponent<Painter>();
    first->colour = {1, 0, 0, 1};
    off->SetEnabled(false);
    second->colour = {0, 1, 0, 1};

    Frame();
    ASSERT_EQ(first->calls.size(), 1u);
    ASSERT_EQ(second->calls.size(), 1u);
    EXPECT_TRUE(off->calls.empty());
    EXPECT_TRUE(elsewhere->calls.empty()) << "only the camera's node";
    EXPECT_EQ(first->calls[0].second, second->calls[0].first)
        << "the second works on the first's picture";
    // The second pass must not paint into the picture it is reading from.
    EXPECT_NE(second->calls[0].second, first->calls[0].second);
    EXPECT_EQ(Screen(), "0,255,0,255");
    EXPECT_EQ(renderer.lastFrame().imagePasses, 2);

    // Later frames reuse the same pictures: no target is made per frame.
    const int targets = device.Count(Kind::CreateTarget);
    Frame();
    Frame();
    EXPECT_EQ(device.Count(Kind::CreateTarget), targets);
    // Index 2 is the third frame's call: the same source and destination objects as in the first.
    EXPECT_EQ(first->calls[2], first->calls[0]);
    EXPECT_EQ(second->calls[2], second->calls[0]);
}

TEST_F(FrameRendererTest, AFailingImagePassIsLoggedAndLeavesThePicture) {
    // White marks the untouched scene, so the screen shows whether the failed pass left anything
    // behind.
    camera->backgroundColor = {1, 1, 1, 1};
    auto* broken = camera->node()->AddComponent<Painter>();
    broken->fail = true;
    Frame();
    EXPECT_EQ(world.log().ErrorCount(), 1);
    EXPECT_TRUE(world.log().Contains("painter without material"));
    EXPECT_EQ(Screen(), "255,255,255,255") << "the scene, as if the pass were not there";
    Frame();
    EXPECT_EQ(broken->calls.size(), 2u) << "tried again next frame";
}

// The GUI drawer is registered before the overlay yet runs after it: the stage decides the order,
// not the registration. The callbacks refer to the local journal, so no frame may run once the
// test body has ended.
TEST_F(FrameRendererTest, UiThenGuiAfterTheEffects) {
    std::vector<std::string> journal;
    auto* effect = camera->node()->AddComponent<Painter>();
    effect->journal = &journal;
    world.CreateNode("Label")->AddComponent<GuiWriter>()->journal = &journal;
    renderer.AddGuiDrawer([&](RenderTexture* screen) {
        EXPECT_EQ(screen, renderer.screen());
        journal.push_back("gui drawer");
    });
    renderer.AddOverlay([&](RenderTexture*) { journal.push_back("overlay"); });
    Frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"image Camera", "overlay", "OnGUI", "gui drawer"}));
}

TEST_F(FrameRendererTest, BloomRunsAfterTheChainOnlyWhenOn) {
    auto* post = camera->node()->AddComponent<PostProcessing>();
    Frame();
    EXPECT_FALSE(renderer.lastFrame().postProcessed);
    EXPECT_EQ(device.Count(Kind::Copy), 1) << "only the copy to the screen";

    post->profile.bloom.enabled = true;
    // From here the counts cover only frames with bloom on, so a target creation counted below was
    // made by the first of them.
    device.ClearCommands();
    Frame();
    EXPECT_TRUE(renderer.lastFrame().postProcessed);
    std::vector<std::string> passes;
    for (const auto& c : device.Commands(Kind::Copy))
        if (c.shader == "Engine/Bloom") passes.push_back(c.material);
    ASSERT_GE(passes.size(), 2u);  // one level on this small screen
    EXPECT_EQ(passes.front(), "Bloom prefilter");
    EXPECT_EQ(passes.back(), "Bloom composite");
    const int targets = device.Count(Kind::CreateTarget);
    EXPECT_GT(targets, 0) << "made on the first bloom";
    Frame();
    EXPECT_EQ(device.Count(Kind::CreateTarget), targets) << "and kept";
}

TEST_F(FrameRendererTest, IndirectDrawsLandInTheSceneUnlessCulled) {
    Mesh* quad = Mesh::Quad();
    Material* m = Material::Create(unlit, "instances");
    ComputeBuffer* args = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    // Five 4-byte values fill the 20-byte element: the index count comes first and the instance
    // count second, which is the 4 that the recorded draw reports below.
    args->SetData({6, 4, 0, 0, 0});
    // In front of the camera, then behind it.
    Graphics::DrawMeshInstancedIndirect(quad, 0, m, {{0, 0, 60}, {100, 100, 100}}, args);
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 0) << "queued for the frame";
    Frame();
    ASSERT_EQ(device.Count(Kind::DrawMeshIndirect), 1);
    EXPECT_EQ(device.Commands(Kind::DrawMeshIndirect)[0].instanceCount, 4);
    Frame();
    // The commands are not cleared in this test, so the count adds up over the frames: staying at
    // 1 means that this frame drew nothing.
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 1) << "a draw is for one frame";

    // The camera stands at the origin looking along +z, so bounds centred at z = -200 lie behind
    // it.
    Graphics::DrawMeshInstancedIndirect(quad, 0, m, {{0, 0, -200}, {100, 100, 100}}, args);
    Frame();
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 1);
    EXPECT_EQ(renderer.lastFrame().culledIndirect, 1);

    // Arguments broken between the call and the frame: an error, no draw.
    Graphics::DrawMeshInstancedIndirect(quad, 0, m, {{0, 0, 60}, {100, 100, 100}}, args);
    // An index count of 60 where 6 was valid. The call above was made with good arguments, so the
    // error shows that they are read when the frame draws.
    args->SetData({60, 4, 0, 0, 0});
    Frame();
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 1);
    EXPECT_EQ(world.log().ErrorCount(), 1);
}

// A camera counts only while it is enabled and its node is active. The tag wins over the order of
// creation, but a disabled tagged camera gives way to the first usable one, and with none left the
// result is null.
TEST_F(FrameRendererTest, MainCameraIsTheTaggedOneElseTheFirst) {
    auto* other = world.CreateNode("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), camera);
    other->tag = Camera::MAIN_TAG;
    EXPECT_EQ(Camera::main(), other);
    other->SetEnabled(false);
    EXPECT_EQ(Camera::main(), camera);
    camera->node()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    Frame();  // no camera: a cleared picture, no error
    EXPECT_EQ(world.log().ErrorCount(), 0);
    EXPECT_EQ(Screen(), "0,0,0,255");
}

// No frame is run: constructing the renderer already sets the screen size and enters it in the
// world's context.
TEST_F(FrameRendererTest, ScreenSizeIsTheRenderers) {
    EXPECT_EQ(engine::Screen::width(), W);
    EXPECT_EQ(engine::Screen::height(), H);
    EXPECT_EQ(renderer.screen()->width(), W);
    EXPECT_EQ(world.context().find<FrameRenderer>(), &renderer);
}

// This test has no frame renderer to set the screen size, so it sets 100 x 200 itself. A point
// straight ahead lands at (50, 100), and z is its distance along the view, here 5.
TEST(CameraTest, LooksAlongPlusZWithXRightAndYUp) {
    World world;
    engine::Screen::SetSize(100, 200);
    Node* n = world.CreateNode("Camera");
    auto* camera = n->AddComponent<Camera>();
    const glm::vec3 centre = camera->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 50, 1e-3);
    EXPECT_NEAR(centre.y, 100, 1e-3);
    EXPECT_NEAR(centre.z, 5, 1e-4);
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 5}).x, 50);
    EXPECT_GT(camera->WorldToScreenPoint({0, 1, 5}).y, 100);

    // Turned to look along +x, a point on +x is in the middle.
    n->SetPosition({1, 2, 3});
    // From (1, 2, 3) the point (11, 2, 3) is 10 ahead along +x, hence the expected depth of 10.
    n->SetRotation(math::LookRotation({1, 0, 0}));
    const glm::vec3 ahead = camera->WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(ahead.x, 50, 1e-3);
    EXPECT_NEAR(ahead.z, 10, 1e-4);

    // The ray through the bottom-right corner goes right, down and forward.
    const CameraRay ray = camera->ScreenPointToRay({100, 0, 0});
    // The camera is turned, so the world direction is rotated back into its own axes, where x is
    // right, y up and z forward.
    const glm::vec3 local = glm::inverse(n->rotation()) * ray.direction;
    EXPECT_GT(local.x, 0);
    EXPECT_LT(local.y, 0);
    EXPECT_GT(local.z, 0);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);

    // An explicit projection (the AR camera's) is used as given.
    camera->useProjectionMatrix = true;
    camera->projection = glm::mat4(2.0f);
    // The aspect ratio of 0.5 must have no effect on an explicit matrix.
    EXPECT_EQ(camera->ProjectionMatrix(0.5f), glm::mat4(2.0f));
}

}  // namespace
