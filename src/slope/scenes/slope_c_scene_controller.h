#pragma once
// Group C: scenes whose content the code does not drive. They only stand at
// their display (the base placement) and never end by themselves.
#include "slope/scenes/a_slope_scene_controller.h"

class SlopeCSceneController : public ASlopeSceneController {
    VZ_BEHAVIOUR(SlopeCSceneController)
  public:
    void Awake() override;
    void Play(int displayId_) override { ASlopeSceneController::Play(displayId_); }
    void Stop() override { ASlopeSceneController::Stop(); }
};

class SlopeC_1_1SceneController : public SlopeCSceneController {
    VZ_BEHAVIOUR(SlopeC_1_1SceneController)
};
