#pragma once
// Following one found picture from frame to frame: corners inside its outline
// are followed with pyramidal Lucas-Kanade optical flow, starting where the
// last frame's motion carries them, and kept when the flow back returns them
// home; the homography is fitted again to where they went (RANSAC). Points
// are seeded afresh when too few are left. Each frame the outline is checked
// against the picture's appearance (Agreement): flow that slid onto the wall
// after a quick pan is not confirmed.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/opencv/planar_pose.h"
#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

class TargetTrack {
  public:
    // Starts from `homography` (target pixels to frame pixels) in `gray`;
    // `keepMotion` when it re-anchors a picture still followed, whose
    // motion goes on.
    void Start(const cv::Mat& gray, const cv::Mat& homography, const TargetPicture& target,
               bool keepMotion = false);
    // Follows the picture from `previous` into `gray`; false when it is lost
    // (too few points followed, or its centre has left the frame).
    bool Follow(const cv::Mat& previous, const cv::Mat& gray, const TargetPicture& target);

    const cv::Mat& homography() const { return _homography; }
    int inliers() const { return _inliers; }
    float reprojectionError() const { return _error; }
    // Whether the last Follow's outline still shows the picture.
    bool confirmed() const { return _confirmed; }
    // Whether the last Follow found much more of the picture in view than
    // when it was found or last seeded: a picture found partly out of view
    // is better found again, on more of it.
    bool outgrown() const { return _outgrown; }

    static constexpr int MIN_POINTS = 10;

  private:
    void Seed(const cv::Mat& gray, const TargetPicture& target);
    cv::Mat _homography;
    cv::Mat _motion;  // the last frame-to-frame homography, to predict the next
    bool _confirmed = true;
    bool _outgrown = false;
    std::vector<cv::Point2f> _frame, _target;  // the same points in both pictures
    size_t _seeded = 0;
    double _seededShare = 0;  // of the picture's area in the frame when last seeded
    int _inliers = 0;
    float _error = 0;
};

}  // namespace engine::ar
