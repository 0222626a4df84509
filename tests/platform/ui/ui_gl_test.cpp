// Pictures of the UI drawn by the GL device over a black screen.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/world.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gui.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/ui_text.h"

namespace {

using engine::Rect;

class UIGlTest : public ::testing::Test {
  protected:
    static constexpr int WIDTH = 120, HEIGHT = 160;
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::FrameRenderer> renderer;

    void SetUp() override {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) GTEST_SKIP() << "no EGL display: " << why;
        world = std::make_unique<engine::World>();
        renderer = std::make_unique<engine::FrameRenderer>(*world, *device, WIDTH, HEIGHT);
        engine::UIRenderer::Install(*world, *renderer);
    }
    void TearDown() override {
        renderer.reset();
        world.reset();
        device.reset();
    }
    engine::Image Draw() {
        world->Step(1.0 / 30.0);
        EXPECT_EQ(world->log().ErrorCount(), 0)
            << (world->log().lines().empty() ? "" : world->log().lines().back().text);
        return renderer->screen()->ReadPixels();
    }
    engine::UIImage* Image(const std::string& name, engine::Node* parent = nullptr) {
        return world->CreateNode(name, parent)->AddComponent<engine::UIImage>();
    }
    static std::string Pixel(const engine::Image& image, int x, int y) {
        const uint8_t* p = image.at(x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }
};

TEST_F(UIGlTest, HalfTransparentWhiteOverBlackIsMidGreyInsideItsRectOnly) {
    auto* image = Image("page");
    image->color = {1, 1, 1, 0.5f};
    // The left half, the upper three quarters (UI rects have y up).
    image->rect = {{0, 0.25f}, {0.5f, 1}, {0, 0}, {0, 0}};
    const engine::Image shot = Draw();
    // On this screen the rect covers x 0 to 59 and rows 0 to 119. (59, 119) is the last pixel
    // inside, while (60, 0) and (0, 120) are the first ones past its right and lower edges.
    struct {
        int x, y;
        const char* expected;
    } probes[] = {
        {0, 0, "128,128,128"}, {59, 119, "128,128,128"}, {30, 60, "128,128,128"},
        {60, 0, "0,0,0"},      {0, 120, "0,0,0"},        {119, 159, "0,0,0"},
    };
    for (const auto& p : probes) {
        const std::string got = Pixel(shot, p.x, p.y);
        // Half of 255 is 127.5, which may round either way, so grey gets a tolerance of 1. Black
        // has to match exactly.
        if (std::string(p.expected) == "128,128,128") {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(shot.at(p.x, p.y)[c], 128, 1) << p.x << "," << p.y << ": " << got;
        } else {
            EXPECT_EQ(got, p.expected) << p.x << "," << p.y;
        }
    }
}

TEST_F(UIGlTest, LaterElementsBlendOverEarlierOnesAndSpritesStayUpright) {
    // A sprite with a red top row and a blue bottom row, under a canvas of half
    // the screen's resolution.
    engine::Image picture(1, 2);
    // Row 0 is the top one. Each pixel gets a single colour channel and full alpha.
    picture.at(0, 0)[0] = 255, picture.at(0, 0)[3] = 255;
    picture.at(0, 1)[2] = 255, picture.at(0, 1)[3] = 255;
    auto* canvas = world->CreateNode("canvas")->AddComponent<engine::Canvas>();
    // The screen is twice this size on both sides, so one canvas unit is two pixels.
    canvas->referenceResolution = {WIDTH / 2.0f, HEIGHT / 2.0f};
    auto* sprite = Image("sprite", canvas->node());
    sprite->sprite = engine::Texture::Create(picture, "two rows");
    sprite->sprite->SetSampling(false, false);
    sprite->rect = {{0, 0}, {0, 0}, {10, 10}, {30, 50}};  // screen x 20..60, y 60..140
    auto* veil = Image("veil", canvas->node());
    veil->color = {0, 1, 0, 0.5f};
    veil->rect = {{0, 0}, {0, 0}, {20, 10}, {40, 50}};  // screen x 40..80
    const engine::Image shot = Draw();
    // Both probes lie left of the veil. The sprite's two rows meet at screen row 100, so 70 must
    // be red and 130 blue; a picture drawn upside down would swap them.
    EXPECT_EQ(Pixel(shot, 25, 70), "255,0,0");
    EXPECT_EQ(Pixel(shot, 25, 130), "0,0,255");
    // In the overlap, x 40 to 60, the veil's half green covers half of the red: both channels come
    // to about 127.5 and blue stays 0.
    const uint8_t* mixed = shot.at(50, 70);
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[1], 128, 1);
    EXPECT_EQ(mixed[2], 0);
    // At x = 70 the veil lies over plain black, so its colour must not vary with the row.
    EXPECT_EQ(Pixel(shot, 70, 130), Pixel(shot, 70, 70));
    EXPECT_EQ(Pixel(shot, 10, 100), "0,0,0");
}

