/*
 * Smooths an outline with eight filters that remember past frames, so its corners must keep their
 * order from call to call.
 */
#include "platform/ar/opencv/corner_smoother.h"

namespace engine::ar {

CornerSmoother::CornerSmoother(double minCutoff, double beta, double derivativeCutoff) {
    for (OneEuroFilter& f : _filters) f = OneEuroFilter(minCutoff, beta, derivativeCutoff);
}

void CornerSmoother::Reset() {
    for (OneEuroFilter& f : _filters) f.Reset();
}

Corners CornerSmoother::Filter(const Corners& corners, double dt, bool correction) {
    Corners out;
    // Corner i owns filters 2i (x) and 2i + 1 (y): corner 3 uses 6 and 7, the last.
    for (size_t i = 0; i < 4; ++i)
        out[i] = {float(_filters[2 * i].Filter(corners[i].x, dt, correction)),
                  float(_filters[2 * i + 1].Filter(corners[i].y, dt, correction))};
    return out;
}

}  // namespace engine::ar
