#include "platform/ar/opencv/find_check.h"

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/ar/opencv/picture_alignment.h"
#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

bool PlausibleView(const cv::Mat& h, cv::Size picture, cv::Size frame) {
    if (h.empty()) return false;
    cv::Mat hd;
    h.convertTo(hd, CV_64F);
    // In front of the camera: the projective divisor keeps one sign over the picture.
    const double w0 = hd.at<double>(2, 2);
    for (const cv::Point2d p :
         {cv::Point2d(0, 0), cv::Point2d(picture.width, 0),
          cv::Point2d(picture.width, picture.height), cv::Point2d(0, picture.height)}) {
        const double w = hd.at<double>(2, 0) * p.x + hd.at<double>(2, 1) * p.y + w0;
        if (!(w * w0 > 0)) return false;
    }
    const Corners c = ProjectCorners(hd, picture);
    if (!PlausibleQuad(c)) return false;
    const double minCos = std::cos(MIN_CORNER_ANGLE * CV_PI / 180);
    double sides[4];
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = c[(i + 3) % 4] - c[i], b = c[(i + 1) % 4] - c[i];
        sides[i] = cv::norm(b);
        const double cosine = a.dot(b) / (cv::norm(a) * cv::norm(b));
        if (!(cosine < minCos)) return false;
    }
    for (size_t i = 0; i < 2; ++i) {
        const double ratio = std::max(sides[i], sides[i + 2]) / std::min(sides[i], sides[i + 2]);
        if (!(ratio <= MAX_SIDE_RATIO)) return false;
    }
    return ShareInFrame(c, frame) >= MIN_VISIBLE;
}

