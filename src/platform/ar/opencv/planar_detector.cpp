/*
 * Finds known pictures in a single frame, using nothing from earlier frames. The frame's features
 * are matched once against the whole database, then each wanted target with enough pairs gets its
 * own homography fit and checks. Results come out in database order.
 */
#include "platform/ar/opencv/planar_detector.h"

#include <opencv2/calib3d.hpp>

#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

std::vector<Detection> PlanarDetector::Detect(const cv::Mat& gray,
                                              const std::vector<bool>& wanted) const {
    std::vector<Detection> out;
    const OrbFeatures frame = FrameFeatures(gray, FRAME_FEATURES);
    const std::vector<std::vector<FeatureMatch>> matches = _database.Match(frame.descriptors);
    for (size_t t = 0; t < matches.size(); ++t) {
        // `wanted` is indexed by target number, so unless empty it needs an entry for each target
        // of the database.
        if (!wanted.empty() && !wanted[t]) continue;
        // Inliers are a subset of the pairs, so fewer pairs could not pass the later test.
        if (matches[t].size() < size_t(MIN_INLIERS)) continue;
        const TargetPicture& target = _database[t];
        std::vector<cv::Point2f> from, to;
        for (const FeatureMatch& m : matches[t]) {
            from.push_back(target.features.points[size_t(m.target)]);
            to.push_back(frame.points[size_t(m.frame)]);
        }
        std::vector<uint8_t> mask;
        // The threshold is in frame pixels; the fit is refined on the inliers.
        cv::Mat h = cv::findHomography(from, to, cv::USAC_MAGSAC, 3.0, mask, 2000, 0.999);
        if (h.empty()) continue;
        const int inliers = cv::countNonZero(mask);
        if (inliers < MIN_INLIERS || !PlausibleQuad(ProjectCorners(h, target.pixels))) continue;
        out.push_back({t, h, int(from.size()), inliers});
    }
    return out;
}

}  // namespace engine::ar
