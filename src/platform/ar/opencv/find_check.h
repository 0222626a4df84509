#pragma once
// The check every find passes before it is reported (`locate` and the
// tracker alike). Features matched on a cluttered wall now and then agree on
// a homography by chance; a true one that few features carry is a few pixels
// off. A find is kept only when
//   - the homography is well conditioned: every corner in front of the
//     camera, the outline convex, no corner angle sharper than
//     MIN_CORNER_ANGLE degrees, opposite sides within MAX_SIDE_RATIO of each
//     other (a picture seen at up to about 70 degrees from square-on);
//   - the outline is plausible in the frame: at least MIN_VISIBLE of its
//     area inside it;
//   - the picture's appearance is confirmed, cell by cell: aligned to the
//     frame's pixels (AlignHomography, kept where its cells correlate
//     better than the fit's and it keeps the fit's inliers), the
//     picture's textured cells that lie in the frame correlate with it
//     (CellAgreement). Part of a picture may be covered or out of view: the
//     cells that show it must agree, and enough of them. Where more than a
//     quarter of the cells disagree under the features' fit (something in
//     front of the picture), the alignment counts only the frame's pixels
//     under the agreeing cells, so that the cover does not pull it (a cell or
//     two that disagree in a smeared frame leave it to every pixel); such a
//     covered find needs MIN_COVERED_CELLS of its cells in view, since the
//     part that is left carries its far corners.
#include <array>
#include <cmath>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

inline constexpr double MIN_CORNER_ANGLE = 12;  // degrees
inline constexpr double MAX_SIDE_RATIO = 6;
inline constexpr double MIN_VISIBLE = 0.25;

// The reduced picture cut into CHECK_CELLS x CHECK_CELLS cells; a cell with
// texture (grey levels spread at least PLAIN_CELL) and in the frame takes
// part, and agrees when its normalised correlation with the frame reaches
// CELL_CORRELATION. A find needs MIN_AGREEING cells agreeing, at least
// AGREEING_SHARE of those taking part.
inline constexpr int CHECK_CELLS = 6;
inline constexpr double PLAIN_CELL = 6;
inline constexpr double CELL_CORRELATION = 0.5;
inline constexpr int MIN_AGREEING = 4;
inline constexpr double AGREEING_SHARE = 0.5;
inline constexpr double REALIGN_SHARE = 0.75;
// A find whose cells disagree as much as that (covered) needs at least this
// many cells taking part, and at least this share of them agreeing under
// the features' fit, else it is refused.
inline constexpr int MIN_COVERED_CELLS = 12;
inline constexpr double MIN_COVERED_AGREEING = 0.2;
// A covered find that the alignment does not improve also needs the fit's
// inliers to span at least this share of the picture's area (their convex
// hull): the outline's corners far from them are the features' extrapolation.
inline constexpr double MIN_COVERED_SPAN = 0.1;
// A covered find whose fit rests on at least STRONG_SUPPORT inlier matches
// is confirmed with STRONG_AGREEING_SHARE of its cells agreeing (a third
// of the picture covered and part of it out of view leave fewer than half
// of those in view showing it).
inline constexpr size_t STRONG_SUPPORT = 45;
inline constexpr double STRONG_AGREEING_SHARE = 0.35;

struct CellAgreement {
    int cells = 0;               // taking part
    int agreeing = 0;            // of those
    uint64_t agreeingCells = 0;  // bit y * CHECK_CELLS + x for each agreeing cell
    // Each cell's correlation (index y * CHECK_CELLS + x), NaN where it takes no part.
    std::array<float, CHECK_CELLS * CHECK_CELLS> correlations;
    CellAgreement() { correlations.fill(NAN); }
    bool Confirms() const { return agreeing >= MIN_AGREEING && agreeing >= AGREEING_SHARE * cells; }
};

// The mean correlation of `a`'s cells over those that take part in `b` too:
// which of two homographies shows the picture better, judged on the same
// cells (a count of agreeing cells is too coarse: a few pixels off, a cell
// still reaches the threshold).
double SharedCorrelation(const CellAgreement& a, const CellAgreement& b);
// Whether the frame under `a` shows the target's picture better than under `b`.
bool ShowsBetter(const cv::Mat& gray, const cv::Mat& a, const cv::Mat& b,
                 const TargetPicture& target);

// The matches a features' fit rests on (its inliers), target and frame
// pixels. The alignment to the picture's pixels refines a find; where it
// slides away from these (a homography fitted to a part of a picture
// half out of view, or pulled by a cover, extrapolates its far corners
// tens of pixels off), the matches tell, and the fit is kept.
struct FitSupport {
    std::vector<cv::Point2f> target, frame;
};
// Of the support, the share an aligned homography must keep within
// SUPPORT_PIXELS (the fit's own threshold).
inline constexpr double SUPPORT_PIXELS = 3;
inline constexpr double SUPPORT_SHARE = 0.8;
// An alignment whose cells correlate CLEARLY_BETTER than the fit's (on the
// cells both see) needs to keep only CLEARLY_BETTER_SUPPORT of the support:
// a fit that few matches carry has chance ones among its inliers, and the
// alignment that corrects it (20 px at the corners) moves off them.
inline constexpr double CLEARLY_BETTER = 0.15;
inline constexpr double CLEARLY_BETTER_SUPPORT = 0.5;

// Whether `homography` (target pixels to frame pixels) is a picture's plausible view in `frame`.
bool PlausibleView(const cv::Mat& homography, cv::Size picture, cv::Size frame);
// How far the frame under `homography` shows the target's picture.
CellAgreement Agreement(const cv::Mat& gray, const cv::Mat& homography,
                        const TargetPicture& target);
// The checked (and aligned, when that agrees better) find, or nothing when it is not one.
// An alignment that keeps too little of `support` (when given) is not taken.
std::optional<cv::Mat> CheckFind(const cv::Mat& gray, const cv::Mat& homography,
                                 const TargetPicture& target, const FitSupport& support = {});

}  // namespace engine::ar
