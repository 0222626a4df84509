/*
 * Tests how the UI elements of a world become a draw list. CollectUIElements walks the nodes and
 * returns entries in drawing order, each with a screen rectangle, a canvas scale and a placement
 * matrix; BuildUIElements then turns those entries into vertices and batches. The layout tests
 * stop after the first step and read the entries, while the tests on corners, batches and text
 * limits run both. Rects are written with y up in canvas units, but the expected screen values
 * have y down from the top edge, so most expected numbers involve a flip and a scale.
 */
#include "platform/ui/ui_elements.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_world_fixture.h"

namespace {

using engine::Canvas;
using engine::Rect;
using engine::UIImage;
using engine::UIText;

// GoogleTest builds a new fixture object for each test, and the UIWorldTest constructor installs
// the UI services, so a test may call UIContext::Of(world) without any setup.
class UIElementsTest : public vztest::UIWorldTest {
  protected:
    // Names come back in drawing order: the first is painted first and ends up underneath the
    // later ones.
    std::vector<std::string> Order(glm::vec2 screen = {1080, 1920}) {
        std::vector<std::string> names;
        for (const auto& e : engine::CollectUIElements(world, screen))
            names.push_back(e.element->node()->name);
        return names;
    }
    UIImage* Image(const std::string& name, engine::Node* parent = nullptr, int sortingOrder = 0) {
        auto* i = Node(name, parent)->AddComponent<UIImage>();
        i->sortingOrder = sortingOrder;
        return i;
    }
    // The first quad the element list draws, corners top-left, top-right,
    // bottom-right, bottom-left.
    std::vector<glm::vec2> FirstQuad(glm::vec2 screen) {
        engine::UIDrawList list;
        engine::BuildUIElements(engine::CollectUIElements(world, screen),
                                engine::UIContext::Of(world), list);
        std::vector<glm::vec2> corners;
        // The loop also stops at the end of the list, so when nothing was drawn the result is
        // short and the caller's comparison fails instead of reading past the vertices.
        for (int i = 0; i < 4 && i < int(list.vertices().size()); ++i)
            corners.push_back(list.vertices()[i].position);
        return corners;
    }
};

TEST_F(UIElementsTest, ChildrenDrawOverParentsAndSortingOrderComesFirst) {
    auto* page = Image("page");
    Image("title", page->node());
    // A text between two images among the siblings: the expected order keeps it there, so the kind
    // of element has no influence on the order.
    Node("caption", page->node())->AddComponent<UIText>()->text = "hi";
    Image("button", page->node());
    Image("late", nullptr, 0);
    Image("top", nullptr, 5);
    Image("back", nullptr, -1);
    // Created after "top" and "back" yet expected between "late" and "top", because its
    // sortingOrder of 0 is compared before its place in the tree.
    Image("second",
          Node("group"));  // a node without an element of its own still passes its children on
    EXPECT_EQ(Order(), (std::vector<std::string>{"back", "page", "title", "caption", "button",
                                                 "late", "second", "top"}));
}

TEST_F(UIElementsTest, InactiveNodesDisabledElementsAndTemplatesAreSkipped) {
    auto* page = Image("page");
    auto* hidden = Node("hidden", page->node());
    Image("underHidden", hidden);
    Image("disabled", page->node())->SetEnabled(false);
    Image("shown", page->node());
    // "hidden" has no element itself; switching it off has to remove "underHidden" below it.
    hidden->SetActive(false);
    world.CreateTemplateNode("template")->AddComponent<UIImage>();
    auto* gone = Image("gone");
    // No frame runs between this call and Order(), so a destroyed node must already be left out of
    // the collection.
    world.Destroy(gone->node());
    EXPECT_EQ(Order(), (std::vector<std::string>{"page", "shown"}));

    hidden->SetActive(true);
    // "underHidden" is active again through its own parent, but an inactive node further up is
    // enough to remove it together with "shown".
    page->node()->SetActive(false);
    EXPECT_TRUE(Order().empty());
}

TEST_F(UIElementsTest, CanvasScalesItsReferenceResolutionToTheScreen) {
    // With match 0 the width ratio decides, with 1 the height ratio. At 540 x 1920 these are 0.5
    // and 1, and a match of 0.5 gives their geometric mean, sqrt(0.5 * 1) = 0.707, not the average
    // 0.75. In the last case both ratios are 2, so the match makes no difference.
    struct {
        glm::vec2 screen;
        float match, scale;
    } cases[] = {
        {{1080, 1920}, 0, 1},
        {{540, 960}, 0, 0.5f},
        {{540, 1920}, 0, 0.5f},
        {{540, 1920}, 1, 1},
        {{540, 1920}, 0.5f, std::sqrt(0.5f)},
        {{2160, 3840}, 0.3f, 2},
    };
    auto* canvas = Node("canvas")->AddComponent<Canvas>();
    for (const auto& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.scale, 1e-5f)
            << c.screen.x << "x" << c.screen.y;
    }
    // The match is still 0.3 from the last case, yet the result is the plain height ratio, 960 /
    // 1920 = 0.5.
    canvas->referenceResolution = {0, 1920};
    EXPECT_NEAR(canvas->ScaleFactor({540, 960}), 0.5f, 1e-5f) << "a zero side takes no part";
}

