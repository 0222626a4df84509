/*
 * Warps synthetic pictures into a camera-like frame through homographies built from chosen
 * corners, then checks what the detector reports against those same corners. The detection tests
 * fill a TargetDatabase, call Build after the last Add, and only then hand it to a PlanarDetector.
 * The last test stays clear of the detector and checks that a featureless picture is turned down
 * with a readable error.
 */
#include "platform/ar/opencv/planar_detector.h"

#include <gtest/gtest.h>

#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/target_picture.h"
#include "platform/ar/opencv/tracker_error.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;
using vztest::Grey;

struct WarpCase {
    const char* name;
    // Listed in the order ProjectCorners returns them, since the test compares index by index:
    // top-left, top-right, bottom-right, bottom-left of the upright picture.
    std::vector<cv::Point2f> corners;  // where the picture lands in a 540x960 frame
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in WarpCase's namespace;
// without it a failure prints the parameter's raw bytes.
void PrintTo(const WarpCase& c, std::ostream* os) {
    *os << c.name;
}

class LocateOnWarp : public ::testing::TestWithParam<WarpCase> {};

// The slope's first picture under known homographies: the detector's corners
// fall within 2 px of the true ones.
TEST_P(LocateOnWarp, CornersWithinTwoPixels) {
    const cv::Mat picture = vztest::SlopePicture(1);
    ASSERT_FALSE(picture.empty());
    TargetDatabase db;
    db.Add("slope01", Grey(picture), 0.6f);
    db.Build();
    const WarpCase& c = GetParam();
    const cv::Matx33d h = vztest::OntoQuad(picture.size(), c.corners);
    const std::vector<Detection> found =
        PlanarDetector(db).Detect(Grey(vztest::Warped(picture, h)));
    // Fatal, because found[0] is read below.
    ASSERT_EQ(found.size(), 1u);
    const Corners got = ProjectCorners(found[0].homography, picture.size());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(cv::norm(got[i] - c.corners[i]), 2.0) << "corner " << i;
    EXPECT_GE(found[0].inliers, PlanarDetector::MIN_INLIERS);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. "rotated" is a 45 degree turn about (270, 480), each corner 230 px from it.
INSTANTIATE_TEST_SUITE_P(
    Warps, LocateOnWarp,
    ::testing::Values(WarpCase{"frontal", {{120, 330}, {420, 330}, {420, 630}, {120, 630}}},
                      WarpCase{"oblique", {{90, 280}, {450, 340}, {440, 600}, {100, 700}}},
                      WarpCase{"small_far", {{230, 430}, {340, 436}, {336, 545}, {226, 540}}},
                      WarpCase{"rotated", {{270, 250}, {500, 480}, {270, 710}, {40, 480}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Among several targets only the one shown is found, and it is the right one.
TEST(PlanarDetector, FindsOnlyThePictureShown) {
    TargetDatabase db;
    for (int d = 1; d <= 6; ++d)
        db.Add("slope0" + std::to_string(d), Grey(vztest::SlopePicture(d)), 0.6f);
    db.Build();
    const cv::Mat picture = vztest::SlopePicture(4);
    const cv::Matx33d h =
        vztest::OntoQuad(picture.size(), {{100, 300}, {440, 320}, {430, 640}, {110, 660}});
    const std::vector<Detection> found =
        PlanarDetector(db).Detect(Grey(vztest::Warped(picture, h)));
    ASSERT_EQ(found.size(), 1u);
    // The second frame's homography sends x to 0.01x - 100, so a 512 px wide picture would end
    // near -95, outside the frame.
    EXPECT_EQ(db[found[0].target].name, "slope04");
    // A frame of wall alone holds none.
    EXPECT_TRUE(PlanarDetector(db)
                    .Detect(Grey(vztest::Warped(
                        picture, cv::Matx33d(0.01, 0, -100, 0, 0.01, -100, 0, 0, 1))))
                    .empty());
}

TEST(TargetDatabase, APlainPictureIsRefusedBeforeItIsAdded) {
    // A disc 38 grey levels darker than its ground has a smooth outline and no corners.
    cv::Mat plain(512, 512, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::circle(plain, {256, 256}, 60, cv::Scalar(90, 90, 90), cv::FILLED);
    TrackerTarget t{"plain", "plain.png", 0.5f, vztest::ToImage(plain)};
    try {
        TrackablePicture(t);
        // Reached only if nothing was thrown.
        FAIL() << "a plain picture was accepted";
    } catch (const TrackerError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "plain.png: the picture of target 'plain' is too plain to track"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
