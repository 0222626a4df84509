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

// TRUTH moved `dx` pixels to the right: a find that far off.
std::vector<cv::Point2f> TruthMoved(float dx) {
    std::vector<cv::Point2f> out;
    for (const cv::Point2f& p : TRUTH) out.push_back(p + cv::Point2f(dx, 0));
    return out;
}

// `n` x `n` matches on `fit`, spread over `part` of the picture (in shares
// of its width and height).
FitSupport GridMatches(const cv::Mat& fit, cv::Size picture, int n, cv::Rect2f part) {
    FitSupport s;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            s.target.emplace_back(
                picture.width * (part.x + part.width * float(x) / float(n - 1)),
                picture.height * (part.y + part.height * float(y) / float(n - 1)));
    cv::perspectiveTransform(s.target, s.frame, fit);
    return s;
}

// Whether each find on `fit` with its matches is kept.
struct KeptCase {
    const char* what;
    FitSupport support;
    bool kept;
};
void ExpectKept(const cv::Mat& frame, const cv::Mat& fit, const Scene& scene,
                const std::vector<KeptCase>& cases) {
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckFind(frame, fit, scene.target(), c.support).has_value(), c.kept);
    }
}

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

// The alignment refines a find only as far as the features' fit lets it: an
// alignment that moves the fit's inlier matches more than SUPPORT_PIXELS is
// not taken (half out of view, it can slide the far corners tens of pixels
// while the part in view still agrees), the fit is kept. Without the
// matches, the same find is aligned onto the picture; and so it is where
// half the matches lie on the picture and half are chance ones that the
// fit took in (the alignment shows the picture clearly better).
TEST(FindCheck, AnAlignmentThatLeavesTheFitsInliersIsNotTaken) {
    const Scene scene;
    const cv::Mat frame = scene.Frame(TRUTH, vztest::BusyWall(), 0);
    const std::vector<cv::Point2f> found = TruthMoved(5);
    const cv::Mat fit = scene.Homography(found);
    FitSupport support;
    const cv::Size picture = scene.target().pixels;
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            support.target.emplace_back(float(picture.width * x / 8),
                                        float(picture.height * y / 8));
    cv::perspectiveTransform(support.target, support.frame, fit);
    FitSupport mixed = support;
    std::vector<cv::Point2f> onPicture;
    cv::perspectiveTransform(support.target, onPicture, scene.Homography(TRUTH));
    for (size_t i = 0; i < onPicture.size(); i += 2) mixed.frame[i] = onPicture[i];
    struct Case {
        const char* what;
        FitSupport support;
        std::vector<cv::Point2f> expected;
    };
    const std::vector<Case> cases{{"no matches given: aligned", {}, TRUTH},
                                  {"the fit's matches: the fit kept", support, found},
                                  {"half of them chance ones: aligned", mixed, TRUTH}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<cv::Mat> checked = CheckFind(frame, fit, scene.target(), c.support);
        ASSERT_TRUE(checked.has_value());
        const Corners corners = ProjectCorners(*checked, picture);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_LT(cv::norm(corners[k] - c.expected[k]), 1.0) << "corner " << k;
    }
}

// A covered find that the alignment does not take over rests on the
// features' fit alone: kept where its matches spread over the picture,
// refused where they bunch in a corner of it (the outline's far corners are
// then the fit's extrapolation).
TEST(FindCheck, ACoveredFindOnItsFitNeedsItsMatchesSpread) {
    const Scene scene;
    const cv::Mat frame = scene.Frame(TRUTH, vztest::BusyWall(), 0.33);
    const cv::Mat fit = scene.Homography(TruthMoved(3.5f));
    const cv::Size picture = scene.target().pixels;
    // Matches on the fit (the alignment onto the picture moves off every one
    // of them), on the part of the picture not covered.
    ExpectKept(frame, fit, scene,
               {{"matches over the picture: kept",
                 GridMatches(fit, picture, 7, {0.4f, 0.4f, 0.55f, 0.55f}), true},
                {"matches in a corner: refused",
                 GridMatches(fit, picture, 7, {0.8f, 0.8f, 0.15f, 0.15f}), false}});
}

// More than half of a picture covered, fewer than half of its cells show
// it: the find is kept where many matches carry its fit, refused where few
// do.
TEST(FindCheck, AMostlyCoveredFindNeedsManyMatches) {
    const Scene scene;
    const cv::Mat frame = scene.Frame(TRUTH, vztest::BusyWall(), 0.6);
    const cv::Mat fit = scene.Homography(TRUTH);
    ASSERT_FALSE(Agreement(frame, fit, scene.target()).Confirms());
    const cv::Size picture = scene.target().pixels;
    // Over the part not covered.
    const cv::Rect2f shown(0.65f, 0.05f, 0.3f, 0.9f);
    ExpectKept(frame, fit, scene,
               {{"49 matches: kept", GridMatches(fit, picture, 7, shown), true},
                {"16 matches: refused", GridMatches(fit, picture, 4, shown), false}});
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
