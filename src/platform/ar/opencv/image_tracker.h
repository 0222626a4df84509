#pragma once
// Finds printed pictures in camera frames and follows them, frame by frame.
//
// A picture not yet followed is looked for with ORB features matched against
// all targets at once (TargetDatabase) and a robust homography; once found it
// is followed with pyramidal optical flow from the previous frame, far cheaper,
// and its pose comes from the homography's corners and the camera intrinsics.
// The corners are smoothed (CornerSmoother, in frame pixels) before the pose
// is taken from them.
//
// Statuses, as the tracking SDK reports them:
//   - detected: the frame the picture is found from no pose (finding asks for
//     its centre and at least MIN_FIND_IN_VIEW of it in the frame, the part
//     in view at least MIN_FIND_SPAN across; following only for its centre);
//   - tracked: while it is followed with a trustworthy estimate, and at once
//     when it is found again while extended tracked;
//   - limited: while it is followed but the estimate is not trustworthy (few
//     inliers or a high reprojection error) for a second frame in a row,
//     except in the frame after a find, whose freshly seeded points are still
//     settling; no pose;
//   - extended tracked: when it is lost while the device tracker runs: it left
//     the view, or it is leaving it (an estimate that is no longer trustworthy
//     while the outline crosses the frame's edge); the last pose stays;
//   - no pose: lost while the device tracker does not run, or limited for
//     longer than LIMITED_FRAMES.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/tracking_status.h"
#include "platform/render/camera_frame.h"
#include "platform/render/image.h"

namespace engine::ar {

struct TrackerTarget {
    std::string name;
    std::string picture;      // the file (read when `image` is empty), for messages too
    float physicalWidth = 0;  // metres
    Image image;              // the picture itself, when it does not come from a file
    // Why the authored path of the picture is refused (it leaves the content
    // root), when it is; the tracker then refuses the target with it.
    std::string pictureFault;
};

struct TargetObservation {
    std::string name;
    TrackingStatus status = TrackingStatus::NoPose;
    std::optional<Pose> pose;  // while the status has one
    // Where the reported pose puts the picture's corners, in frame pixels
    // (top-left, top-right, bottom-right, bottom-left); meaningful with a pose.
    std::array<glm::vec2, 4> corners{};
    int inliers = 0;
    float reprojectionError = 0;  // pixels, root mean square over the inliers
    bool changed = false;         // the status differs from the last frame's
};

// The smallest side of a picture the tracker works with, a target's picture,
// a photo or a camera frame: ORB finds no corner within 31 pixels of an edge,
// so a smaller picture holds next to nothing to find or follow.
inline constexpr int MIN_PICTURE_SIDE = 64;

// Why a picture of this size is below MIN_PICTURE_SIDE ("a picture of 1 × 1
// pixels: the tracker needs at least 64 pixels a side"), or "".
std::string PictureSizeFault(int width, int height);

// What ImageTracker's constructor checks of one target, without making a
// tracker: "" when it can be tracked, else the fault as the tracker words it
// (the target, the file and the reason): no picture, a picture that cannot be
// read (missing, a folder, not PNG or JPEG, damaged, past the picture limits),
// smaller than MIN_PICTURE_SIDE or too plain to track, or no printed width.
// `vuruz check` and the player's load ask it, so that they refuse what the
// tracker would.
std::string TargetFault(const TrackerTarget& target);
// A compiled target database (target_database_file.h) to load the targets'
// features from instead of taking them from the pictures.
struct CompiledTargets {
    std::filesystem::path file;  // none when empty
    // A file that is missing or does not match the targets (another picture,
    // printed width, version or feature settings; damaged): when false the
    // tracker is refused (TrackerError: the file and the reason), when true
    // the features are taken from the pictures and the file written anew.
    bool rebuild = false;
};

class ImageTracker {
  public:
    // Reads and checks every target's picture (TrackerError: the target, the
    // file and the reason, as TargetFault gives it) and builds the index.
    // `camera` is resolved against the frames' size on the first frame.
    ImageTracker(const std::vector<TrackerTarget>& targets, CameraIntrinsics camera,
                 const CompiledTargets& compiled = {});
    ~ImageTracker();

    // One camera frame at `time` seconds, its luma plane as the camera feed
    // holds it (luma_input: read in place, copied once): every target's
    // observation, in the order the targets were given. A frame smaller than
    // MIN_PICTURE_SIDE shows nothing (a camera is checked for that when it
    // opens).
    const std::vector<TargetObservation>& Process(const LumaView& frame, double time,
                                                  bool deviceTrackerRunning);
    // The same for a picture that is no camera frame (a photo, a test's
    // drawing): its grey.
    const std::vector<TargetObservation>& Process(const Image& rgba, double time,
                                                  bool deviceTrackerRunning);

    // The printed height of target `i` in metres (its width times the picture's aspect).
    float PhysicalHeight(size_t i) const;
    // Milliseconds the last Process took, and whether it ran the detector.
    double lastMs() const { return _lastMs; }
    bool lastDetected() const { return _lastDetected; }
    // What became of the compiled database: read, or why it was (re)written.
    const std::string& databaseNote() const { return _databaseNote; }
    // A target limited for this many frames in a row is lost.
    static constexpr int LIMITED_FRAMES = 15;
    // Below these the estimate is not trustworthy: the status is limited.
    static constexpr int TRUSTED_INLIERS = 20;
    static constexpr float TRUSTED_ERROR = 2.0f;  // pixels
    // A picture is found only once the part of its outline in the frame
    // spans this share of the frame's shorter side (across or down); once
    // found it is followed however small it gets. Phone SDKs ask the same (a
    // picture filling about a quarter of the view): a far picture's few
    // pixels give a pose that swims, and a find that would be lost again a
    // few steps later.
    static constexpr float MIN_FIND_SPAN = 0.28f;
    // A picture partly out of view is found once this share of its outline's
    // area (and its centre) lies in the frame: less of it carries too few
    // features for the corners out of view, and the following that keeps a
    // picture while its centre is in view would lose it again at once.
    static constexpr float MIN_FIND_IN_VIEW = 0.5f;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    double _lastMs = 0;
    bool _lastDetected = false;
    std::string _databaseNote;
};

}  // namespace engine::ar
