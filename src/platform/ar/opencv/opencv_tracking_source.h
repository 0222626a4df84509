#pragma once
// A tracking source that sees: every frame it takes the camera picture of the
// World's clock from `frames`, runs the image tracker on it and reports every
// target's status to the AR session (changes, and the pose every frame while a
// target has one). The device tracker's state comes from the session.
#include <functional>
#include <memory>

#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"

namespace engine::ar {

class OpenCvTrackingSource : public TrackingSource {
  public:
    // The camera picture at `seconds` of the run; nullptr when there is none.
    using FrameSource = std::function<const Image*(double seconds)>;

    OpenCvTrackingSource(std::unique_ptr<ImageTracker> tracker, FrameSource frames);
    void Deliver(ArSession& session, World& world) override;

    const ImageTracker& tracker() const { return *_tracker; }

  private:
    std::unique_ptr<ImageTracker> _tracker;
    FrameSource _frames;
};

}  // namespace engine::ar
