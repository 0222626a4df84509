#pragma once
// One-Euro smoothing of a target's pose: each coordinate of the position and
// each component of the rotation's quaternion (kept on the hemisphere of the
// previous one, renormalised) is filtered on its own.
#include <array>

#include "platform/ar/opencv/one_euro_filter.h"
#include "platform/ar/tracking_status.h"

namespace engine::ar {

class PoseSmoother {
  public:
    // Defaults suit poses in metres at 30 frames per second: steady at rest
    // (1 Hz), little lag once the picture moves at a few centimetres a second.
    explicit PoseSmoother(double minCutoff = 1.0, double positionBeta = 40.0,
                          double rotationBeta = 6.0);
    Pose Filter(const Pose& pose, double dt);
    // The next pose passes unchanged (a fresh find).
    void Reset();

  private:
    std::array<OneEuroFilter, 3> _position;
    std::array<OneEuroFilter, 4> _rotation;
    glm::quat _last{1, 0, 0, 0};
    bool _primed = false;
};

}  // namespace engine::ar
