/*
 * Runs whole frames against a recording device and checks what labels, images and texts leave in
 * the label queue and in the command list. Each test adds components to nodes, calls Frame and
 * then reads GUI::queuedLabels or the recorded commands. Commands pile up until
 * device.ClearCommands, so a test clears them just before the frame whose draws or uploads it
 * wants to count.
 */
#include "platform/ui/gui.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_text.h"
#include "ui_frame_fixture.h"

namespace {

using engine::GUI;
using engine::Rect;
using Kind = engine::render::RecordedCommand::Kind;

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
    EXPECT_EQ(GUI::queuedLabels().size(), 2u) << "labels of earlier frames pile up";

    // A disabled behaviour gets no OnGUI call, so the two labels of the frame before must be gone
    // from the queue. The commands are cleared first, or the draws of the earlier frames would
    // still show up in UIDraws.
    labeller->SetEnabled(false);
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
    // The page image gives the first "UI", the label's background the second, and the label's
    // glyphs the "UI text".
    EXPECT_EQ(UIDraws(), (std::vector<std::string>{"UI", "UI", "UI text"}));
    for (const auto& c : device.Commands(Kind::DrawMesh)) {
        EXPECT_EQ(c.blend, engine::render::BlendMode::Alpha);
        EXPECT_FALSE(c.depthTest);
        EXPECT_EQ(c.shader, "Engine/UI");
    }
    // Installing the UI again on the same renderer does not draw it twice.
    engine::UIRenderer::Install(*renderer);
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
    // The text is the only thing drawn so far, so the last mesh draw is the one that binds the
    // glyph texture.
    auto glyphTexture = device.Commands(Kind::DrawMesh).back().textures.at("_MainTex");
    // Counts uploads to the glyph texture alone, and over everything recorded since the last
    // ClearCommands, not per frame.
    auto uploads = [&] {
        int n = 0;
        for (const auto& c : device.Commands(Kind::UploadTexture)) n += c.source == glyphTexture;
        return n;
    };
    device.ClearCommands();
    // The digit 2 was not in the first text, so zero uploads requires its glyph to be in the
    // texture already.
    text->text = "Facade 2";
    Frame();
    EXPECT_EQ(uploads(), 0);

    text->text = "Cephe \xC5\x9F";  // a letter outside ASCII
    Frame();
    EXPECT_EQ(uploads(), 1);
    const auto& atlas = *engine::UIRenderer::Current().elementList().batches()[0].source.atlas;
    EXPECT_EQ(device.Pixels(glyphTexture).height, atlas.image().height);
    EXPECT_EQ(device.Pixels(glyphTexture).rgba, atlas.image().rgba);
    // The commands were not cleared in between, so a count that stays at 1 means this frame
    // uploaded nothing.
    Frame();
    EXPECT_EQ(uploads(), 1);
}

TEST_F(GUITest, ImagesDrawTheirSpriteAndAPlainRectangleOnceItIsDestroyed) {
    engine::Image red(2, 2);
    // Four bytes per pixel: this sets the first (red) and the fourth (alpha) of each to full.
    for (size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    auto* sprite = engine::Texture::Create(red, "red");
    auto* image = Node("page")->AddComponent<engine::UIImage>();
    image->sprite = sprite;
    Frame();
    ASSERT_EQ(device.Commands(Kind::DrawMesh).size(), 1u);
    EXPECT_EQ(device.Commands(Kind::DrawMesh)[0].textures.at("_MainTex"), sprite->deviceTexture());

    // The image still has its sprite field set to the destroyed texture. It has to draw as a
    // single plain rectangle, without logging an error.
    world.Destroy(sprite);
    device.ClearCommands();
    Frame();
    EXPECT_EQ(UIDraws(), (std::vector<std::string>{"UI"}));
    EXPECT_EQ(log().ErrorCount(), 0);
}

}  // namespace