TEST_F(UIElementsTest, RectsAreAnchoredOnTheCanvasWithYUp) {
    auto* canvas = Node("canvas")->AddComponent<Canvas>();
    auto* image = Image("image", canvas->node());
    auto* outside = Image("outside");
    outside->SetEnabled(false);
    // Second case: the offsets halve to x 50..150 and y 100..200 above the bottom edge, so the top
    // lies at 960 - 200 = 760. Fourth case: the sides move in by 10 pixels, leaving 540 - 20 =
    // 520, and the height spans 5 pixels either side of 480.
    struct {
        glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        Rect expected;  // on a 540 x 960 screen: half the reference resolution
    } cases[] = {
        {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        {{0, 0}, {0, 0}, {100, 200}, {300, 400}, {50, 760, 100, 100}},
        {{0.5f, 1}, {0.5f, 1}, {-100, -50}, {100, 0}, {220, 0, 100, 25}},
        {{0, 0.5f}, {1, 0.5f}, {20, -10}, {-20, 10}, {10, 475, 520, 10}},
    };
    for (const auto& c : cases) {
        image->rect = {c.anchorMin, c.anchorMax, c.offsetMin, c.offsetMax};
        const auto entries = engine::CollectUIElements(world, {540, 960});
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].screenRect, c.expected);
        EXPECT_EQ(entries[0].canvasScale, 0.5f);
    }
    // Outside any canvas the units are screen pixels.
    image->SetEnabled(false);
    outside->SetEnabled(true);
    outside->rect = {{0, 0}, {0, 0}, {100, 200}, {300, 400}};
    // Unscaled, the upper edge is 400 above the bottom: 960 - 400 = 560. "image" is disabled by
    // now, so entry 0 can only be "outside".
    EXPECT_EQ(engine::CollectUIElements(world, {540, 960})[0].screenRect, Rect(100, 560, 200, 200));
}

// A child element's anchors are fractions of its parent element's rectangle,
// its offsets canvas pixels from there; a node without an element of its own
// hands its parent's rectangle on.
TEST_F(UIElementsTest, AChildIsLaidOutInItsParentsRect) {
    auto* canvas = Node("canvas")->AddComponent<Canvas>();
    auto* panel = Image("panel", canvas->node());
    panel->rect = {{0, 0}, {0, 0}, {100, 200}, {500, 600}};  // screen (50, 660) 200 x 200
    auto* label = Node("label", panel->node())->AddComponent<UIText>();
    auto* group = Node("group", panel->node());
    auto* inGroup = Image("inGroup", group);
    auto* half = Image("half", label->node());
    half->rect = {{0.5f, 0}, {1, 1}, {0, 0}, {0, 0}};  // the right half of the label
    // Centred case: the panel's centre is (150, 760) and the halved offsets reach 25 and 12.5 from
    // it, giving (125, 747.5) 50 x 25; "half" then starts at the middle, x 150, and is 25 wide.
    struct {
        const char* name;
        glm::vec2 anchorMin, anchorMax, offsetMin, offsetMax;
        Rect label, half;  // on a 540 x 960 screen: half the reference resolution
    } cases[] = {
        {"fills the parent",
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         {50, 660, 200, 200},
         {150, 660, 100, 200}},
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {-50, -25},
         {50, 25},
         {125, 747.5f, 50, 25},
         {150, 747.5f, 25, 25}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {-100, -50},
         {0, 0},
         {200, 660, 50, 25},
         {225, 660, 25, 25}},
        {"margins", {0, 0}, {1, 1}, {10, 10}, {-10, -10}, {55, 665, 190, 190}, {150, 665, 95, 190}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label->rect = {c.anchorMin, c.anchorMax, c.offsetMin, c.offsetMax};
        inGroup->rect = label->rect;
        // Keyed by node name, so the checks don't depend on drawing order; names must stay unique,
        // or a later entry overwrites an earlier one.
        std::map<std::string, Rect> placed;
        for (const auto& e : engine::CollectUIElements(world, {540, 960}))
            placed[e.element->node()->name] = e.screenRect;
        EXPECT_EQ(placed["panel"], Rect(50, 660, 200, 200));
        EXPECT_EQ(placed["label"], c.label);
        EXPECT_EQ(placed["inGroup"], c.label) << "through a node without an element";
        EXPECT_EQ(placed["half"], c.half) << "in the label's rectangle, not the panel's";
    }
}

