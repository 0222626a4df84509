#pragma once
// The World's clock. Offline runs simulate the real-time clock from the fixed
// frame step, so that a run is repeatable.
#include <cstdint>

namespace engine {

struct TimeState {
    double deltaTime = 0;  // scaled, of the current frame
    double unscaledDeltaTime = 0;
    double time = 0;                  // scaled seconds since start
    double realtimeSinceStartup = 0;  // unaffected by timeScale
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;  // frames begun; 0 before the first Step
    int targetFrameRate = -1;
};

}  // namespace engine
