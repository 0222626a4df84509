#include "platform/ar/opencv/find_check.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/planar_pose.h"
#include "support/picture_scene.h"
#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

using Scene = vztest::PictureScene;

const std::vector<cv::Point2f> TRUTH{{200, 120}, {440, 130}, {430, 370}, {195, 355}};

// A true find is kept (aligned onto the picture where that agrees better),
// also when a third of the picture is covered or it is half out of view; a
// find on the wall where the picture is not is refused.
TEST(FindCheck, KeepsTrueFindsAndRefusesFindsOnTheWall) {
    struct Case {
        const char* what;
        std::vector<cv::Point2f> truth, found;
        double covered;
        bool kept;
        double pixels;  // how near the truth the kept find's corners come
    };
    const std::vector<Case> cases{
        {"a few pixels off", TRUTH, {{204, 116}, {437, 134}, {434, 366}, {192, 358}}, 0, true, 1.0},
        {"a third covered by other shapes",
         TRUTH,
         {{203, 118}, {438, 132}, {432, 367}, {193, 357}},
         0.33,
         true,
         0.5},
        {"half out across the left edge",
         {{-120, 120}, {120, 130}, {110, 370}, {-125, 355}},
         {{-117, 117}, {117, 133}, {113, 367}, {-128, 358}},
         0,
         true,
         5.0},
        {"on the wall beside the picture",
         {{20, 20}, {120, 20}, {120, 120}, {20, 120}},
         {{300, 150}, {520, 160}, {515, 380}, {290, 370}},
         0,
         false,
         0},
    };
    const Scene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat frame = scene.Frame(c.truth, vztest::BusyWall(), c.covered);
        const std::optional<cv::Mat> checked =
            CheckFind(frame, scene.Homography(c.found), scene.target());
        ASSERT_EQ(checked.has_value(), c.kept);
        if (!checked) continue;
        const Corners corners = ProjectCorners(*checked, scene.target().pixels);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_LT(cv::norm(corners[k] - c.truth[k]), c.pixels) << "corner " << k;
    }
}

// Homographies no camera gives of a flat picture, or that leave too little
// of it in view, are refused before any pixel is looked at.
TEST(FindCheck, RefusesImplausibleViews) {
    const cv::Size picture(400, 400), frame(640, 480);
    struct Case {
        const char* what;
        cv::Mat homography;
        bool plausible;
    };
    const std::vector<Case> cases{
        {"a plain view", cv::Mat(vztest::OntoQuad(picture, TRUTH)), true},
        {"a needle: one corner angle of a few degrees",
         cv::Mat(vztest::OntoQuad(picture, {{100, 100}, {500, 120}, {110, 110}, {90, 300}})),
         false},
        {"one side eight times the opposite one",
         cv::Mat(vztest::OntoQuad(picture, {{100, 100}, {500, 100}, {320, 150}, {270, 150}})),
         false},
        {"a corner behind the camera", cv::Mat(cv::Matx33d(1, 0, 100, 0, 1, 100, -0.004, 0, 1)),
         false},
        {"a tenth of it in the frame",
         cv::Mat(vztest::OntoQuad(picture, {{600, 400}, {1000, 400}, {1000, 800}, {600, 800}})),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlausibleView(c.homography, picture, frame), c.plausible) << c.what;
}

}  // namespace
