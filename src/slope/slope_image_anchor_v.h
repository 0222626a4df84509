#pragma once
// The behaviour on a slope picture's image-target node: turns the target's
// tracking events into a three-valued status with a time limit on extended
// tracking, and carries the picture's display number and the scene templates
// it brings up. The slope controller reads it every frame.
#include <cstdint>

#include "platform/ar/image_target.h"
#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/routine/routine.h"
#include "slope/scenes/a_slope_scene_controller.h"

class SlopeImageAnchorV : public engine::Behaviour, public engine::ar::ITrackableEventHandler {
    VZ_BEHAVIOUR(SlopeImageAnchorV)
  public:
    enum class TRACKINGSTATUS : int32_t {
        TRACKINGSTATUS_LOST = -1,
        TRACKINGSTATUS_TRACKED = 0,
        TRACKINGSTATUS_EXTENDTRACKED = 1,
    };

    // The camera whose distance GetDistanceFromCam measures.
    engine::Ref<engine::Camera> cam;
    // The display at which this picture stands, counted from 1 (editor range 1 to 10).
    int displayReferenceAt = 0;
    // Scene templates this picture brings up; the slope controller uses element 0.
    engine::CheckedList<engine::Ref<ASlopeSceneController>> linkedScenes;
    // Seconds that extended tracking counts as present.
    float TimeoutDuration = 30;

    TRACKINGSTATUS trackingStatus() const { return _trackingStatus; }
    void SetTrackingStatus(TRACKINGSTATUS value);

    // Freshness score: 20 while tracked, plus 20 falling to 0 over
    // TimeoutDuration seconds since the last tracked or extended-tracked event.
    float GetTrackingPoint();

    void OnTrackableStateChanged(engine::ar::TrackingStatus previous,
                                 engine::ar::TrackingStatus current) override;

    void Start() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    float GetDistanceFromCam();
    engine::Routine trackedCountdown();
    void StopCountdown();
    // The real-time clock, unaffected by the time scale. Read at full precision:
    // in single precision the countdown would fall a frame late at some moments.
    static double Now();

    engine::Ref<engine::ar::ImageTarget> mTrackableBehaviour;
    // Real-time clock of the last change to tracked or extended tracked.
    double lastTrackedTime = 0;
    TRACKINGSTATUS _trackingStatus = TRACKINGSTATUS::TRACKINGSTATUS_LOST;
    engine::RoutineHandle _trackedCountdown;
};

VZ_ENUM_NAMES(SlopeImageAnchorV::TRACKINGSTATUS, {"TRACKINGSTATUS_LOST", -1},
              {"TRACKINGSTATUS_TRACKED", 0}, {"TRACKINGSTATUS_EXTENDTRACKED", 1});
