#pragma once
// An image target: the behaviour on the node of one printed picture. It holds
// the picture's tracking status, tells registered handlers of every change,
// raises the authored found and lost events, and while the picture has a pose
// its node follows it (world position and rotation, each frame).
//
// Statuses reach it from the AR session (ArSession::ReportTarget) in the Events
// phase; see "Tracking status model" in docs/architecture.md.
#include <optional>
#include <string>
#include <vector>

#include "platform/ar/trackable_event_handler.h"
#include "platform/ar/tracking_status.h"
#include "platform/core/authored_check.h"
#include "platform/core/engine.h"

namespace engine::ar {

class ImageTarget : public Behaviour, public AuthoredCheck {
    VZ_BEHAVIOUR(ImageTarget)
  public:
    // The picture's name in the tracking database and in session files.
    std::string targetName;
    // The printed picture's file, relative to the content root, and its printed
    // width in metres (the height follows from the file's aspect): what an image
    // tracker needs to find the picture and measure its distance.
    std::string picture;
    float physicalWidth = 0;
    // No pose or limited to detected, tracked or extended tracked.
    AuthoredEvent onTargetFound;
    // Detected, tracked or extended tracked to no pose or limited.
    AuthoredEvent onTargetLost;

    TrackingStatus status() const { return _status; }
    bool hasPose() const { return HasPose(_status); }
    // The last pose a source gave; followed only while hasPose().
    const Pose& pose() const { return _pose; }

    // A handler registered while the target has a status other than no pose is
    // told that status at once (from no pose), so that it never misses a
    // change that came before it registered. A handler that is an engine object
    // is dropped once that object is destroyed.
    void RegisterTrackableEventHandler(ITrackableEventHandler* handler);
    void UnregisterTrackableEventHandler(ITrackableEventHandler* handler);

    // For the session: the source's new status, with a pose when it gave one
    // (without one, the last pose stays). Handlers run first, then found or
    // lost, each under the engine's guard. Same status: only the pose changes.
    void UpdateTracking(TrackingStatus status, const std::optional<Pose>& pose);
    // Puts the node on the pose (the session calls it every frame).
    void FollowPose();

    void OnEnable() override;
    void OnDisable() override;
    void Describe(FieldVisitor& v) override;
    // With a TargetPictureCheck in the World (a run that tracks, or `check`),
    // a target that names a picture or a printed width is one a tracker will
    // look for: its faults are the tracker's, at the picture's field or, for
    // the width, at physicalWidth. A target naming neither is only replayed.
    std::vector<AuthoredFieldProblem> CheckAuthored() const override;

  private:
    struct Registration {
        ITrackableEventHandler* handler;
        ObjectId ownerId;  // when the handler is an engine object
    };
    bool IsGone(const Registration& r) const;
    std::vector<Registration> _handlers;
    TrackingStatus _status = TrackingStatus::NoPose;
    Pose _pose;
};

}  // namespace engine::ar
