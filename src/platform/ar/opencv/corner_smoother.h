#pragma once
// One-Euro smoothing of a followed picture's outline: each coordinate of its
// four corners, in frame pixels, is filtered on its own; the pose is then
// taken from the smoothed corners.
//
// Smoothing in pixels, not in the pose's metres and quaternion, gives the
// filter's speed term one meaning whatever the picture's size, distance or
// turn: a One-Euro filter moving at v px/s lags by v / (2 pi (minCutoff +
// beta v)), under 1 / (2 pi beta) pixels however fast the picture moves. A
// filter on the pose could not bound that: a turn of the phone moves the
// corners by tens of pixels a frame for a small change of the quaternion.
#include <array>

#include "platform/ar/opencv/one_euro_filter.h"
#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

class CornerSmoother {
  public:
    // Defaults suit 30 frames per second: a still picture's few tenths of a
    // pixel of noise are held at about 1 Hz, and once it moves the lag stays
    // well under a pixel.
    explicit CornerSmoother(double minCutoff = MIN_CUTOFF, double beta = BETA,
                            double derivativeCutoff = DERIVATIVE_CUTOFF);
    // The smoothed corners of `corners`, seen `dt` seconds after the last;
    // a `correction` when the outline was fitted afresh (re-anchored on a
    // detection), not moved.
    Corners Filter(const Corners& corners, double dt, bool correction = false);
    // The next corners pass unchanged (a fresh find).
    void Reset();

    static constexpr double MIN_CUTOFF = 1.0;         // Hz
    static constexpr double BETA = 0.5;               // Hz per px/s
    static constexpr double DERIVATIVE_CUTOFF = 3.0;  // Hz

  private:
    std::array<OneEuroFilter, 8> _filters;
};

}  // namespace engine::ar
