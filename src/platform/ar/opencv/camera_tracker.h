#pragma once
// Following the camera itself from its frames (monocular visual odometry),
// so that a picture that has left the view keeps a pose.
//
// The first picture found fixes the camera's pose and the scale (its printed
// width): its frame is the map's. Corners of the whole view (on the picture
// and off it: the wall around it) are put on the picture's plane from the
// camera's pose, followed from frame to frame with pyramidal optical flow, and
// the camera's pose is solved each frame from where they went
// (cv::solvePnPRansac, then refined on the inliers). New points are added on
// keyframes, when too few are left or the camera has moved on; each keyframe
// joins the windowed refinement (window_refinement.h) of the last WINDOW,
// with the corners of the pictures it saw as known points. Once the map's
// points give a frame's pose, a trusted picture in view sets the camera's
// pose only when the two disagree by more than a few pixels at its corners
// (the map is wrong); else its corners go to the refinement. A picture found
// while the map stands is placed in the map's frame, and carried with the
// camera's motion once it is out of view.
//
// Points off the picture's plane (a floor, a table, a walkway's walls): a
// corner the plane cannot hold (its ray misses it) or a point the solve
// leaves out is followed on as a candidate, and triangulated from its first
// sight and the current one once the two rays part by a few degrees and it
// lands within the solve's tolerance in both; then it is a map point like the
// others (the refinement moves only the plane's).
//
// Each keyframe keeps ORB descriptors of its points. When the camera is lost
// (too few points agree on its pose: a whip pan, a featureless view) the map
// stays: every frame's ORB features are matched against the keyframes' and
// the camera solved from them (relocalised) once enough agree, or the map is
// started over from the next picture found. A picture of the map in view
// keeps the camera from being lost.
#include <map>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/ar/camera_intrinsics.h"
#include "platform/ar/opencv/window_refinement.h"
#include "platform/ar/tracking_status.h"

namespace engine::ar {

class CameraTracker {
  public:
    enum class Quality { Lost, Weak, Good };
    // A picture whose pose is trusted in this frame: the camera's pose from it.
    struct Anchor {
        size_t target = 0;
        Pose pose;  // the picture in the camera's frame (the engine's: y up)
        // The picture's printed size: its corners join the windowed
        // refinement as known points (none while 0).
        float widthMetres = 0, heightMetres = 0;
    };

    // One frame (grey, 8 bits) seen with `camera` (resolved intrinsics).
    void Track(const cv::Mat& gray, const CameraIntrinsics& camera,
               const std::vector<Anchor>& anchors);
    // Forgets the map: nothing is carried until a picture is found again.
    void Reset();

    // How well this frame's camera pose is known: Lost without a map (or when
    // too few points agree), Weak while few points agree, else Good.
    Quality quality() const { return _quality; }
    // Target `target`'s pose in this frame's camera, carried by the camera's
    // motion since it was last seen; none while lost or for a target not in
    // the map.
    std::optional<Pose> Carry(size_t target) const;
    // The same before this frame's anchors set the camera: where the camera's
    // motion alone puts it (what a picture found again is compared against).
    std::optional<Pose> CarryByMotion(size_t target) const;

    // Whether the map holds target `target` (it is carried whenever the
    // camera's place is known).
    bool Holds(size_t target) const { return _mapped && _pictures.count(target) > 0; }
    // Lost, and the map's keyframes have since put the camera where it
    // cannot be (too few of them agree, a patch of the view, further than a
    // walker goes): that pose was refused, and the camera is still lost.
    bool doubtful() const { return _lost && _doubtful; }
    size_t points() const { return _world.size(); }
    int inliers() const { return _inliers; }

    // Points followed; below REFILL_POINTS a keyframe adds new ones (at most
    // every few frames), as it does once the camera has moved on.
    static constexpr int MAX_POINTS = 300, REFILL_POINTS = 180;
    // Inliers of the pose solve for a good and for a weak pose.
    static constexpr int GOOD_INLIERS = 40, WEAK_INLIERS = 12;
    // Keyframes kept to relocalise against, and the matches that agree on a
    // pose for a relocalisation to count.
    static constexpr size_t KEYFRAMES = 8;
    static constexpr int KEYFRAME_FEATURES = 500;
    static constexpr int RELOCALISED_INLIERS = 25;
    // Features of a lost frame matched against the keyframes'.
    static constexpr int RELOCALISING_FEATURES = 600;
    // A relocalised camera within this of its last known place, plus this
    // for every frame it has been lost (1.5 m/s at 30 frames a second).
    static constexpr double REACH_METRES = 0.3, REACH_METRES_PER_FRAME = 0.05;
    // Keyframes the windowed refinement moves together.
    static constexpr size_t WINDOW = 6;
    // A refinement moves the camera at once (the map follows from there),
    // and the pictures carried over frames: each frame keeps this share of
    // the correction still to take in (a picture coming back into view far
    // aside moves by 9 px at a refinement that brings it 0.1 degrees nearer).
    static constexpr double SETTLING_KEPT = 0.5;

