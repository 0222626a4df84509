#pragma once
// A tracking source that sees: every frame it takes the luma plane of the
// camera frame at the World's clock from `frames`, runs the image tracker on it and reports every
// target's status to the AR session (changes, and the pose every frame while a
// target has one). The device tracker's state comes from the session.
//
// A program that knows the next frame's time can hand the tracking one frame
// ahead (Begin, while this frame is drawn): the next frame's picture and the
// device tracker's state are taken then, and a threaded source tracks them
// while this frame renders, at a lower priority than the renderer's threads;
// the next Deliver waits for it and reports it.
// The tracker always runs on the source's own thread, serial or not (a serial
// source waits for it at once): the video library keeps random state per
// thread, so the work sees the same state either way, and serial and
// threaded sources given the same Begin calls report the same, frame for
// frame. (The tracker's search index takes the random state of the thread
// that makes the tracker: a program makes it once, so its runs repeat.)
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/ar/ar_session.h"
#include "platform/ar/opencv/image_tracker.h"

namespace engine::ar {

class OpenCvTrackingSource : public TrackingSource {
  public:
    // The camera frame's luma plane at `seconds` of the run; empty when there
    // is none. Called on the caller's thread; the plane must stay as it is
    // until the next call or Settle (the tracker reads it in place on its
    // thread).
    using FrameSource = std::function<LumaView(double seconds)>;

    OpenCvTrackingSource(std::unique_ptr<ImageTracker> tracker, FrameSource frames,
                         bool threaded = false);
    // Waits for a tracking still running.
    ~OpenCvTrackingSource() override;
    OpenCvTrackingSource(const OpenCvTrackingSource&) = delete;
    OpenCvTrackingSource& operator=(const OpenCvTrackingSource&) = delete;

    // The next frame's tracking: the picture at `seconds` (the World's time
    // at that frame's Deliver) and the device tracker's state now. Threaded,
    // it starts at once on the source's thread.
    void Begin(double seconds, bool deviceTrackerRunning);
    // Reports the tracking begun for this frame's time; without one, tracks
    // this frame's picture with the device tracker's state now. An
    // EngineError when a begun tracking is for another time.
    void Deliver(ArSession& session, World& world) override;
    // Waits for a tracking begun and not yet delivered and drops it, with what
    // it found or threw: the plane it read may go after. The plane's owner
    // calls this before it lets the plane go (a World destroys its camera
    // frame before the session that holds this source).
    void Settle();

    const ImageTracker& tracker() const { return *_tracker; }

  private:
    struct Pending {
        double seconds = 0;
        bool deviceTrackerRunning = false;
        LumaView frame;
    };
    // Hands `p` to the thread.
    void Start(const Pending& p);
    // Waits until the thread has tracked what it was handed; rethrows what
    // the tracker threw.
    void Join();
    void Work();

    std::unique_ptr<ImageTracker> _tracker;
    FrameSource _frames;
    bool _threaded;
    std::optional<Pending> _pending;  // begun, not yet delivered

    std::mutex _mutex;
    std::condition_variable _changed;
    std::optional<Pending> _job;  // handed to the thread, not yet tracked
    bool _stopping = false;
    std::exception_ptr _failure;
    const std::vector<TargetObservation>* _observations = nullptr;
    std::thread _worker;
};

}  // namespace engine::ar
