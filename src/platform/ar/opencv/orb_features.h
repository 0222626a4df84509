#pragma once
// ORB features of a grey picture. A printed picture is seen from far and near,
// so a target's features are taken at several scales of its picture (each
// with ORB's own pyramid) and put in the picture's own pixels; a camera frame's
// come from ORB's pyramid alone.
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <vector>

namespace engine::ar {

struct OrbFeatures {
    std::vector<cv::Point2f> points;  // in the input picture's pixels
    cv::Mat descriptors;              // one 32-byte row per point
    std::vector<float> angles;        // each point's orientation, degrees in the input's pixels
};

// The ORB detector every picture's features come from: a pyramid of 8
// levels at 1.2, Harris scores, keeping `maxFeatures`.
cv::Ptr<cv::ORB> FeatureDetector(int maxFeatures);
// A keypoint of FeatureDetector's in its picture's pixels: ORB's point
// scaled from its pyramid level, moved to the level pixel's centre.
cv::Point2f PixelCentre(const cv::KeyPoint& keypoint);

// `maxFeatures` for the whole picture; ORB's pyramid of 8 levels at 1.2.
// Points are mapped from the pyramid's levels to pixel centres.
OrbFeatures FrameFeatures(const cv::Mat& gray, int maxFeatures);
// The picture brought to a working size, then features at three scales
// (1, 1/2, 1/4 of it), `perScale` at most at each, and from TILTED_VIEWS
// (two thirds of that at each): a picture seen steeply matches the stored
// view nearest its own.
OrbFeatures TargetFeatures(const cv::Mat& gray, int perScale);

// A simulated view of a target: turned by `angle` degrees, squeezed across by
// `tilt` (1 / cos of the angle from square-on), at `scale` of the working size.
struct TargetView {
    float scale, tilt, angle;
};
// Seen 60 degrees from square-on (tilt 2) in four directions, near and far.
inline constexpr TargetView TILTED_VIEWS[] = {
    {1, 2, 0},    {1, 2, 45},    {1, 2, 90},    {1, 2, 135},
    {0.5f, 2, 0}, {0.5f, 2, 45}, {0.5f, 2, 90}, {0.5f, 2, 135},
};

// The side that TargetFeatures brings a picture's longer side to.
inline constexpr int TARGET_WORKING_SIDE = 640;

}  // namespace engine::ar