  private:
    struct Rigid {
        cv::Matx33d r = cv::Matx33d::eye();
        cv::Vec3d t{0, 0, 0};
    };
    struct Keyframe {
        std::vector<cv::Point3f> world;  // a point per descriptor row
        cv::Mat descriptors;             // ORB
    };
    // A corner followed that is not (or no longer) in the map: off the
    // picture's plane, or where the plane put it wrong. Once the camera has
    // moved enough since its first sight, it is triangulated from the two.
    struct Candidate {
        int id = 0;
        cv::Point2f pixel, firstPixel;
        Rigid firstCamera;
    };
    bool FollowPoints(const cv::Mat& gray, const cv::Matx33d& k);
    void BuildPyramid(const cv::Mat& gray);
    // This frame's pyramid becomes the one the next frame follows from.
    void KeepPyramid(const cv::Mat& gray);
    void Triangulate(const cv::Matx33d& k);
    void Lose();
    void Settle();
    // The camera solved from matched points (RANSAC, then refined on the
    // inliers, which become the points followed); false below `minInliers`.
    // `ids` name the points (empty: new points, given new names).
    bool Solve(const std::vector<cv::Point3f>& world, const std::vector<cv::Point2f>& pixels,
               const std::vector<int>& ids, const cv::Matx33d& k, bool fromLast, int minInliers);
    bool Relocalise(const cv::Mat& gray, const cv::Matx33d& k);
    // Whether the pose just solved from a lost frame's matches (each naming
    // its keyframe, world point and pixel) can be the camera's, lost at `last`.
    template <typename Match>
    bool Plausible(const Rigid& last, const std::vector<Match>& matches, cv::Size frame,
                   const cv::Matx33d& k) const;
    // Whether the camera's pose is one a walk could reach from `last` (its
    // last known pose) in the frames it has been lost.
    bool WithinReach(const Rigid& last) const;
    // The pending keyframe's ORB features join the keyframes.
    void KeepKeyframe(const cv::Matx33d& k);
    // Where a pixel's ray from `camera` meets the map's plane; none at a
    // grazing angle or too far to place well.
    std::optional<cv::Point3f> OnPlane(cv::Point2f pixel, const cv::Matx33d& k,
                                       const Rigid& camera) const;
    void Fix(const std::vector<Anchor>& anchors, const cv::Matx33d& k);
    // How far apart (pixels, the farthest corner) the camera's pose `fixed`
    // from a picture and the map's put that picture's corners.
    double Disagreement(const Rigid& fixed, const Anchor& anchor, const cv::Matx33d& k) const;
    // Points the camera's pose does not put near where they are seen become
    // candidates again.
    void Demote(const cv::Matx33d& k);
    // The keyframe just kept joins the window, which is refined.
    void Refine(const cv::Matx33d& k);
    void Refill(const cv::Mat& gray, const cv::Matx33d& k);
    std::optional<Pose> CarryFrom(const Rigid& camera, size_t target) const;

    bool _mapped = false;
    bool _lost = false;                // the map stands, the camera's place in it is unknown
    std::vector<Keyframe> _keyframes;  // the last KEYFRAMES, oldest first
    Rigid _camera, _byMotion;          // world (the first picture's frame) to camera
    // The camera pictures are carried from, relative to _camera: what is
    // left of the refinements' corrections to take in.
    Rigid _settling;
    bool _movedByMotion = false;        // _byMotion holds this frame's solve
    std::map<size_t, Rigid> _pictures;  // each picture's frame to the world's
    std::vector<cv::Point3f> _world;    // map points, in the world's frame
    std::vector<cv::Point2f> _pixels;   // where they are in the last frame
    std::vector<int> _ids;              // their names, in the window's keyframes
    std::vector<uint8_t> _onPlane;      // put on the plane (else triangulated)
    std::vector<Candidate> _candidates;
    int _nextId = 0;
    // The window: its keyframes' poses and sights, and the places of the
    // points they saw (on the plane z = 0 of the world, and off it).
    std::vector<RefinedKeyframe> _window;
    std::map<int, cv::Point2d> _windowPoints;
    std::map<int, cv::Point3d> _windowFree;
    // This frame's anchors' corners: where they are in the world and the frame.
    std::vector<cv::Point3f> _knownWorld;
    std::vector<cv::Point2f> _knownPixels;
    // The last keyframe's ORB features, left to the next frame (a fixed
    // one, so that runs stay alike): of its frame, placed from its pose.
    struct PendingKeyframe {
        cv::Mat gray;
        Rigid camera;
        int due = 0;  // frames to wait; 0: nothing pending
    };
    PendingKeyframe _pending;
    cv::Vec3d _keyframeCentre{0, 0, 0};  // the camera's centre at the last keyframe
    int _sinceKeyframe = 1 << 20;        // frames
    int _lostFrames = 0;                 // since the camera was lost
    int _lastAdded = 1 << 20;            // points the last keyframe added
    // The optical flow's pyramids (with their derivatives) of the last frame
    // and of this one, built once each.
    std::vector<cv::Mat> _previousPyramid, _pyramid;
    bool _pyramidBuilt = false;
    cv::Size _previousSize;
    cv::Size _view;  // this frame's
    Quality _quality = Quality::Lost;
    int _inliers = 0;
    bool _doubtful = false;  // a relocalisation refused since the camera was lost
};

}  // namespace engine::ar
