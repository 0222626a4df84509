#include "platform/ar/opencv/find_rule.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "platform/ar/opencv/image_tracker.h"

namespace engine::ar {

namespace {

// Where the diagonals c0-c2 and c1-c3 cross: a homography keeps straight
// lines, so it is where the picture's centre lands. Nothing when they do not
// cross (not a convex outline).
std::optional<cv::Point2f> DiagonalsCross(const Corners& c) {
    const cv::Point2f a = c[2] - c[0], b = c[3] - c[1], d = c[1] - c[0];
    const float det = a.x * (-b.y) - a.y * (-b.x);
    if (std::abs(det) < 1e-6f) return std::nullopt;
    const float s = (d.x * (-b.y) - d.y * (-b.x)) / det;
    const float u = (a.x * d.y - a.y * d.x) / det;
    if (s < 0 || s > 1 || u < 0 || u > 1) return std::nullopt;
    return c[0] + s * a;
}

}  // namespace

OutlineInView MeasureInView(const Corners& outline, cv::Size frame) {
    OutlineInView in;
    const std::vector<cv::Point2f> quad(outline.begin(), outline.end());
    const std::vector<cv::Point2f> view{{0, 0},
                                        {float(frame.width), 0},
                                        {float(frame.width), float(frame.height)},
                                        {0, float(frame.height)}};
    // OpenCV's intersection writes past its result for an outline that is
    // not convex (fixed in 4.10): such an outline is no picture anyway.
    for (const cv::Point2f& p : quad)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return in;
    const double area = cv::contourArea(quad);
    if (!(area > 0) || !cv::isContourConvex(quad)) return in;
    std::vector<cv::Point2f> inside;
    in.share = cv::intersectConvexConvex(quad, view, inside) / area;
    if (!inside.empty()) {
        cv::Point2f low = inside[0], high = inside[0];
        for (const cv::Point2f& p : inside) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        in.span = std::max(high.x - low.x, high.y - low.y);
    }
    const std::optional<cv::Point2f> centre = DiagonalsCross(outline);
    in.centreIn = centre && centre->x >= 0 && centre->y >= 0 && centre->x < float(frame.width) &&
                  centre->y < float(frame.height);
    return in;
}

bool Findable(const Corners& outline, cv::Size frame) {
    const OutlineInView in = MeasureInView(outline, frame);
    return in.share >= ImageTracker::MIN_FIND_IN_VIEW && in.centreIn &&
           in.span >= ImageTracker::MIN_FIND_SPAN * float(std::min(frame.width, frame.height));
}

}  // namespace engine::ar
