#pragma once
// Finding pictures of a database in one frame: the frame's ORB features are
// matched through the database's index; of every target's matches those
// that turn alike (a picture turns as a whole) get a homography fitted by
// USAC, kept when enough matches agree and its outline is a plausible
// picture. Find then checks each find (CheckFind) before it is reported.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/opencv/find_check.h"
#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

struct Detection {
    size_t target = 0;
    cv::Mat homography;  // target pixels to frame pixels
    int matches = 0, inliers = 0;
    FitSupport support;  // the fit's inliers
};

class PlanarDetector {
  public:
    explicit PlanarDetector(const TargetDatabase& database) : _database(database) {}
    // The targets found in `gray` among those `wanted` marks (all when empty).
    std::vector<Detection> Detect(const cv::Mat& gray, const std::vector<bool>& wanted = {}) const;
    // The targets found in `gray`, each find checked before it is reported.
    std::vector<Detection> Find(const cv::Mat& gray) const;

    // A frame's features (SpreadFrameFeatures). A soft picture that fills a
    // fifth of a cluttered frame gets a few hundred of them: with 2,000, its
    // 11-14 true matches among a thousand targets fell short of MIN_INLIERS.
    static constexpr int FRAME_FEATURES = 3000;
    static constexpr int MIN_INLIERS = 15;

  private:
    const TargetDatabase& _database;
};

}  // namespace engine::ar
