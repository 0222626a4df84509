/*
 * Lays out short strings with a glyph atlas made for 20 pixel text and checks the lines, quads and
 * bounds that come back. Expectations are taken from the atlas's own metrics or from a second
 * layout, rather than from fixed pixel widths, and small tolerances leave room for rounding to
 * whole pixels. Screen coordinates have y growing downwards, so a glyph's top has a smaller y than
 * its baseline.
 */
#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::GlyphAtlas;
using engine::LayoutText;
using engine::Rect;
using engine::TextAnchor;

class TextLayoutTest : public ::testing::Test {
  protected:
    static constexpr int SIZE = 20;
    // Made for the same size that Lay asks for, so its metrics apply to those layouts unscaled.
    // Tests that need another size call LayoutText directly.
    GlyphAtlas atlas{engine::FontFace::Default(), SIZE};
    engine::TextLayout Lay(const std::string& text, TextAnchor anchor = TextAnchor::UpperLeft,
                           Rect box = {0, 0, 400, 200}) {
        return LayoutText(atlas, SIZE, text, box, anchor);
    }
};

TEST_F(TextLayoutTest, WidthGrowsWithLengthAndEveryInkedCharacterGetsAQuad) {
    // Each text extends the one before it.
    struct {
        std::string text;
        size_t quads;
    } cases[] = {{"", 0},
                 {"F", 1},
                 {"FP", 2},
                 {"FPS:", 4},
                 {"FPS: ", 4},
                 {"FPS: 30.00", 9},
                 {"FPS: 30.00 \u00FC", 10}};
    // Starts below zero so that the empty text, whose width may be 0, passes the strict
    // comparison. The empty text still has to produce one line.
    float previousWidth = -1;
    for (const auto& c : cases) {
        const auto l = Lay(c.text);
        ASSERT_EQ(l.lines.size(), 1u) << c.text;
        EXPECT_EQ(l.quads.size(), c.quads) << c.text;
        // Strictly wider even from "FPS:" to "FPS: ": the trailing space adds its advance to the
        // width although it adds no quad, so both texts have 4.
        EXPECT_GT(l.lines[0].width, previousWidth) << c.text;
        previousWidth = l.lines[0].width;
    }
    // Digits share one advance: n of them are n advances wide.
    EXPECT_FLOAT_EQ(Lay("888").lines[0].width, 3 * atlas.Get(U'8').advance);
}

TEST_F(TextLayoutTest, QuadsRunLeftToRightInsideTheLineAndShowTheirGlyph) {
    const auto l = Lay("AB");
    ASSERT_EQ(l.quads.size(), 2u);
    const auto& a = atlas.Get(U'A');
    EXPECT_EQ(l.quads[0].atlas,
              Rect(float(a.atlasX), float(a.atlasY), float(a.width), float(a.height)));
    EXPECT_EQ(l.quads[0].screen.width, float(a.width));
    EXPECT_LT(l.quads[0].screen.x, l.quads[1].screen.x);
    // Letters stand on the baseline: a capital's top is about the cap height above it.
    const float baseline = l.lines[0].baseline;
    // The bottom edge of "A" rests on the baseline, give or take a pixel. Its top must then lie
    // more than half the font size, 10 pixels, above that baseline.
    EXPECT_NEAR(l.quads[0].screen.yMax(), baseline, 1.0f);
    EXPECT_GT(l.quads[0].screen.y, 0);
    EXPECT_LT(l.quads[0].screen.y, baseline - SIZE * 0.5f);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogether) {
    // DejaVu Sans kerns "AV" and "To"; the pair is narrower than its letters apart.
    for (const char* pair : {"AV", "To"}) {
        const std::string s(pair);
        // Letters laid out alone have no neighbour to be kerned with, so this sum is the width
        // without kerning. The pair has to beat it by over half a pixel, which rules out mere
        // float noise.
        const float apart = Lay(s.substr(0, 1)).lines[0].width + Lay(s.substr(1, 1)).lines[0].width;
        EXPECT_LT(Lay(s).lines[0].width, apart - 0.5f) << pair;
    }
}

