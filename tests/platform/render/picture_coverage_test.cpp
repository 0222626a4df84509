// Where a picture shows anything, in the rectangles the UI draws it by.
#include "platform/render/picture_coverage.h"

#include <gtest/gtest.h>

#include <utility>

using namespace engine;

namespace {

struct CoverageCase {
    const char* name;
    int width, height;
    std::vector<std::pair<int, int>> shown;  // pixels with alpha
    std::vector<PixelRect> regions;
};
void PrintTo(const CoverageCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureCoverageTest : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(PictureCoverageTest, RegionsHoldEveryShownPixelAndItsBilinearNeighbours) {
    const CoverageCase& c = GetParam();
    Image image(c.width, c.height);
    for (auto [x, y] : c.shown) image.at(x, y)[3] = 1;
    const PictureCoverage coverage(image);
    const auto& got = coverage.regions();
    EXPECT_EQ(got.size(), c.regions.size());
    for (size_t i = 0; i < std::min(got.size(), c.regions.size()); ++i)
        EXPECT_EQ(got[i], c.regions[i]) << i << ": " << got[i].x << "," << got[i].y << " "
                                        << got[i].width << "x" << got[i].height;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureCoverageTest,
    ::testing::Values(
        CoverageCase{"Transparent", 70, 40, {}, {}},
        // Inside a tile, away from its border: that tile, cut at the picture's edge.
        CoverageCase{"OneTileCutAtTheEdge", 70, 40, {{40, 36}}, {{32, 32, 32, 8}}},
        // On a tile's last pixel: the tile beyond is read by bilinear samples too.
        CoverageCase{"TileCornerReachesItsNeighbours", 70, 40, {{31, 31}}, {{0, 0, 64, 40}}},
        CoverageCase{"TwoApart", 128, 32, {{5, 5}, {100, 5}}, {{0, 0, 32, 32}, {96, 0, 32, 32}}},
        // The same columns in consecutive tile rows make one tall rectangle.
        CoverageCase{"ColumnMergesDown", 64, 96, {{40, 10}, {40, 40}, {40, 70}}, {{32, 0, 32, 96}}},
        CoverageCase{"StaircaseStaysApart",
                     64,
                     64,
                     {{10, 10}, {40, 40}},
                     {{0, 0, 32, 32}, {32, 32, 32, 32}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCoverage, AnOpaquePictureIsOneRegion) {
    Image image(100, 70);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    ASSERT_EQ(PictureCoverage(image).regions().size(), 1u);
    EXPECT_EQ(PictureCoverage(image).regions()[0], (PixelRect{0, 0, 100, 70}));
}

}  // namespace