// A mostly transparent page is drawn as the parts of it that show anything:
// the picture is exactly the one its whole quad gives (nothing lost at the
// parts' edges, nothing blended twice where they meet), over a grey ground.
TEST_F(UIGlTest, APageDrawnAsItsShownPartsLooksExactlyLikeTheWholeQuad) {
    engine::Image picture(100, 90);
    auto dot = [&](int x, int y, uint8_t alpha) {
        uint8_t* p = picture.at(x, y);
        p[0] = uint8_t(200 + x % 50), p[1] = uint8_t(y * 2), p[2] = 90, p[3] = alpha;
    };
    for (int y = 40; y < 70; ++y)  // a half-transparent band across a tile border
        for (int x = 20; x < 80; ++x) dot(x, y, 128);
    dot(31, 31, 255);  // lone pixels at tile corners and the picture's edges
    dot(32, 64, 255);
    dot(99, 0, 200);
    dot(0, 89, 255);
    auto* ground = Image("ground");
    ground->color = {0.3f, 0.4f, 0.5f, 1};
    ground->rect = {{0, 0}, {1, 1}, {0, 0}, {0, 0}};
    auto* page = Image("page");
    page->sprite = engine::Texture::Create(picture, "page");
    page->rect = {{0, 0}, {1, 1}, {0, 0}, {0, 0}};  // stretched over the screen

    const engine::Image parts = Draw();
    const size_t partQuads = engine::UIRenderer::Of(*world).elementList().quadCount();
    page->sprite->Upload(picture);  // the same pixels, no longer looked at: one quad
    const engine::Image whole = Draw();
    EXPECT_EQ(engine::UIRenderer::Of(*world).elementList().quadCount(), 2u);
    EXPECT_GT(partQuads, 3u);
    EXPECT_TRUE(parts.rgba == whole.rgba);
    EXPECT_NE(Pixel(whole, 60, 100), Pixel(whole, 2, 2)) << "the band shows";
}

// Every lit pixel lies inside `box`, and some pixels inside are (nearly) white.
void ExpectTextInside(const engine::Image& shot, const Rect& box) {
    int outside = 0, white = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.at(x, y);
            const bool lit = p[0] || p[1] || p[2];
            // Tests the centre of the pixel, so a pixel on the edge of the box belongs clearly to
            // one side.
            if (!box.Contains({x + 0.5f, y + 0.5f}))
                outside += lit;
            else
                white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    EXPECT_EQ(outside, 0);
    // Glyph edges are only partly lit; this asks for more than a handful of fully covered pixels,
    // so a faint smear or an empty screen fails.
    EXPECT_GT(white, 20);
}

TEST_F(UIGlTest, AWhiteLabelLightsPixelsInsideItsRectAndNoneOutside) {
    class Label : public engine::Behaviour {
        VZ_BEHAVIOUR(Label)
      public:
        Label() { _wantsGui = true; }
        void OnGUI() override {
            engine::GUIStyle style;
            style.fontSize = 24;
            style.normal.textColor = {1, 1, 1, 1};
            // A label's rect counts y from the top, unlike the rect of a UI element, so the same
            // numbers serve for checking the picture.
            engine::GUI::Label(Rect(20, 30, 60, 40), "88", style);
        }
    };
    world->CreateNode("fps")->AddComponent<Label>();
    ExpectTextInside(Draw(), Rect(20, 30, 60, 40));
}

TEST_F(UIGlTest, UITextDrawsCentredInItsRect) {
    auto* text = world->CreateNode("title")->AddComponent<engine::UIText>();
    text->text = "88";
    text->fontSize = 20;
    text->color = {1, 1, 1, 1};
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->rect = {{0, 0}, {0, 0}, {30, 40}, {90, 80}};  // screen x 30..90, y 80..120
    const engine::Image shot = Draw();
    ExpectTextInside(shot, Rect(30, 80, 60, 40));
    // Centred: as much ink left of the middle as right of it, give or take a column.
    int left = 0, right = 0;
    // Adds up brightness on either side of x = 60, the middle of the rect; white text makes the
    // red channel enough. With no ink at all both sums would be 0 and pass, which is why the check
    // for white pixels comes first.
    for (int y = 80; y < 120; ++y)
        for (int x = 30; x < 90; ++x) (x < 60 ? left : right) += shot.at(x, y)[0];
    EXPECT_NEAR(left, right, (left + right) / 10);
}

}  // namespace
