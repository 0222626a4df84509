#pragma once
// The switch of the positional device tracker, on which extended tracking of
// image targets rests. Callers reach the last one created through `instance`:
//
//     ExtendTrackingManager::instance.get()->off();
//
// (MissingReferenceError when the scene holds none.)
#include "platform/ar/positional_device_tracker.h"
#include "platform/core/engine.h"

class ExtendTrackingManager : public engine::Behaviour {
    VZ_BEHAVIOUR(ExtendTrackingManager)
  public:
    static inline engine::PerWorld<engine::Ref<ExtendTrackingManager>> instance;

    void Awake() override;
    // Fetch the tracker afresh and start it / stop it; nothing when the device
    // has none.
    void on();
    void off();

  private:
    engine::ar::PositionalDeviceTracker* _pdt = nullptr;
};
