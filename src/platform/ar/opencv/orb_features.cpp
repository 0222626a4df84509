/*
 * Both entry points share one ORB pass that appends to a result, so row i of the descriptors
 * describes point i even after several passes. A camera frame gets one pass at its own size, a
 * target picture three over resized copies.
 */
#include "platform/ar/opencv/orb_features.h"

#include <algorithm>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

namespace engine::ar {

namespace {

void Detect(const cv::Mat& gray, int maxFeatures, float scale, OrbFeatures& out) {
    cv::Ptr<cv::ORB> orb =
        cv::ORB::create(maxFeatures, 1.2f, 8, 19, 0, 2, cv::ORB::HARRIS_SCORE, 19, 12);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    // A point at x = 320 in a copy made at scale 0.5 lands at 640 in the input.
    for (const cv::KeyPoint& k : keypoints) out.points.push_back(k.pt * (1.0f / scale));
    if (!descriptors.empty()) out.descriptors.push_back(descriptors);
}

}  // namespace

OrbFeatures FrameFeatures(const cv::Mat& gray, int maxFeatures) {
    OrbFeatures out;
    Detect(gray, maxFeatures, 1.0f, out);
    return out;
}

OrbFeatures TargetFeatures(const cv::Mat& gray, int perScale) {
    OrbFeatures out;
    // A 1280x960 picture gives 640 / 1280 = 0.5.
    const float base = float(TARGET_WORKING_SIDE) / float(std::max(gray.cols, gray.rows));
    for (float s : {1.0f, 0.5f, 0.25f}) {
        const float scale = base * s;
        cv::Mat resized;
        cv::resize(gray, resized, cv::Size(), scale, scale, cv::INTER_AREA);
        Detect(resized, perScale, scale, out);
    }
    return out;
}

}  // namespace engine::ar
