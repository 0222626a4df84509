#pragma once
// ORB features of a grey picture. A printed picture is seen from far and near,
// so a target's features are taken at several scales of its picture (each
// with ORB's own pyramid) and put in the picture's own pixels; a camera frame's
// come from ORB's pyramid alone.
#include <opencv2/core.hpp>
#include <vector>

namespace engine::ar {

struct OrbFeatures {
    std::vector<cv::Point2f> points;  // in the input picture's pixels
    cv::Mat descriptors;              // one 32-byte row per point
};

// `maxFeatures` for the whole picture; ORB's pyramid of 8 levels at 1.2.
OrbFeatures FrameFeatures(const cv::Mat& gray, int maxFeatures);
// The picture brought to a working size, then features at three scales
// (1, 1/2, 1/4 of it), `perScale` at most at each.
OrbFeatures TargetFeatures(const cv::Mat& gray, int perScale);

// The side that TargetFeatures brings a picture's longer side to.
inline constexpr int TARGET_WORKING_SIDE = 640;

}  // namespace engine::ar
