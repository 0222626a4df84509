#pragma once
// Fixes the app's frame rate at 30 and keeps the device camera in continuous
// auto-focus, once AR has started and after every resume from a pause.
#include "platform/core/engine.h"

class TovenikARCameraSetup : public engine::Behaviour {
    VZ_BEHAVIOUR(TovenikARCameraSetup)
  public:
    // The last camera set-up that has passed its before-the-first-frame step.
    static inline engine::PerWorld<engine::Ref<TovenikARCameraSetup>> instance;

    void Start() override;
    void OnARStarted();
    void OnPaused(bool paused);
};
