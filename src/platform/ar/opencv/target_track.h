#pragma once
// Following one found picture from frame to frame: corners inside its outline
// are followed with pyramidal Lucas-Kanade optical flow and the homography is
// fitted again to where they went (RANSAC). Points are seeded afresh when too
// few are left.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

class TargetTrack {
  public:
    // Starts from `homography` (target pixels to frame pixels) in `gray`.
    void Start(const cv::Mat& gray, const cv::Mat& homography, const TargetPicture& target);
    // Follows the picture from `previous` into `gray`; false when it is lost
    // (too few points followed, or its centre has left the frame).
    bool Follow(const cv::Mat& previous, const cv::Mat& gray, const TargetPicture& target);

    const cv::Mat& homography() const { return _homography; }
    int inliers() const { return _inliers; }
    float reprojectionError() const { return _error; }

    static constexpr int MIN_POINTS = 10;

  private:
    void Seed(const cv::Mat& gray, const TargetPicture& target);
    cv::Mat _homography;
    std::vector<cv::Point2f> _frame, _target;  // the same points in both pictures
    size_t _seeded = 0;
    int _inliers = 0;
    float _error = 0;
};

}  // namespace engine::ar
