#include "platform/ar/opencv/extended_tracking.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

namespace {

// `a` after `b`: the rigid motion of applying b, then a.
Pose Then(const Pose& a, const Pose& b) {
    Pose p;
    p.rotation = glm::normalize(a.rotation * b.rotation);
    p.position = a.rotation * b.position + a.position;
    return p;
}

Pose Inverse(const Pose& a) {
    Pose p;
    p.rotation = glm::inverse(a.rotation);
    p.position = -(p.rotation * a.position);
    return p;
}

// A share `s` of a rigid motion, from none (0) to all of it (1).
Pose Share(const Pose& a, float s) {
    Pose p;
    p.rotation = glm::slerp(glm::quat(1, 0, 0, 0), a.rotation, s);
    p.position = a.position * s;
    return p;
}

double Farthest(const Corners& a, const Corners& b) {
    double worst = 0;
    for (size_t k = 0; k < 4; ++k) worst = std::max(worst, cv::norm(a[k] - b[k]));
    return worst;
}

}  // namespace

void ExtendedTracking::Apply(const cv::Mat& gray, const CameraIntrinsics& camera,
                             bool deviceTrackerRunning, const TargetDatabase& database,
                             std::vector<TargetObservation>& observations) {
    _targets.resize(observations.size());
    std::vector<CameraTracker::Anchor> anchors;
    if (deviceTrackerRunning) {
        for (size_t i = 0; i < observations.size(); ++i) {
            const TargetObservation& o = observations[i];
            // A picture settling after it was found again does not set the
            // camera: its first follows may be off, the camera's motion is not.
            if (o.pose && _targets[i].settling == 0 &&
                (o.status == TrackingStatus::Tracked || o.status == TrackingStatus::Detected))
                anchors.push_back({i, *o.pose, database[i].widthMetres, database[i].heightMetres});
        }
        _tracker.Track(gray, camera, anchors);
    } else {
        _tracker.Reset();
    }
    for (size_t i = 0; i < observations.size(); ++i) {
        TargetObservation& o = observations[i];
        Target& t = _targets[i];
        const TargetPicture& picture = database[i];
        const bool seen =
            o.status == TrackingStatus::Tracked || o.status == TrackingStatus::Detected;
        // Out of view: the image tracker reports it extended tracked (on its
        // last pose), or no pose once it was limited here and dropped.
        if (o.status == TrackingStatus::ExtendedTracked ||
            (o.status == TrackingStatus::NoPose && t.carried && deviceTrackerRunning)) {
            const std::optional<Pose> carried = _tracker.Carry(i);
            const bool weak = _tracker.quality() != CameraTracker::Quality::Good;
            t.weakFrames = carried && weak ? t.weakFrames + 1 : 0;
            if (!carried) {
                // The camera is lost: an extended tracked picture keeps the
                // pose it was last carried to, as a device tracker that has
                // lost its way holds its last pose; one already limited
                // has none to keep.
                if (o.status != TrackingStatus::ExtendedTracked) o.pose.reset();
            } else if (t.weakFrames >= WEAK_FRAMES) {
                o.status = TrackingStatus::Limited;
                o.pose.reset();
            } else {
                o.status = TrackingStatus::ExtendedTracked;
                o.pose = carried;
            }
            // While the map holds it, a picture without a pose (the camera
            // lost) gets one again once the camera is relocalised.
            t.carried =
                o.pose.has_value() || o.status == TrackingStatus::Limited || _tracker.Holds(i);
            t.steps = 0;
        } else if (seen && o.pose && t.carried) {
            // Found again: tracked at once (as from extended tracked, though
            // the image tracker may have dropped it while it was limited),
            // starting from where the motion put it.
            t.carried = false;
            t.weakFrames = 0;
            t.settling = SETTLING_FRAMES;
            o.status = TrackingStatus::Tracked;
            // Taken in from where the content was last shown: a picture
            // limited (or dropped while the camera was lost) showed none, so
            // it starts where it is seen.
            const std::optional<Pose> moved = t.emitted == TrackingStatus::ExtendedTracked
                                                  ? _tracker.CarryByMotion(i)
                                                  : std::nullopt;
            if (moved) {
                const double distance = Farthest(
                    CornersOfPose(*moved, picture.widthMetres, picture.heightMetres, camera),
                    CornersOfPose(*o.pose, picture.widthMetres, picture.heightMetres, camera));
                t.steps =
                    std::clamp(int(std::ceil(distance / CATCH_UP_PIXELS)), 0, CATCH_UP_FRAMES);
                t.step = 0;
                t.correction = Then(*moved, Inverse(*o.pose));
            }
        } else if (seen && o.pose && t.settling > 0) {
            // The first follows after a find: where one jumps away from the
            // camera's motion, the motion's pose is shown instead.
            --t.settling;
            const std::optional<Pose> moved = _tracker.CarryByMotion(i);
            const double apart =
                moved
                    ? Farthest(
                          CornersOfPose(*moved, picture.widthMetres, picture.heightMetres, camera),
                          CornersOfPose(*o.pose, picture.widthMetres, picture.heightMetres, camera))
                    : 0;
            if (moved && _tracker.quality() == CameraTracker::Quality::Good &&
                apart > SETTLING_PIXELS && apart <= SETTLING_MOST_PIXELS) {
                o.pose = moved;
                t.steps = 0;
            }
        } else if (!seen) {
            t.carried = false;
            t.weakFrames = 0;
            t.steps = 0;
            t.settling = 0;
        }
        if (seen && o.pose && t.steps > 0) {
            ++t.step;
            const float left = 1.0f - float(t.step) / float(t.steps);
            o.pose = Then(Share(t.correction, left), *o.pose);
            if (t.step >= t.steps) t.steps = 0;
        }
        if (o.pose && HasPose(o.status)) {
            const Corners c =
                CornersOfPose(*o.pose, picture.widthMetres, picture.heightMetres, camera);
            for (size_t k = 0; k < 4; ++k) o.corners[k] = {c[k].x, c[k].y};
        }
        o.changed = o.status != t.emitted;
        t.emitted = o.status;
    }
}

}  // namespace engine::ar
