/*
 * Connects tracking sources to image targets and tells registered callbacks about AR start and
 * pause. Once per frame OnEvents lets the sources deliver, drops targets that have gone, withdraws
 * extended tracking if the device tracker is not running, and then lets the targets follow their
 * poses. Callbacks and targets may change the session's lists while they run, so those loops work
 * on copies.
 */
#include "platform/ar/ar_session.h"

#include <algorithm>

#include "platform/core/world.h"

namespace engine::ar {

ArSession& ArSession::Install(World& world, ArSessionOptions options) {
    // A repeated call keeps the session with its sources, targets and callbacks, and applies only
    // the tracker options.
    if (ArSession* existing = Find(world)) {
        existing->SetDeviceTrackerAvailable(options.deviceTrackerAvailable);
        if (options.deviceTrackerActive)
            existing->_tracker.Start();
        else
            existing->_tracker.Stop();
        return *existing;
    }
    return world.context().emplace<ArSession>(world, options);
}

ArSession& ArSession::Of(World& world) {
    return world.context().require<ArSession>();
}

ArSession* ArSession::Find(const World& world) {
    return world.context().find<ArSession>();
}

ArSession::ArSession(World& world, ArSessionOptions options)
    : _world(world),
      _tracker(options.deviceTrackerActive),
      _trackerAvailable(options.deviceTrackerAvailable),
      _system(world.systems().Add(FramePhase::Events, ORDER, [this](World&) { OnEvents(); })) {}

TrackingSource* ArSession::AddSource(std::unique_ptr<TrackingSource> source) {
    _sources.push_back(std::move(source));
    // The session owns the source. The returned pointer stays valid when the vector grows, because
    // only the unique_ptr moves.
    return _sources.back().get();
}

void ArSession::AddTarget(ImageTarget* target) {
    Ref<ImageTarget> ref(target);
    // Adding a target twice has no effect, so one report updates it once.
    if (std::find(_targets.begin(), _targets.end(), ref) == _targets.end()) _targets.push_back(ref);
}

void ArSession::RemoveTarget(ImageTarget* target) {
    std::erase(_targets, Ref<ImageTarget>(target));
}

std::vector<ImageTarget*> ArSession::FindTargets(std::string_view name) const {
    std::vector<ImageTarget*> out;
    for (const auto& r : _targets)
        if (ImageTarget* t = r.get(); t && t->targetName == name) out.push_back(t);
    return out;
}

void ArSession::ReportTarget(std::string_view name, TrackingStatus status,
                             const std::optional<Pose>& pose) {
    // Extended tracking depends on the device tracker, so without it the report is lowered to no
    // pose before any target sees it.
    if (status == TrackingStatus::ExtendedTracked && !deviceTrackerRunning())
        status = TrackingStatus::NoPose;
    // Several targets may share a name, and each gets the report.
    for (ImageTarget* t : FindTargets(name)) t->UpdateTracking(status, pose);
}

PositionalDeviceTracker* ArSession::GetPositionalDeviceTracker() {
    return _trackerAvailable ? &_tracker : nullptr;
}

void ArSession::SetDeviceTrackerAvailable(bool available) {
    _trackerAvailable = available;
}

void ArSession::RegisterARStartedCallback(Object* owner, std::function<void()> callback) {
    if (!callback) return;
    Callback<std::function<void()>> c{owner ? owner->id() : ObjectId{}, owner != nullptr,
                                      std::move(callback)};
    _startedCallbacks.push_back(c);
    // A late registration is called at once if AR has already started. The call uses the local
    // copy, so it is unaffected if the callback registers more and the vector reallocates.
    if (_started) _world.Guard(owner, "AR started", [&] { c.fn(); });
}

void ArSession::RegisterOnPauseCallback(Object* owner, std::function<void(bool)> callback) {
    if (!callback) return;
    _pauseCallbacks.push_back(
        {owner ? owner->id() : ObjectId{}, owner != nullptr, std::move(callback)});
}

void ArSession::RaiseARStarted() {
    // Set before the callbacks run: one registered from inside a callback is not in the copy
    // looped over below, and is called by its own registration instead.
    _started = true;
    _camera.Reopen();
    // Comes before the callbacks, so they find the background plane in place.
    EnsureBackgroundPlane();
    std::erase_if(_startedCallbacks, [](const auto& c) { return Gone(c); });
    const auto callbacks = _startedCallbacks;
    // Tested again although the list was just pruned, because an earlier callback may have removed
    // this one's owner.
    for (const auto& c : callbacks)
        if (!Gone(c)) _world.Guard(_world.Resolve(c.ownerId), "AR started", [&] { c.fn(); });
}

void ArSession::RaisePause(bool paused) {
    _paused = paused;
    // The camera is reopened on resume only, before the callbacks hear of it.
    if (!paused) _camera.Reopen();
    std::erase_if(_pauseCallbacks, [](const auto& c) { return Gone(c); });
    const auto callbacks = _pauseCallbacks;
    for (const auto& c : callbacks)
        if (!Gone(c)) _world.Guard(_world.Resolve(c.ownerId), "pause", [&] { c.fn(paused); });
}

Node* ArSession::EnsureBackgroundPlane() {
    if (Node* n = _backgroundPlane.get()) return n;
    Node* plane = _world.FindNode(BACKGROUND_PLANE_NAME);
    if (!plane) {
        plane = _world.CreateNode(BACKGROUND_PLANE_NAME);
        _world.DontDestroyOnLoad(plane);
    }
    // Stored before the hook runs, so a nested call from the hook returns this plane instead of
    // running the hook again. The hook runs again only if the stored plane has gone and another is
    // found or made.
    _backgroundPlane = plane;
    if (onBackgroundPlaneReady) {
        Node& n = *plane;
        _world.Guard(plane, "background plane", [&] { onBackgroundPlaneReady(n); });
    }
    return plane;
}

void ArSession::OnEvents() {
    for (auto& source : _sources) {
        TrackingSource* s = source.get();
        _world.Guard(nullptr, "tracking source", [&] { s->Deliver(*this, _world); });
    }
    std::erase_if(_targets, [](const Ref<ImageTarget>& r) { return !r; });
    const std::vector<Ref<ImageTarget>> targets = _targets;
    // ReportTarget filters new reports only; a target already in extended tracking when the
    // tracker stops is dropped here.
    if (!deviceTrackerRunning()) {
        for (const auto& r : targets)
            if (ImageTarget* t = r.get(); t && t->status() == TrackingStatus::ExtendedTracked)
                t->UpdateTracking(TrackingStatus::NoPose, std::nullopt);
    }
    // Last, so that poses follow the statuses settled in this frame. Each reference is resolved
    // again, as an earlier target's step may have destroyed a later one.
    for (const auto& r : targets)
        if (ImageTarget* t = r.get()) _world.Guard(t, "pose", [&] { t->FollowPose(); });
}

}  // namespace engine::ar
