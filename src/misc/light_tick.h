#pragma once
// Every frame, gives the light on this node a random intensity in [1.4, 1.8]
// from the World's shared generator: a flicker at the frame rate.
#include "platform/core/engine.h"

class LightTick : public engine::Behaviour {
    VZ_BEHAVIOUR(LightTick)
  public:
    static constexpr float MIN_INTENSITY = 1.4f;
    static constexpr float MAX_INTENSITY = 1.8f;

    void Update() override;
};
