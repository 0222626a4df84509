#include "platform/ar/opencv/opencv_tracking_source.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/errors.h"

namespace engine::ar {

namespace {
// A thread's niceness: 0 is the program's own, 19 the least urgent.
constexpr int BACKGROUND_NICENESS = 10;
}  // namespace

OpenCvTrackingSource::OpenCvTrackingSource(std::unique_ptr<ImageTracker> tracker,
                                           FrameSource frames, bool threaded)
    : _tracker(std::move(tracker)), _frames(std::move(frames)), _threaded(threaded) {
    _worker = std::thread([this] { Work(); });
}

OpenCvTrackingSource::~OpenCvTrackingSource() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _worker.join();
}

void OpenCvTrackingSource::Work() {
    // Threaded, the tracker takes what the renderer leaves: the rasterizer's
    // threads split each pass evenly and the pass waits for the slowest, so a
    // tracker competing with them at the same priority slows every pass. (On
    // two cores, paired against a serial run: 0.93 of its wall time so, 1.06
    // at the same priority.)
    if (_threaded) setpriority(PRIO_PROCESS, id_t(gettid()), BACKGROUND_NICENESS);
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [&] { return _stopping || _job; });
        if (_stopping) return;
        const Pending p = *_job;
        lock.unlock();
        const std::vector<TargetObservation>* observations = nullptr;
        std::exception_ptr failure;
        try {
            if (!p.frame.empty())
                observations = &_tracker->Process(p.frame, p.seconds, p.deviceTrackerRunning);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        _observations = observations;
        _failure = failure;
        _job.reset();
        _changed.notify_all();
    }
}

void OpenCvTrackingSource::Start(const Pending& p) {
    {
        std::lock_guard lock(_mutex);
        _job = p;
    }
    _changed.notify_all();
}

void OpenCvTrackingSource::Join() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return !_job; });
    if (std::exception_ptr failure = std::exchange(_failure, nullptr))
        std::rethrow_exception(failure);
}

void OpenCvTrackingSource::Begin(double seconds, bool deviceTrackerRunning) {
    // One frame ahead at most: a tracking begun and never delivered is
    // dropped, with what it threw.
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return !_job; });
        _failure = nullptr;
    }
    _pending = Pending{seconds, deviceTrackerRunning, _frames(seconds)};
    if (_threaded) Start(*_pending);
}

void OpenCvTrackingSource::Settle() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [&] { return !_job; });
    _failure = nullptr;
    _observations = nullptr;
    _pending.reset();
}

void OpenCvTrackingSource::Deliver(ArSession& session, World& world) {
    const double now = world.time().realtimeSinceStartup;
    const std::optional<Pending> begun = std::exchange(_pending, std::nullopt);
    if (!begun || !_threaded)
        Start(begun ? *begun : Pending{now, session.deviceTrackerRunning(), _frames(now)});
    Join();
    if (begun && std::abs(begun->seconds - now) > 1e-9)
        throw EngineError("image tracking was begun for " + std::to_string(begun->seconds) +
                          " s and delivered at " + std::to_string(now) + " s");
    if (!_observations) return;
    for (const TargetObservation& o : *_observations) {
        if (!o.changed && !HasPose(o.status)) continue;
        session.ReportTarget(o.name, o.status, HasPose(o.status) ? o.pose : std::nullopt);
    }
}

}  // namespace engine::ar
