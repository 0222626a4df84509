/*
 * Turns the statuses and poses a session reports into handler calls, found and lost events, and
 * movement of the node. Enabling adds the target to the world's session and disabling removes it;
 * in between, UpdateTracking stores what was reported and notifies, while FollowPose copies the
 * stored pose to the node. Handlers are held as raw pointers, paired with an object id where there
 * is one, so a destroyed object is noticed without touching its pointer.
 */
#include "platform/ar/image_target.h"

#include <algorithm>

#include "platform/ar/ar_session.h"
#include "platform/ar/target_picture_check.h"
#include "platform/core/world.h"

namespace engine::ar {

bool ImageTarget::IsGone(const Registration& r) const {
    // A handler that is no engine object has an empty id and never counts as gone: it must
    // unregister before it dies.
    return !r.ownerId.IsEmpty() && !ResolveObject(r.ownerId);
}

void ImageTarget::RegisterTrackableEventHandler(ITrackableEventHandler* handler) {
    if (!handler) return;
    Registration r{handler, {}};
    if (auto* o = dynamic_cast<Object*>(handler)) r.ownerId = o->id();
    // Duplicates are kept: registered twice, a handler is called twice per change, and one
    // unregister removes both.
    _handlers.push_back(r);
    if (_status != TrackingStatus::NoPose) {
        const TrackingStatus current = _status;
        world()->Guard(dynamic_cast<Object*>(handler), "tracking event",
                       [&] { handler->OnTrackableStateChanged(TrackingStatus::NoPose, current); });
    }
}

void ImageTarget::UnregisterTrackableEventHandler(ITrackableEventHandler* handler) {
    std::erase_if(_handlers, [&](const Registration& r) { return r.handler == handler; });
}

void ImageTarget::UpdateTracking(TrackingStatus status, const std::optional<Pose>& pose) {
    // Stored ahead of the early return and the callbacks, so an unchanged status still moves the
    // pose and handlers read the new one.
    if (pose) _pose = *pose;
    if (status == _status) return;
    const TrackingStatus previous = _status;
    _status = status;
    std::erase_if(_handlers, [&](const Registration& r) { return IsGone(r); });
    // Handlers may register or unregister others: call those of this moment.
    const std::vector<Registration> handlers = _handlers;
    for (const Registration& r : handlers) {
        // An earlier handler in this loop may have destroyed this one; the cast below would then
        // read a dead object.
        if (IsGone(r)) continue;
        world()->Guard(dynamic_cast<Object*>(r.handler), "tracking event",
                       [&] { r.handler->OnTrackableStateChanged(previous, status); });
    }
    // Tracked to extended tracked raises neither event; limited to tracked raises found.
    if (!HasPose(previous) && HasPose(status)) {
        onTargetFound.Invoke();
    } else if (HasPose(previous) && !HasPose(status)) {
        onTargetLost.Invoke();
    }
}

void ImageTarget::FollowPose() {
    if (!hasPose()) return;
    node()->SetPosition(_pose.position);
    node()->SetRotation(_pose.rotation);
}

void ImageTarget::OnEnable() {
    ArSession::Of(*world()).AddTarget(this);
}

void ImageTarget::OnDisable() {
    if (ArSession* s = ArSession::Find(*world())) s->RemoveTarget(this);
}

void ImageTarget::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("targetName", targetName);
    v.Field("picture", picture);
    v.Field("physicalWidth", physicalWidth);
    v.Field("onTargetFound", onTargetFound);
    v.Field("onTargetLost", onTargetLost);
}

std::vector<AuthoredFieldProblem> ImageTarget::CheckAuthored() const {
    const TargetPictureCheck* check =
        world() ? world()->context().find<TargetPictureCheck>() : nullptr;
    if (!check || (picture.empty() && physicalWidth == 0)) return {};
    std::string fault = check->Fault(targetName, picture, physicalWidth);
    if (fault.empty()) return {};
    // The tracker asks for the width first.
    return {{physicalWidth > 0 ? "picture" : "physicalWidth", std::move(fault)}};
}

}  // namespace engine::ar
