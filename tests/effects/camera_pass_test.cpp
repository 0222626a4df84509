// The effects in the engine's own camera image pass chain (the frame renderer
// on the recording device): the noise's own pass and the stack, side by side on
// the camera's node.
#include "effects/fx_fixture.h"
#include "effects/post_fx_glitch.h"
#include "effects/post_fx_noise.h"
#include "effects/post_fx_stack.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"

namespace {

using namespace fxtest;

class CameraPassTest : public FxTest {
  protected:
    std::unique_ptr<engine::FrameRenderer> renderer;
    PostFxNoise* noise = nullptr;
    PostFxGlitch* glitch = nullptr;

    void SetUp() override {
        FxTest::SetUp();
        renderer = std::make_unique<engine::FrameRenderer>(world, device, W, H);
        engine::Node* camera = Node("Camera");
        camera->AddComponent<engine::Camera>();
        noise = camera->AddComponent<PostFxNoise>();
        noise->material = MakeMaterial("noise");
        noise->SetIntensity(0.4f);
        auto* stack = camera->AddComponent<PostFxStack>();
        glitch = Node("Glitch")->AddComponent<PostFxGlitch>();
        glitch->material = MakeMaterial("glitch");
        glitch->on = true;
        stack->fxStack = {noise, glitch};
    }
    // The material copies of the last frame, in order.
    std::vector<std::string> MaterialCopies() const {
        std::vector<std::string> out;
        for (const std::string& c : Copies())
            if (auto at = c.find(' '); at != std::string::npos) out.push_back(c.substr(at + 1));
        return out;
    }
};

// With `on` false the noise still draws at its own pass; the stack that lists
// it skips it and applies the glitch.
TEST_F(CameraPassTest, NoiseOwnPassRunsWhileTheStackSkipsIt) {
    device.ClearCommands();
    Frame();
    EXPECT_EQ(MaterialCopies(), (std::vector<std::string>{"noise#0", "glitch#0"}));
    EXPECT_EQ(renderer->lastFrame().imagePasses, 2);
    EXPECT_EQ(log().ErrorCount(), 0);

    noise->on = true;
    device.ClearCommands();
    Frame();
    EXPECT_EQ(MaterialCopies(), (std::vector<std::string>{"noise#0", "noise#0", "glitch#0"}));
}

// A pass that fails is logged with the behaviour and its node, the frame goes
// on, and the next frame tries again.
TEST_F(CameraPassTest, FailedPassIsLoggedEveryFrameAndTheFrameGoesOn) {
    glitch->material = nullptr;
    Frames(2);
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_EQ(log().lines().back().text,
              "PostFxStack on 'Camera', OnRenderImage: PostFxGlitch on 'Glitch': its material is "
              "not set");
    EXPECT_EQ(renderer->lastFrame().imagePasses, 1);
}

// A stack added during a frame gets that frame's camera image pass before its
// Start: the picture passes unchanged, without an error; from the next frame
// on the stack applies its effects.
TEST_F(FxTest, StackAddedDuringAFrameCopiesUntilItsStart) {
    engine::FrameRenderer renderer(world, device, W, H);
    engine::Node* camera = Node("Camera");
    camera->AddComponent<engine::Camera>();
    auto* glitch = Node("Glitch")->AddComponent<PostFxGlitch>();
    glitch->material = MakeMaterial("glitch");
    glitch->on = true;
    bool added = false;
    const engine::Registration hook =
        world.AddFrameHook(engine::FramePhase::Animation, [&](engine::World&) {
            if (added) return;
            added = true;
            camera->AddComponent<PostFxStack>()->fxStack = {glitch};
        });

    device.ClearCommands();
    Frame();
    EXPECT_EQ(renderer.lastFrame().imagePasses, 1);
    EXPECT_EQ(device.Count(RecordedCommand::Kind::CreateTarget), 0);
    for (const RecordedCommand& c : device.Commands(RecordedCommand::Kind::Copy))
        EXPECT_LT(c.pass, 0);
    EXPECT_EQ(log().ErrorCount(), 0) << log().lines().back().text;

    device.ClearCommands();
    Frame();
    EXPECT_EQ(device.Count(RecordedCommand::Kind::CreateTarget), 2);
    int glitchCopies = 0;
    for (const RecordedCommand& c : device.Commands(RecordedCommand::Kind::Copy))
        glitchCopies += c.pass == 0;
    EXPECT_EQ(glitchCopies, 1);
    EXPECT_EQ(log().ErrorCount(), 0);
}

}  // namespace
