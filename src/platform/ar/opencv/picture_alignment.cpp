#include "platform/ar/opencv/picture_alignment.h"

#include <cmath>
#include <opencv2/video/tracking.hpp>

namespace engine::ar {

namespace {
// Iterations and the step (in the warp's parameters) that ends them; a find
// is a few pixels off, which a few tens of steps correct.
constexpr int ALIGN_ITERATIONS = 30;
constexpr double ALIGN_EPSILON = 1e-4;
// The alignment smooths both pictures first, widening what it can correct.
constexpr int ALIGN_BLUR = 5;
}  // namespace

cv::Matx33d ReducedToPicture(const TargetPicture& target) {
    const double sx = double(target.pixels.width) / target.reduced.cols,
                 sy = double(target.pixels.height) / target.reduced.rows;
    // Pixel centres: the reduced pixel u covers the picture's from u*s to (u+1)*s.
    return {sx, 0, (sx - 1) / 2, 0, sy, (sy - 1) / 2, 0, 0, 1};
}

double AlignHomography(const cv::Mat& gray, const cv::Mat& homography, const TargetPicture& target,
                       cv::Mat& aligned, const cv::Mat& frameMask) {
    const cv::Mat& reduced = target.reduced;
    if (reduced.empty()) return -1;
    // The warp maps the reduced picture's pixels into the frame.
    const cv::Matx33d toFull = ReducedToPicture(target);
    cv::Mat warp;
    cv::Mat(cv::Mat(homography) * cv::Mat(toFull)).convertTo(warp, CV_32F);
    warp /= warp.at<float>(2, 2);
    double correlation = -1;
    try {
        correlation =
            cv::findTransformECC(reduced, gray, warp, cv::MOTION_HOMOGRAPHY,
                                 cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                                  ALIGN_ITERATIONS, ALIGN_EPSILON),
                                 frameMask,  // empty: every pixel
                                 ALIGN_BLUR);
    } catch (const cv::Exception&) {
        return -1;  // diverged: the frame does not hold the picture there
    }
    if (!std::isfinite(correlation)) return -1;
    cv::Mat(warp * cv::Mat(cv::Matx33f(toFull.inv()))).convertTo(aligned, CV_64F);
    return correlation;
}

std::optional<cv::Mat> AlignToPicture(const cv::Mat& gray, const cv::Mat& homography,
                                      const TargetPicture& target) {
    cv::Mat aligned;
    if (!(AlignHomography(gray, homography, target, aligned) >= MIN_FIND_CORRELATION))
        return std::nullopt;
    return aligned;
}

}  // namespace engine::ar