CellAgreement Agreement(const cv::Mat& gray, const cv::Mat& homography,
                        const TargetPicture& target) {
    CellAgreement out;
    const cv::Mat& reduced = target.reduced;
    if (reduced.empty() || homography.empty()) return out;
    const cv::Mat warp = homography * cv::Mat(ReducedToPicture(target));
    cv::Mat seen, inside;
    cv::warpPerspective(gray, seen, warp, reduced.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::warpPerspective(cv::Mat(gray.size(), CV_8U, cv::Scalar(255)), inside, warp, reduced.size(),
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    // Smoothed alike, so that noise and a residual fraction of a pixel do not decide.
    cv::Mat a, b;
    cv::GaussianBlur(reduced, a, cv::Size(), 1.0);
    cv::GaussianBlur(seen, b, cv::Size(), 1.0);
    a.convertTo(a, CV_32F);
    b.convertTo(b, CV_32F);
    for (int cy = 0; cy < CHECK_CELLS; ++cy)
        for (int cx = 0; cx < CHECK_CELLS; ++cx) {
            const cv::Rect cell(cx * reduced.cols / CHECK_CELLS, cy * reduced.rows / CHECK_CELLS,
                                reduced.cols / CHECK_CELLS, reduced.rows / CHECK_CELLS);
            if (cv::countNonZero(inside(cell)) < cell.area() * 9 / 10) continue;
            cv::Scalar ma, sa, mb, sb;
            cv::meanStdDev(a(cell), ma, sa);
            if (sa[0] < PLAIN_CELL) continue;
            cv::meanStdDev(b(cell), mb, sb);
            ++out.cells;
            if (sb[0] < 1) {
                out.correlations[size_t(cy * CHECK_CELLS + cx)] = 0;
                continue;
            }
            const double ncc =
                cv::mean((a(cell) - ma[0]).mul(b(cell) - mb[0]))[0] / (sa[0] * sb[0]);
            out.correlations[size_t(cy * CHECK_CELLS + cx)] = float(ncc);
            if (ncc >= CELL_CORRELATION) {
                ++out.agreeing;
                out.agreeingCells |= uint64_t(1) << (cy * CHECK_CELLS + cx);
            }
        }
    return out;
}

double SharedCorrelation(const CellAgreement& a, const CellAgreement& b) {
    double sum = 0;
    int n = 0;
    for (size_t c = 0; c < a.correlations.size(); ++c)
        if (!std::isnan(a.correlations[c]) && !std::isnan(b.correlations[c]))
            sum += a.correlations[c], ++n;
    return n > 0 ? sum / n : -1;
}

bool ShowsBetter(const cv::Mat& gray, const cv::Mat& a, const cv::Mat& b,
                 const TargetPicture& target) {
    const CellAgreement underA = Agreement(gray, a, target), underB = Agreement(gray, b, target);
    return SharedCorrelation(underA, underB) > SharedCorrelation(underB, underA);
}

namespace {

// The frame's pixels under the agreeing cells of `a`, as seen through `homography`.
cv::Mat AgreeingPixels(const CellAgreement& a, const cv::Mat& homography,
                       const TargetPicture& target, cv::Size frame) {
    const cv::Mat& reduced = target.reduced;
    cv::Mat cells = cv::Mat::zeros(reduced.size(), CV_8U), mask;
    for (int c = 0; c < CHECK_CELLS * CHECK_CELLS; ++c)
        if (a.agreeingCells >> c & 1)
            cells(cv::Rect((c % CHECK_CELLS) * reduced.cols / CHECK_CELLS,
                           (c / CHECK_CELLS) * reduced.rows / CHECK_CELLS,
                           reduced.cols / CHECK_CELLS, reduced.rows / CHECK_CELLS))
                .setTo(255);
    cv::warpPerspective(cells, mask, homography * cv::Mat(ReducedToPicture(target)), frame,
                        cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    return mask;
}

// Whether `homography` keeps at least `share` of the support within SUPPORT_PIXELS.
bool KeepsSupport(const cv::Mat& homography, const FitSupport& support, double share) {
    if (support.target.empty()) return true;
    std::vector<cv::Point2f> moved;
    cv::Mat h;
    homography.convertTo(h, CV_64F);
    cv::perspectiveTransform(support.target, moved, h);
    size_t kept = 0;
    for (size_t i = 0; i < moved.size(); ++i)
        kept += cv::norm(moved[i] - support.frame[i]) <= SUPPORT_PIXELS;
    return double(kept) >= share * double(moved.size());
}

// The share of the picture's area that the support's convex hull covers (1
// without a support: nothing to tell).
double SupportSpan(const FitSupport& support, cv::Size picture) {
    if (support.target.size() < 3) return 1;
    std::vector<cv::Point2f> hull;
    cv::convexHull(support.target, hull);
    return cv::contourArea(hull) / double(picture.area());
}

}  // namespace

std::optional<cv::Mat> CheckFind(const cv::Mat& gray, const cv::Mat& homography,
                                 const TargetPicture& target, const FitSupport& support) {
    if (!PlausibleView(homography, target.pixels, gray.size())) return std::nullopt;
    cv::Mat best = homography;
    CellAgreement agreement = Agreement(gray, homography, target);
    // Something in front of the picture: aligned on the agreeing cells alone,
    // so that the cover does not pull the alignment.
    const bool covered =
        agreement.agreeing < REALIGN_SHARE * agreement.cells && agreement.agreeing >= MIN_AGREEING;
    // Covered and much of it out of view: too little of the picture is left
    // to carry the outline's far corners (they land tens of pixels off).
    if (covered && agreement.cells < MIN_COVERED_CELLS) return std::nullopt;
    // Hardly any of it agreeing: the few cells that do may agree by chance,
    // and an alignment on them alone slides anywhere.
    if (covered && agreement.agreeing < MIN_COVERED_AGREEING * agreement.cells) return std::nullopt;
    const cv::Mat mask =
        covered ? AgreeingPixels(agreement, homography, target, gray.size()) : cv::Mat();
    cv::Mat aligned;
    bool realigned = false;
    if (AlignHomography(gray, homography, target, aligned, mask) > 0 &&
        PlausibleView(aligned, target.pixels, gray.size())) {
        const CellAgreement better = Agreement(gray, aligned, target);
        const double gain =
            SharedCorrelation(better, agreement) - SharedCorrelation(agreement, better);
        if (gain > 0 &&
            (KeepsSupport(aligned, support, SUPPORT_SHARE) ||
             (gain >= CLEARLY_BETTER && KeepsSupport(aligned, support, CLEARLY_BETTER_SUPPORT)))) {
            best = aligned;
            agreement = better;
            realigned = true;
        }
    }
    // Covered by a third and partly out of view, fewer than half the cells
    // in view show the picture, even where the find is right: a fit that
    // many matches carry needs fewer of them.
    const bool wellSupported = covered && support.target.size() >= STRONG_SUPPORT &&
                               agreement.agreeing >= MIN_AGREEING &&
                               agreement.agreeing >= STRONG_AGREEING_SHARE * agreement.cells;
    if (!agreement.Confirms() && !wellSupported) return std::nullopt;
    // Covered, the alignment no help, and the fit's matches bunched in a
    // corner of the picture: its far corners are extrapolated from there.
    if (covered && !realigned && SupportSpan(support, target.pixels) < MIN_COVERED_SPAN)
        return std::nullopt;
    return best;
}

}  // namespace engine::ar
