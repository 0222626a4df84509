#pragma once
// Checking a find against the picture's own pixels. A homography from a
// handful of feature matches is a few pixels off where few features agree (a
// picture seen at a steep angle), and a chance match of a few features on a
// cluttered wall gives an outline where no picture is. Aligning the picture
// itself to the frame (enhanced correlation coefficient, a homography fitted
// to every pixel of a reduced copy) corrects the first; the correlation it
// reaches tells the second: a wrong find does not look like the picture.
#include <opencv2/core.hpp>
#include <optional>

#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

// The correlation (-1 to 1) between the picture and the frame under the
// aligned homography below which a find is refused. A picture in sharp view
// reaches 0.9 and more; blurred, glared or partly covered, still above this;
// a find on the wall, with the picture elsewhere or nowhere, stays below.
inline constexpr double MIN_FIND_CORRELATION = 0.6;

// `homography` (target pixels to frame pixels) aligned to the picture's pixels
// in `gray`, or nothing when the alignment does not converge or ends below
// MIN_FIND_CORRELATION.
std::optional<cv::Mat> AlignToPicture(const cv::Mat& gray, const cv::Mat& homography,
                                      const TargetPicture& target);
// The same alignment whatever it reaches: the correlation (-1 when it
// diverged, `aligned` then untouched) and the aligned homography. Only the
// frame's pixels that `frameMask` marks count, when it is given.
double AlignHomography(const cv::Mat& gray, const cv::Mat& homography, const TargetPicture& target,
                       cv::Mat& aligned, const cv::Mat& frameMask = cv::Mat());
// The reduced picture's pixels to the picture file's (pixel centres).
cv::Matx33d ReducedToPicture(const TargetPicture& target);

}  // namespace engine::ar
