#pragma once
// The positional device tracker of a camera alone: the camera tracker
// (CameraTracker) carries the pictures that have left the view.
//
// After the image tracker has made a frame's observations, a picture it
// reports extended tracked gets the pose the camera's motion carries it to
// (not its last pose); `limited` while the camera tracking is weak (for
// WEAK_FRAMES in a row; extended tracked again once it recovers), no pose once
// the camera is lost (its place, and with it the picture's, is unknown). A picture found
// again while extended tracked takes in the difference between where the
// motion put it and where it is seen over a few frames, at most
// CATCH_UP_PIXELS a frame at its corners, so that its content does not jump;
// one found again while limited (or without a pose) showed no content to
// jump from, and its weak or lost camera pose is no place to start from. While the device
// tracker is stopped nothing is carried and the map is dropped.
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ar/opencv/camera_tracker.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/target_database.h"

namespace engine::ar {

class ExtendedTracking {
  public:
    void Apply(const cv::Mat& gray, const CameraIntrinsics& camera, bool deviceTrackerRunning,
               const TargetDatabase& database, std::vector<TargetObservation>& observations);
    const CameraTracker& cameraTracker() const { return _tracker; }

    static constexpr float CATCH_UP_PIXELS = 2.0f;
    static constexpr int CATCH_UP_FRAMES = 20;  // the most a correction takes
    // A weak camera pose for this many frames in a row makes a carried picture
    // limited: one or two are a stumble (a blurred frame, the points of a
    // picture leaving the view's edge), not worth telling the content it is lost.
    static constexpr int WEAK_FRAMES = 3;
    // For this many frames after a picture is found again, a followed pose
    // further than SETTLING_PIXELS (at a corner) from where the camera's
    // motion puts the picture gives way to the motion's: the image tracker's
    // first follows of a picture moving fast lag (its smoothing starts
    // again from rest), the camera's motion does not. Further than
    // SETTLING_MOST_PIXELS it is the motion that is wrong (those lags reach
    // 36 px; a camera pose 236 px off was met once, on a turn walk three
    // frames after a find partly in view), and the followed pose stays.
    static constexpr int SETTLING_FRAMES = 3;
    static constexpr float SETTLING_PIXELS = 5.0f, SETTLING_MOST_PIXELS = 80.0f;

  private:
    struct Target {
        TrackingStatus emitted = TrackingStatus::NoPose;
        bool carried = false;  // its last pose came from the camera's motion
        // The correction still to take in: the carried pose relative to the
        // seen one (in the camera's frame), scaled down frame by frame.
        Pose correction;
        int steps = 0, step = 0;
        int weakFrames = 0;  // carried on a weak camera pose, in a row
        int settling = 0;    // frames left to check against the camera's motion
    };
    CameraTracker _tracker;
    std::vector<Target> _targets;
};

}  // namespace engine::ar
