#pragma once
// How every command that tracks hands the camera to the image tracker, the
// one way: the World's camera frame (engine::CameraFrame), whose luma plane
// the tracker reads in place, a video frame's as its decoder gave it.
// `play --track` and `live` add a tracking source on it to their run; `track`
// and `evaluate` decode their video into it frame by frame and track each.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/ar/opencv/opencv_tracking_source.h"
#include "platform/media/video_decoder.h"
#include "platform/render/camera_frame.h"

namespace vuruz {

// A tracking source on `frame`, added to `session`: `advance` first brings
// the frame to a time of the run (the next frame's, when the tracking is
// begun a frame ahead). Threaded, it tracks on its own thread while the
// frame renders (OpenCvTrackingSource).
engine::ar::OpenCvTrackingSource& AddCameraTracking(
    engine::ar::ArSession& session, const engine::CameraFrame& frame,
    std::unique_ptr<engine::ar::ImageTracker> tracker, std::function<void(double)> advance,
    bool threaded);

// The video's next frame into `frame`, as planes, at its time in the video;
// false after the last one. Throws MediaError when the data breaks.
bool NextCameraFrame(engine::VideoDecoder& video, engine::CameraFrame& frame);

// `frame` tracked at once, at its own time: every target's observation.
const std::vector<engine::ar::TargetObservation>& TrackCameraFrame(
    engine::ar::ImageTracker& tracker, const engine::CameraFrame& frame, bool deviceTrackerRunning);

}  // namespace vuruz
