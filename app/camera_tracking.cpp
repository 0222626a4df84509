/*
 * Passes a camera frame's luma plane to the image tracker, either through a source added to a
 * session, which fetches pictures by callback, or directly, with the caller alternating
 * NextCameraFrame and TrackCameraFrame on one frame.
 */
#include "camera_tracking.h"

namespace vuruz {

using namespace engine;

ar::OpenCvTrackingSource& AddCameraTracking(ar::ArSession& session, const CameraFrame& frame,
                                            std::unique_ptr<ar::ImageTracker> tracker,
                                            std::function<void(double)> advance, bool threaded) {
    // The callback captures `frame` by reference, so the frame must outlive the source.
    auto source = std::make_unique<ar::OpenCvTrackingSource>(
        std::move(tracker),
        [&frame, advance = std::move(advance)](double seconds) {
            // Without an `advance` function, the frame is read as it stands.
            if (advance) advance(seconds);
            return frame.luma();
        },
        threaded);
    // The downcast relies on AddSource returning the source just passed in.
    return static_cast<ar::OpenCvTrackingSource&>(*session.AddSource(std::move(source)));
}

bool NextCameraFrame(VideoDecoder& video, CameraFrame& frame) {
    int64_t number = 0;
    if (!video.NextPlanes(&frame.planesToFill(), number)) return false;
    frame.PlanesFilled(number, double(number) / video.info().frameRate);
    return true;
}

const std::vector<ar::TargetObservation>& TrackCameraFrame(ar::ImageTracker& tracker,
                                                           const CameraFrame& frame,
                                                           bool deviceTrackerRunning) {
    return tracker.Process(frame.luma(), frame.seconds(), deviceTrackerRunning);
}

}  // namespace vuruz
