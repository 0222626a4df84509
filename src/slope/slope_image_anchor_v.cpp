#include "slope/slope_image_anchor_v.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/routine/routine_runner.h"

using engine::ar::TrackingStatus;
using TS = SlopeImageAnchorV::TRACKINGSTATUS;

namespace {
// Elapsed real time counts as having reached a duration within this margin, as
// the engine's waits do: the clock is a sum of frame steps.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

double SlopeImageAnchorV::Now() {
    return engine::World::Require().time().realtimeSinceStartup;
}

void SlopeImageAnchorV::Start() {
    mTrackableBehaviour = GetComponent<engine::ar::ImageTarget>();
    if (engine::ar::ImageTarget* target = mTrackableBehaviour.get())
        target->RegisterTrackableEventHandler(this);
    lastTrackedTime = Now() + TimeoutDuration;
}

void SlopeImageAnchorV::OnTrackableStateChanged(TrackingStatus, TrackingStatus current) {
    switch (current) {
        case TrackingStatus::Detected:
        case TrackingStatus::Tracked:
            SetTrackingStatus(TS::TRACKINGSTATUS_TRACKED);
            break;
        case TrackingStatus::ExtendedTracked:
            SetTrackingStatus(TS::TRACKINGSTATUS_EXTENDTRACKED);
            break;
        default:
            // Straight to lost: lastTrackedTime keeps the last tracked moment.
            _trackingStatus = TS::TRACKINGSTATUS_LOST;
            StopCountdown();
            break;
    }
}

void SlopeImageAnchorV::SetTrackingStatus(TRACKINGSTATUS value) {
    _trackingStatus = value;
    if (value == TS::TRACKINGSTATUS_EXTENDTRACKED) {
        lastTrackedTime = Now();
        StopCountdown();
        // The handle is stored before the start: the first step runs at once and
        // may end the countdown (and clear the handle) already.
        engine::Routine countdown = trackedCountdown();
        _trackedCountdown = countdown.handle();
        StartCoroutine(this, std::move(countdown));
    } else if (value == TS::TRACKINGSTATUS_TRACKED) {
        lastTrackedTime = Now();
        StopCountdown();
    } else {
        StopCountdown();
    }
}

void SlopeImageAnchorV::StopCountdown() {
    if (_trackedCountdown) StopCoroutine(this, _trackedCountdown);
    _trackedCountdown = {};
}

engine::Routine SlopeImageAnchorV::trackedCountdown() {
    while (Now() - lastTrackedTime < static_cast<double>(TimeoutDuration) - TIME_EPSILON)
        co_await engine::NextFrame{};
    _trackingStatus = TS::TRACKINGSTATUS_LOST;
    StopCountdown();
}

float SlopeImageAnchorV::GetTrackingPoint() {
    const double statusPoints = _trackingStatus == TS::TRACKINGSTATUS_TRACKED ? 20.0 : 0.0;
    const double recency =
        20.0 * (1.0 - (Now() - lastTrackedTime) / static_cast<double>(TimeoutDuration));
    return static_cast<float>(statusPoints + std::max(0.0, recency));
}

float SlopeImageAnchorV::GetDistanceFromCam() {
    return glm::distance(node()->position(), cam->node()->position());
}

void SlopeImageAnchorV::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("cam", cam);
    v.Field("displayReferenceAt", displayReferenceAt);
    v.Field("linkedScenes", linkedScenes);
    v.Field("TimeoutDuration", TimeoutDuration);
    v.Field("_trackingStatus", _trackingStatus);
}
