#pragma once
// A printed picture as a hand-held camera sees it: placed into another photo
// (the wall behind it) by a homography of a pinhole camera at a random
// distance, rotation and tilt, partly covered, and degraded as a phone's
// frames are (brightness, blur, sensor noise, JPEG). The homography is the
// truth a find is scored against. The real-photo benchmark, its test and
// `rate` all draw their views here, so that they measure the same thing.
#include <opencv2/core.hpp>

#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

struct ViewParameters {
    double scale = 1;       // the picture's longer side, in shares of the frame's shorter side
    double rotation = 0;    // degrees, about the viewing axis
    double tilt = 0;        // degrees from square-on
    double tiltAxis = 0;    // degrees, the axis in the picture's plane it tilts about
    cv::Point2d centre;     // where the picture's centre falls, in shares of the frame
    double occlusion = 0;   // share of the picture's area covered by another photo
    double brightness = 1;  // factor on every grey level
    double blur = 0;        // Gaussian sigma, pixels
    double noise = 0;       // Gaussian sigma, grey levels
    int jpegQuality = 95;   // 0: no JPEG round trip
};

// Parameters drawn uniformly from the ranges a hand-held phone meets: scale
// 0.3-1.5, any rotation, tilt 0-60 degrees, the centre anywhere in the
// middle 80 % of the frame, 0-40 % covered, brightness x0.4-1.6, blur sigma
// 0-3, noise sigma 0-12, JPEG quality 30-95.
ViewParameters RandomViewParameters(cv::RNG& rng);

// The same ranges at a point of the unit cube, one coordinate a parameter
// (0 the low end of its range, 1 the high end; the first 40 % of the
// occlusion's coordinate is uncovered), so that a stratified design of views
// spans them evenly.
inline constexpr int VIEW_DIMENSIONS = 11;
ViewParameters ViewParametersAt(const double (&unit)[VIEW_DIMENSIONS]);

struct SimulatedView {
    cv::Mat frame;       // grey, the frame's size
    cv::Mat homography;  // picture pixels to frame pixels (CV_64F), the truth
    double inView = 0;   // share of the picture's outline inside the frame
};

// `picture` (grey) seen with `p` in a frame of `size` over `background`
// (grey, any size: scaled and cropped to cover the frame), covered where
// occluded by `cover` (grey, any size). `rng` draws where the cover falls
// and the noise. A picture is never rendered at more than its own pixels'
// detail: it is reduced first where the view shrinks it.
SimulatedView SimulateView(const cv::Mat& picture, const cv::Mat& background, const cv::Mat& cover,
                           const ViewParameters& p, cv::Size size, cv::RNG& rng);

// The homography of a pinhole camera (horizontal field of view 60 degrees)
// that shows a picture of `picture` pixels in a frame of `size` as `p` says.
cv::Mat ViewHomography(cv::Size picture, const ViewParameters& p, cv::Size size);

// The mean distance, in frame pixels, between the picture's corners under
// `found` and under `truth`.
double MeanCornerError(const cv::Mat& found, const cv::Mat& truth, cv::Size picture);

// Only the blur, noise, brightness and JPEG of `p`, applied to a grey frame.
void Degrade(cv::Mat& frame, const ViewParameters& p, cv::RNG& rng);

}  // namespace engine::ar
