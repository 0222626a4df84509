#include "platform/ar/opencv/simulated_view.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "support/synthetic_pictures.h"

namespace {

using namespace engine::ar;

// The frame brought back into the picture's pixels by the view's truth,
// correlated with the picture where the frame shows it.
double TruthCorrelation(const cv::Mat& picture, const SimulatedView& view) {
    cv::Mat back, seen;
    cv::warpPerspective(view.frame, back, view.homography, picture.size(),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP);
    cv::warpPerspective(cv::Mat(view.frame.size(), CV_8U, cv::Scalar(255)), seen, view.homography,
                        picture.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP);
    cv::erode(seen, seen, cv::Mat(), cv::Point(-1, -1), 4);  // clear of the blended edge
    cv::Mat a, b;
    back.convertTo(a, CV_32F);
    picture.convertTo(b, CV_32F);
    cv::Scalar ma, sa, mb, sb;
    cv::meanStdDev(a, ma, sa, seen);
    cv::meanStdDev(b, mb, sb, seen);
    cv::Mat prod = (a - ma[0]).mul(b - mb[0]);
    return cv::mean(prod, seen)[0] / (sa[0] * sb[0]);
}

struct ViewCase {
    const char* what;
    double scale, rotation, tilt, x, y;
    double inViewLow, inViewHigh;
};
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.what;
}

class SimulatedViews : public ::testing::TestWithParam<ViewCase> {};

// The truth homography puts the picture where the frame shows it, square-on
// or steep, shrunk (the picture reduced before it is warped) or partly out
// of view, and the share in view is the outline's inside the frame.
TEST_P(SimulatedViews, TruthIsWhereThePictureIs) {
    const ViewCase& c = GetParam();
    const cv::Mat picture = vztest::Grey(vztest::CollagePicture(11, 400));
    const cv::Mat wall(480, 640, CV_8U, cv::Scalar(90));
    ViewParameters p;
    p.scale = c.scale;
    p.rotation = c.rotation;
    p.tilt = c.tilt;
    p.tiltAxis = 30;
    p.centre = {c.x, c.y};
    p.jpegQuality = 0;
    cv::RNG rng(5);
    const SimulatedView view = SimulateView(picture, wall, cv::Mat(), p, {640, 480}, rng);
    EXPECT_GT(TruthCorrelation(picture, view), c.scale < 0.5 ? 0.8 : 0.95) << c.what;
    EXPECT_GE(view.inView, c.inViewLow) << c.what;
    EXPECT_LE(view.inView, c.inViewHigh) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Views, SimulatedViews,
    ::testing::Values(ViewCase{"square-on", 0.8, 0, 0, 0.5, 0.5, 0.999, 1.001},
                      ViewCase{"steep and turned", 0.6, 130, 60, 0.5, 0.5, 0.999, 1.001},
                      ViewCase{"small, reduced first", 0.3, 45, 20, 0.4, 0.6, 0.999, 1.001},
                      ViewCase{"half out across the left edge", 0.6, 0, 0, 0.0, 0.5, 0.45, 0.55}),
    [](const auto& info) { return std::to_string(info.index); });

// A view's degradations are seeded: the same parameters and seed give the same frame.
TEST(SimulatedViews, SameSeedSameFrame) {
    const cv::Mat picture = vztest::Grey(vztest::CollagePicture(12, 300));
    const cv::Mat wall = vztest::Grey(vztest::CollagePicture(13, 640));
    cv::RNG draw(9);
    const ViewParameters p = RandomViewParameters(draw);
    cv::RNG a(4), b(4);
    const SimulatedView one = SimulateView(picture, wall, wall, p, {640, 480}, a);
    const SimulatedView two = SimulateView(picture, wall, wall, p, {640, 480}, b);
    EXPECT_EQ(cv::norm(one.frame, two.frame, cv::NORM_INF), 0);
}

// A stratified design's views (ViewParametersAt, the unit cube's corners)
// span what random views draw (RandomViewParameters): the same low and high
// end of every range, so that `rate` and the benchmark meet the same views.
TEST(SimulatedViews, TheUnitCubeSpansTheRandomRanges) {
    double zero[VIEW_DIMENSIONS] = {}, one[VIEW_DIMENSIONS];
    std::fill(std::begin(one), std::end(one), 1.0 - 1e-9);
    const ViewParameters low = ViewParametersAt(zero), high = ViewParametersAt(one);
    struct Field {
        const char* name;
        double (*of)(const ViewParameters&);
    };
    const Field fields[] = {
        {"scale", [](const ViewParameters& p) { return p.scale; }},
        {"rotation", [](const ViewParameters& p) { return p.rotation; }},
        {"tilt", [](const ViewParameters& p) { return p.tilt; }},
        {"tilt axis", [](const ViewParameters& p) { return p.tiltAxis; }},
        {"centre x", [](const ViewParameters& p) { return p.centre.x; }},
        {"centre y", [](const ViewParameters& p) { return p.centre.y; }},
        {"occlusion", [](const ViewParameters& p) { return p.occlusion; }},
        {"brightness", [](const ViewParameters& p) { return p.brightness; }},
        {"blur", [](const ViewParameters& p) { return p.blur; }},
        {"noise", [](const ViewParameters& p) { return p.noise; }},
        {"JPEG quality", [](const ViewParameters& p) { return double(p.jpegQuality); }},
    };
    cv::RNG rng(3);
    std::vector<ViewParameters> drawn(4000);
    for (ViewParameters& p : drawn) p = RandomViewParameters(rng);
    for (const Field& f : fields) {
        double least = 1e9, most = -1e9;
        for (const ViewParameters& p : drawn)
            least = std::min(least, f.of(p)), most = std::max(most, f.of(p));
        const double span = f.of(high) - f.of(low), slack = 0.01 * span + 1e-9;
        EXPECT_GT(span, 0) << f.name;
        EXPECT_NEAR(least, f.of(low), slack) << f.name;
        EXPECT_NEAR(most, f.of(high), slack) << f.name;
    }
    // As many views uncovered.
    int uncovered = 0;
    for (const ViewParameters& p : drawn) uncovered += p.occlusion == 0;
    double at[VIEW_DIMENSIONS] = {};
    at[6] = 0.39;
    EXPECT_EQ(ViewParametersAt(at).occlusion, 0);
    at[6] = 0.41;
    EXPECT_GT(ViewParametersAt(at).occlusion, 0);
    EXPECT_NEAR(uncovered / double(drawn.size()), 0.4, 0.03);
}

}  // namespace
