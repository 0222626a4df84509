#include "platform/ar/opencv/picture_alignment.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/planar_pose.h"
#include "support/picture_scene.h"

namespace {

using namespace engine::ar;

using Scene = vztest::PictureScene;
using vztest::BusyWall;
using vztest::PlainWall;

// A find a few pixels off is brought onto the picture: square-on, and seen
// steeply aside (one side foreshortened to half, as at 60 degrees), where a
// find's few agreeing features leave it furthest off.
TEST(PictureAlignment, BringsAFindOntoThePicture) {
    struct Case {
        const char* what;
        std::vector<cv::Point2f> truth, found;
        bool busy;
    };
    const std::vector<Case> cases{
        {"square-on",
         {{200, 120}, {440, 120}, {440, 360}, {200, 360}},
         {{205, 116}, {436, 124}, {444, 364}, {197, 355}},
         false},
        {"60 degrees aside",
         {{260, 110}, {380, 140}, {380, 340}, {260, 370}},
         {{266, 104}, {372, 146}, {388, 334}, {255, 378}},
         true},
    };
    const Scene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat frame = scene.Frame(c.truth, c.busy ? BusyWall() : PlainWall());
        const std::optional<cv::Mat> aligned =
            AlignToPicture(frame, scene.Homography(c.found), scene.target());
        ASSERT_TRUE(aligned.has_value());
        const Corners corners = ProjectCorners(*aligned, scene.target().pixels);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_LT(cv::norm(corners[k] - c.truth[k]), 1.0) << "corner " << k;
    }
}

// A find where the picture is not (the wall's clutter, the picture small
// elsewhere in the frame) is refused.
TEST(PictureAlignment, RefusesAFindWhereThePictureIsNot) {
    const Scene scene;
    const cv::Mat frame = scene.Frame({{40, 40}, {100, 40}, {100, 100}, {40, 100}}, BusyWall());
    EXPECT_FALSE(AlignToPicture(frame,
                                scene.Homography({{300, 150}, {520, 160}, {515, 380}, {290, 370}}),
                                scene.target())
                     .has_value());
}

}  // namespace
