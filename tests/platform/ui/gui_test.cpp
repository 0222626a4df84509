/*
 * Tests the immediate-mode labels and the drawing of UI elements through the commands that a
 * recording device collects. A behaviour queues labels in OnGUI during a frame, and the renderer
 * then draws them after the UI elements. Clearing the recorded commands between frames lets a test
 * count only what came later. The last tests use worlds of their own, to check that UI state
 * belongs to one world and that a world without the UI services reports it.
 */
#include "platform/ui/gui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_text.h"
#include "ui_frame_fixture.h"

namespace {

using engine::GUI;
using engine::Rect;
using Kind = engine::render::RecordedCommand::Kind;

// Draws its texts as labels every time OnGUI runs, all in the same rectangle. The flag set in the
// constructor asks for the OnGUI calls.
class Labeller : public engine::Behaviour {
    VZ_BEHAVIOUR(Labeller)
  public:
    Labeller() { _wantsGui = true; }
    std::vector<std::string> texts{"FPS: 30.00"};
    engine::GUIStyle style;
    void OnGUI() override {
        for (const auto& t : texts) GUI::Label(Rect(5, 5, 80, 20), t, style);
    }
};

class GUITest : public vztest::UIFrameTest {};

TEST_F(GUITest, LabelsAreQueuedInOnGUIAndTheQueueStartsEmptyEveryFrame) {
    auto* labeller = Node("fps")->AddComponent<Labeller>();
    labeller->texts = {"one", "two"};
    labeller->style.fontSize = 20;
    labeller->style.normal.textColor = {1, 0, 0, 1};
    Frame();
    ASSERT_EQ(GUI::queuedLabels().size(), 2u);
    EXPECT_EQ(GUI::queuedLabels()[0].text, "one");
    EXPECT_EQ(GUI::queuedLabels()[1].style.fontSize, 20);
    EXPECT_EQ(GUI::queuedLabels()[1].position, Rect(5, 5, 80, 20));
    Frames(3);
    // Four frames of two labels would make eight if the queue were not emptied.
    EXPECT_EQ(GUI::queuedLabels().size(), 2u) << "labels of earlier frames pile up";

    labeller->SetEnabled(false);
    // Forgets the draws of the earlier frames, so that the empty list below speaks for the frame
    // with the labeller disabled.
    device.ClearCommands();
    Frame();
    EXPECT_TRUE(GUI::queuedLabels().empty());
    EXPECT_TRUE(UIDraws().empty());
}

TEST_F(GUITest, LabelsDrawAfterTheUIElementsBackgroundFirst) {
    Node("page")->AddComponent<engine::UIImage>()->color.a = 0.5f;
    auto* labeller = Node("fps")->AddComponent<Labeller>();
    labeller->style.normal.background = engine::Color{0, 0, 0, 0.5f};
    Frame();
    // In order: the page image, the label's background, the label's text.
    EXPECT_EQ(UIDraws(), (std::vector<std::string>{"UI", "UI", "UI text"}));
    for (const auto& c : device.Commands(Kind::DrawMesh)) {
        EXPECT_EQ(c.blend, engine::render::BlendMode::Alpha);
        EXPECT_FALSE(c.depthTest);
        EXPECT_EQ(c.shader, "Engine/UI");
    }
    // Installing the UI again on the same renderer does not draw it twice.
    engine::UIRenderer::Install(world, *renderer);
    device.ClearCommands();
    Frame();
    EXPECT_EQ(UIDraws().size(), 3u);
}

TEST_F(GUITest, TheGlyphTextureIsUploadedAgainOnlyWhenNewGlyphsWereBaked) {
    auto* text = Node("title")->AddComponent<engine::UIText>();
    text->fontSize = 24;
    text->text = "Facade 1";
    Frame();
    ASSERT_EQ(UIDraws(), (std::vector<std::string>{"UI text"}));
    auto glyphTexture = device.Commands(Kind::DrawMesh).back().textures.at("_MainTex");
    auto uploads = [&] {
        int n = 0;
        for (const auto& c : device.Commands(Kind::UploadTexture)) n += c.source == glyphTexture;
        return n;
    };
    device.ClearCommands();
    text->text = "Facade 2";
    Frame();
    // The new text needs only the digit 2, which the atlas already holds along with the rest of
    // printable ASCII.
    EXPECT_EQ(uploads(), 0);

    // The two escaped bytes are the UTF-8 form of U+015F, which has to be baked on demand and so
    // changes the picture.
    text->text = "Cephe \xC5\x9F";  // a letter outside ASCII
    Frame();
    EXPECT_EQ(uploads(), 1);
    const auto& atlas = *engine::UIRenderer::Of(world).elementList().batches()[0].source.atlas;
    EXPECT_EQ(device.Pixels(glyphTexture).height, atlas.image().height);
    EXPECT_EQ(device.Pixels(glyphTexture).rgba, atlas.image().rgba);
    Frame();
    // The commands have not been cleared since the upload, so a count still at 1 means that this
    // frame added none.
    EXPECT_EQ(uploads(), 1);
}

TEST_F(GUITest, ImagesDrawTheirSpriteAndAPlainRectangleOnceItIsDestroyed) {
    engine::Image red(2, 2);
    // Sets the red and alpha bytes of each four-byte pixel, giving opaque red.
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    auto* sprite = engine::Texture::Create(red, "red");
    auto* image = Node("page")->AddComponent<engine::UIImage>();
    image->sprite = sprite;
    Frame();
    ASSERT_EQ(device.Commands(Kind::DrawMesh).size(), 1u);
    EXPECT_EQ(device.Commands(Kind::DrawMesh)[0].textures.at("_MainTex"), sprite->deviceTexture());

    // The image still refers to the sprite. It must go on drawing, without its picture, and log no
    // error.
    world.Destroy(sprite);
    device.ClearCommands();
    Frame();
    EXPECT_EQ(UIDraws(), (std::vector<std::string>{"UI"}));
    EXPECT_EQ(log().ErrorCount(), 0);
}

// One World of a program that runs several, with the UI on its own device.
struct UIWorld {
    engine::render::RecordingDevice device;
    engine::World world;
    // Declared last so that it is destroyed first, before the world and the device it was made
    // with.
    std::unique_ptr<engine::FrameRenderer> renderer;
    explicit UIWorld(const std::string& label) {
        // The UI services are in place before the UI renderer is installed and before the first
        // step runs OnGUI.
        vztest::InstallUiServices(world);
        renderer = std::make_unique<engine::FrameRenderer>(world, device, 32, 32);
        engine::UIRenderer::Install(world, *renderer);
        world.CreateNode("fps")->AddComponent<Labeller>()->texts = {label};
    }
    const std::vector<engine::GUILabel>& Labels() {
        // Asks for the queue of the world's current frame number, so the labels seen are those of
        // the latest step.
        return engine::UIContext::Of(world).Labels(world.time().frameCount);
    }
    // Textures made or filled: the glyph textures, here.
    int TextureWrites() const {
        return int(device.Commands(Kind::CreateTexture).size() +
                   device.Commands(Kind::UploadTexture).size());
    }
    int LabelDraws() const {
        int n = 0;
        for (const auto& c : device.Commands(Kind::DrawMesh)) n += c.material == "UI text";
        return n;
    }
};

// Two Worlds stepped in turn: each keeps its own glyph atlases, glyph
// textures and label queue, so neither's frames start the other's UI over
// (which would bake and upload every glyph again, each frame).
TEST(UIServices, TwoWorldsSteppedInTurnKeepTheirOwnGUIState) {
    UIWorld a("alpha"), b("beta");
    a.world.Step(1.0 / 30);
    b.world.Step(1.0 / 30);
    const auto& atlasesOfA = engine::UIContext::Of(a.world).atlases();
    ASSERT_EQ(atlasesOfA.size(), 1u);
    const engine::GlyphAtlas* atlasOfA = atlasesOfA.begin()->second.get();
    // Shows that the first steps did write textures, without which the zeros expected later would
    // prove nothing.
    ASSERT_GT(a.TextureWrites(), 0);
    ASSERT_GT(b.TextureWrites(), 0);
    a.device.ClearCommands();
    b.device.ClearCommands();
    for (int frame = 0; frame < 3; ++frame) {
        a.world.Step(1.0 / 30);
        b.world.Step(1.0 / 30);
    }
    ASSERT_EQ(engine::UIContext::Of(a.world).atlases().size(), 1u);
    // The same address as before means that the atlas was kept and not made again.
    EXPECT_EQ(engine::UIContext::Of(a.world).atlases().begin()->second.get(), atlasOfA);
    EXPECT_EQ(a.TextureWrites(), 0);
    EXPECT_EQ(b.TextureWrites(), 0);
    // One label in each of three steps, drawn once each.
    EXPECT_EQ(a.LabelDraws(), 3);
    EXPECT_EQ(b.LabelDraws(), 3);
    ASSERT_EQ(a.Labels().size(), 1u);
    EXPECT_EQ(a.Labels()[0].text, "alpha");
    ASSERT_EQ(b.Labels().size(), 1u);
    EXPECT_EQ(b.Labels()[0].text, "beta");
    EXPECT_EQ(a.world.log().ErrorCount() + b.world.log().ErrorCount(), 0);
}

// A World made without the UI services: a label in OnGUI ends that step with
// the engine's error naming the missing service, and the frame goes on.
TEST(UIServices, AMissingUIContextIsTheStepsLoggedError) {
    engine::render::RecordingDevice device;
    engine::World bare;
    engine::FrameRenderer renderer(bare, device, 32, 32);
    bare.CreateNode("fps")->AddComponent<Labeller>();
    bare.Step(1.0 / 30);
    EXPECT_EQ(bare.log().ErrorCount(), 1);
    EXPECT_TRUE(bare.log().Contains("OnGUI"));
    EXPECT_TRUE(bare.log().Contains("UIContext"));
    EXPECT_EQ(bare.time().frameCount, 1u);
    // The frame renderer alone doesn't bring the UI renderer with it, so asking for one is an
    // error too.
    EXPECT_THROW(engine::UIRenderer::Of(bare), engine::EngineError);
}

}  // namespace
