/*
 * Runs the camera picture for the current real time through the image tracker and passes the
 * results to the session by target name.
 */
#include "platform/ar/opencv/opencv_tracking_source.h"

namespace engine::ar {

OpenCvTrackingSource::OpenCvTrackingSource(std::unique_ptr<ImageTracker> tracker,
                                           FrameSource frames)
    : _tracker(std::move(tracker)), _frames(std::move(frames)) {}

void OpenCvTrackingSource::Deliver(ArSession& session, World& world) {
    const double now = world.time().realtimeSinceStartup;
    const Image* frame = _frames(now);
    if (!frame || frame->empty()) return;
    for (const TargetObservation& o :
         _tracker->Process(*frame, now, session.deviceTrackerRunning())) {
        // A target without a pose is reported only on the frame its status changes, so its loss
        // still gets through once.
        if (!o.changed && !HasPose(o.status)) continue;
        session.ReportTarget(o.name, o.status, HasPose(o.status) ? o.pose : std::nullopt);
    }
}

}  // namespace engine::ar