TEST_F(TextLayoutTest, NewlinesStartLinesOneLineHeightApart) {
    struct {
        std::string text;
        // A "\r\n" counts as one break, an empty line between two breaks is kept, and a newline at
        // the end opens one more, empty line: "end\n" gives 2.
        size_t lines;
    } cases[] = {{"one", 1}, {"one\ntwo", 2}, {"one\r\ntwo", 2}, {"a\n\nb", 3}, {"end\n", 2}};
    for (const auto& c : cases) {
        const auto l = Lay(c.text);
        ASSERT_EQ(l.lines.size(), c.lines) << c.text;
        for (size_t i = 1; i < l.lines.size(); ++i)
            EXPECT_NEAR(l.lines[i].baseline - l.lines[i - 1].baseline, atlas.lineHeight(), 1.0f)
                << c.text;
    }
    const auto two = Lay("one\ntwo");
    // The newline itself takes no quad, so "one" owns quads 0 to 2 and "two" starts at index 3.
    EXPECT_EQ(two.lines[0].quadCount, 3u);
    EXPECT_EQ(two.lines[1].firstQuad, 3u);
    EXPECT_FLOAT_EQ(two.lines[1].x, two.lines[0].x);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockAndEachLineInTheBox) {
    const Rect box{100, 50, 300, 120};
    // Measured on their own in the default box, so the expected positions below don't depend on
    // the alignment under test.
    const float wide = Lay("wide line").lines[0].width, narrow = Lay("ab").lines[0].width;
    const float blockHeight = Lay("wide line\nab").bounds.height;
    struct {
        TextAnchor anchor;
        float fx, fy;
    } cases[] = {
        {TextAnchor::UpperLeft, 0, 0},          {TextAnchor::UpperCenter, 0.5f, 0},
        {TextAnchor::UpperRight, 1, 0},         {TextAnchor::MiddleLeft, 0, 0.5f},
        {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1, 0.5f},
        {TextAnchor::LowerLeft, 0, 1},          {TextAnchor::LowerCenter, 0.5f, 1},
        {TextAnchor::LowerRight, 1, 1},
    };
    for (const auto& c : cases) {
        const auto l = Lay("wide line\nab", c.anchor, box);
        ASSERT_EQ(l.lines.size(), 2u);
        EXPECT_NEAR(l.lines[0].x, box.x + (box.width - wide) * c.fx, 1.0f) << int(c.anchor);
        // The short line is placed by its own width, not by that of the block; with left alignment
        // alone the two would start at the same x.
        EXPECT_NEAR(l.lines[1].x, box.x + (box.width - narrow) * c.fx, 1.0f) << int(c.anchor);
        EXPECT_NEAR(l.bounds.y, box.y + (box.height - blockHeight) * c.fy, 1.0f) << int(c.anchor);
        EXPECT_NEAR(l.bounds.height, blockHeight, 1e-3f);
        EXPECT_NEAR(l.bounds.width, wide, 1e-3f);
    }
}

TEST_F(TextLayoutTest, AtTheAtlasSizeGlyphsLandOnWholePixels) {
    // The box has fractional edges and the text is centred in it, so unrounded positions would
    // almost surely fall between pixels. Glyphs drawn at the atlas size have to start on whole
    // ones.
    const auto l = LayoutText(atlas, SIZE, "Sample 123", {10.3f, 7.6f, 333.3f, 99.9f},
                              TextAnchor::MiddleCenter);
    for (const auto& q : l.quads) {
        EXPECT_EQ(q.screen.x, std::round(q.screen.x));
        EXPECT_EQ(q.screen.y, std::round(q.screen.y));
    }
}

TEST_F(TextLayoutTest, LargerSizesMagnifyTheAtlasMetrics) {
    // An empty box at the origin adds no offset, so positions in the two layouts can be compared
    // by a plain factor of 3. It also shows that text too large for its box is still laid out.
    const auto small = LayoutText(atlas, SIZE, "Hi\nthere", {0, 0, 0, 0}, TextAnchor::UpperLeft);
    const auto large =
        LayoutText(atlas, SIZE * 3, "Hi\nthere", {0, 0, 0, 0}, TextAnchor::UpperLeft);
    ASSERT_EQ(large.quads.size(), small.quads.size());
    EXPECT_NEAR(large.bounds.width, small.bounds.width * 3, 1.0f);
    // The tolerance is 3 because one pixel of rounding at the atlas size becomes three when
    // magnified.
    EXPECT_NEAR(large.lines[1].baseline, small.lines[1].baseline * 3, 3.0f);
    // The same patch of the atlas is used at 60 pixels as at 20: only the screen quad grows.
    EXPECT_EQ(large.quads[0].atlas, small.quads[0].atlas);
    EXPECT_NEAR(large.quads[0].screen.width, small.quads[0].screen.width * 3, 1e-3f);
}

}  // namespace