// A parent's own placement carries its children with it, turned about the
// parent's centre.
TEST_F(UIElementsTest, AParentsPlacementCarriesItsChildren) {
    auto* canvas = Node("canvas")->AddComponent<Canvas>();
    auto* panel = Image("panel", canvas->node());
    panel->rect = {{0, 0}, {0, 0}, {100, 200}, {500, 600}};  // screen centre (150, 760)
    auto* corner = Image("corner", panel->node());
    corner->rect = {{1, 1}, {1, 1}, {-100, -50}, {0, 0}};  // screen centre (225, 672.5)
    // screenRect is the layout before any node transform, so the centre has to go through the
    // placement matrix; the third component of 1 lets its translation apply. A missing element
    // gives (-1, -1), which matches no case.
    auto centreOf = [&](const std::string& name) {
        for (const auto& e : engine::CollectUIElements(world, {540, 960}))
            if (e.element->node()->name == name) {
                const Rect& r = e.screenRect;
                const glm::vec3 c =
                    e.placement * glm::vec3(r.x + r.width / 2, r.y + r.height / 2, 1);
                return glm::vec2(c);
            }
        return glm::vec2(-1);
    };
    // Moved: (100, 40) halves to 50 right and 20 up, so 672.5 becomes 652.5. Half a turn: the
    // corner lies (75, -87.5) from the panel's centre (150, 760), and the opposite point is (75,
    // 847.5).
    struct {
        const char* name;
        glm::vec3 position, degrees;
        glm::vec2 corner;
    } cases[] = {
        {"still", {0, 0, 0}, {0, 0, 0}, {225, 672.5f}},
        {"moved", {100, 40, 0}, {0, 0, 0}, {275, 652.5f}},  // canvas pixels, y up
        {"half a turn", {0, 0, 0}, {0, 0, 180}, {75, 847.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->node()->SetLocalPosition(c.position);
        panel->node()->SetLocalEulerAngles(c.degrees);
        const glm::vec2 at = centreOf("corner");
        EXPECT_NEAR(at.x, c.corner.x, 1e-3f);
        EXPECT_NEAR(at.y, c.corner.y, 1e-3f);
    }
}

TEST_F(UIElementsTest, NodePlacementMovesScalesAndTurnsTheElementAboutItsCentre) {
    auto* canvas = Node("canvas")->AddComponent<Canvas>();
    canvas->node()->SetLocalPosition({500, 500, 0});  // the canvas's own placement does not count
    auto* image = Image("image", canvas->node());
    image->rect = {
        {0, 0}, {0, 0}, {100, 100}, {300, 200}};  // screen (50, 860)-(150, 910) at scale 0.5
    using V = std::vector<glm::vec2>;
    EXPECT_EQ(FirstQuad({540, 960}), (V{{50, 860}, {150, 860}, {150, 910}, {50, 910}}));

    image->node()->SetLocalPosition({100, 40, 0});  // canvas pixels, y up
    EXPECT_EQ(FirstQuad({540, 960}), (V{{100, 840}, {200, 840}, {200, 890}, {100, 890}}));

    image->node()->SetLocalPosition({0, 0, 0});
    // The centre (100, 885) stays put: the half width grows from 50 to 100 and the half height
    // shrinks from 25 to 12.5.
    image->node()->SetLocalScale({2, 0.5f, 1});
    EXPECT_EQ(FirstQuad({540, 960}), (V{{0, 872.5f}, {200, 872.5f}, {200, 897.5f}, {0, 897.5f}}));

    image->node()->SetLocalScale({1, 1, 1});
    image->node()->SetLocalEulerAngles({0, 0, 90});  // counter-clockwise on the screen
    const V turned = FirstQuad({540, 960});
    // The corners keep their order within the element, so the first is still its own top-left,
    // which the quarter turn carries to the bottom-left on the screen.
    const V expected{{75, 935}, {75, 835}, {125, 835}, {125, 935}};
    ASSERT_EQ(turned.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(turned[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(turned[i].y, expected[i].y, 1e-3f) << i;
    }
}

TEST_F(UIElementsTest, TransparentAndEmptyElementsDrawNothingAndBatchesFollowTheirPicture) {
    auto* a = Image("a");
    auto* hidden = Image("hidden");
    hidden->color.a = 0;
    auto* empty = Image("empty");
    empty->rect = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    auto* text = Node("text")->AddComponent<UIText>();
    text->text = "Hello";
    text->fontSize = 30;
    Image("b");
    a->color = {1, 0, 0, 0.5f};
    engine::UIDrawList list;
    engine::BuildUIElements(engine::CollectUIElements(world, {100, 100}),
                            engine::UIContext::Of(world), list);
    ASSERT_EQ(list.batches().size(), 3u);  // a | Hello | b
    EXPECT_TRUE(list.batches()[0].source.IsPlain());
    // Six indices are one quad. "hidden" and "empty" are plain like "a" and follow it directly, so
    // this count, rather than the number of batches, shows that they added nothing.
    EXPECT_EQ(list.batches()[0].indexCount, 6u);
    EXPECT_EQ(list.vertices()[0].color, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_NE(list.batches()[1].source.atlas, nullptr);
    EXPECT_EQ(list.batches()[1].indexCount, 5u * 6u);
    // "b" is plain like "a" but needs its own batch, since merging the two would change the order
    // around the text.
    EXPECT_TRUE(list.batches()[2].source.IsPlain());
    // Glyph corners show their part of the atlas picture, in texture coordinates.
    for (const auto& v : list.vertices()) {
        EXPECT_GE(v.uv.x, 0);
        EXPECT_LE(v.uv.x, 1);
        EXPECT_GE(v.uv.y, 0);
        EXPECT_LE(v.uv.y, 1);
    }
}

}  // namespace

namespace {

// Texts that code sets past what a scene file may hold: drawn cut to the
// limit, with the pass's glyphs bounded in all, and one warning.
TEST_F(UIElementsTest, LongTextsAreCutToTheLimitWithOneWarning) {
    // Each text is cut to 16384 characters, so four of them fill the 65536 of a pass and the last
    // two find no room.
    for (int i = 0; i < 6; ++i) {
        // Two-byte characters: a cut falls between characters, never inside one.
        std::string text = i == 0 ? "x" : "";
        // The leading "x" of the first text puts each two-byte character at an odd byte offset, so
        // a cut at an even byte count would split one.
        for (int k = 0; k < 20000; ++k) text += "\xC3\xA9";
        Node("text" + std::to_string(i))->AddComponent<UIText>()->text = text;
    }
    engine::UIDrawList list;
    // The second frame repeats the same overlong texts to show that the warning isn't logged
    // again; clearing the list first keeps quadCount to one pass.
    for (int frame = 0; frame < 2; ++frame) {
        list.Clear();
        engine::BuildUIElements(engine::CollectUIElements(world, {1080, 1920}),
                                engine::UIContext::Of(world), list);
    }
    EXPECT_EQ(list.quadCount(), engine::UIContext::MAX_GLYPHS_PER_PASS);
    // The message carries the first text's own length, 1 + 20000 characters, so this counts that
    // text's warning over both frames.
    EXPECT_EQ(
        world.log().Count("a UI text of 20001 characters is cut to its first 16384 (a text "
                          "holds at most 16384, and 65536 characters are drawn in one UI pass)"),
        1);
}

}  // namespace
