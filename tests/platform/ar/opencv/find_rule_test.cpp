#include "platform/ar/opencv/find_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ar/opencv/image_tracker.h"

namespace {

using namespace engine::ar;

const cv::Size FRAME{540, 960};  // the shorter side 540: a find spans 151 px

Corners Box(float left, float top, float width, float height) {
    return {cv::Point2f{left, top},
            {left + width, top},
            {left + width, top + height},
            {left, top + height}};
}

// The rule on outlines against a 540x960 frame: whole or partly in view,
// large enough or not, either way round.
TEST(FindRule, FindsEnoughOfAPictureInViewAndLargeEnough) {
    struct Case {
        const char* what;
        Corners outline;
        bool findable;
    };
    const std::vector<Case> cases{
        {"whole in view", Box(100, 300, 300, 300), true},
        {"whole in view, too small", Box(100, 300, 140, 140), false},
        {"two thirds in view across the left edge", Box(-100, 300, 300, 300), true},
        {"just over half in view across the bottom edge", Box(100, 805, 300, 300), true},
        {"a third in view across the right edge", Box(440, 300, 300, 300), false},
        // Large enough whole (250 px across), but of the part in view only
        // 137 px across and 100 down.
        {"the part in view too small", Box(-113, 300, 250, 100), false},
        {"corners out on two sides, three quarters in", Box(-80, -80, 560, 560), true},
        {"a tilted view, its near side out of view",
         {{{-200, 250}, {330, 330}, {330, 630}, {-200, 710}}},
         true},
        // Its centre in view (nearer the far side) and the part in view
        // large enough, but a sixth of its area in view.
        {"a steep view, its near side far out of view",
         {{{-400, 200}, {200, 440}, {200, 520}, {-400, 760}}},
         false},
        {"a tilted view, its centre out of view",
         {{{-600, 100}, {60, 420}, {60, 540}, {-600, 860}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Findable(c.outline, FRAME), c.findable);
        Corners reversed = c.outline;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(Findable(reversed, FRAME), c.findable) << "reversed";
    }
}

TEST(FindRule, MeasuresTheShareTheSpanAndTheCentre) {
    const OutlineInView in = MeasureInView(Box(-100, 300, 300, 200), FRAME);
    EXPECT_NEAR(in.share, 2.0 / 3.0, 1e-3);
    EXPECT_NEAR(in.span, 200, 1e-3);
    EXPECT_TRUE(in.centreIn);
    const OutlineInView steep =
        MeasureInView({cv::Point2f{-400, 200}, {200, 440}, {200, 520}, {-400, 760}}, FRAME);
    EXPECT_NEAR(steep.share, 32000.0 / 192000.0, 1e-3);
    EXPECT_NEAR(steep.span, 240, 1e-3);
    EXPECT_TRUE(steep.centreIn);  // the diagonals cross at (125, 480)
    const OutlineInView out = MeasureInView(Box(-900, 300, 300, 200), FRAME);
    EXPECT_EQ(out.share, 0);
    EXPECT_EQ(out.span, 0);
    EXPECT_FALSE(out.centreIn);
    // Not an outline (crossed, or a corner at infinity): nothing in view.
    const Corners crossed{cv::Point2f{10, 10}, {400, 400}, {400, 10}, {10, 400}};
    EXPECT_EQ(MeasureInView(crossed, FRAME).share, 0);
    EXPECT_FALSE(Findable(crossed, FRAME));
    EXPECT_FALSE(Findable({cv::Point2f{10, 10}, {INFINITY, 10}, {400, 400}, {10, 400}}, FRAME));
}

}  // namespace
