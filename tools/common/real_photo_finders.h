#pragma once
// The finders the real-photo benchmark scores: `vuruz locate`'s, and OpenCV's
// plain ORB, AKAZE and SIFT pipelines as yardsticks (brute-force matching,
// the ratio test at 0.75, a RANSAC homography at 3 px, kept with at least 15
// inliers and a convex outline). Each makes its targets' features once, in
// Prepare; Find is what one frame costs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/real_photo_set.h"

namespace photoset {

class Finder {
  public:
    virtual ~Finder() = default;
    virtual std::string name() const = 0;
    virtual void Prepare(const std::vector<Photo>& targets) = 0;
    // The homography (target pixels to frame pixels) of target `t` in `frame`, if found.
    virtual std::optional<cv::Mat> Find(size_t t, const cv::Mat& frame) = 0;
};

// `vuruz locate`'s finder.
std::unique_ptr<Finder> LocateFinder();
// `vuruz locate`'s first, then ORB 2000, AKAZE and SIFT.
std::vector<std::unique_ptr<Finder>> AllFinders();

// Every finder on every pair, the finders taking turns on each pair so that
// their times are paired on a shared machine.
std::vector<std::vector<Outcome>> RunFinders(const std::vector<std::unique_ptr<Finder>>& finders,
                                             const PhotoSet& set, const std::vector<Pair>& pairs);

}  // namespace photoset
