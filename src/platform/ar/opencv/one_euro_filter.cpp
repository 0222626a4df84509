/*
 * Low-passes a signal sample by sample, with a smoothed speed estimate setting each step's
 * cut-off.
 */
#include "platform/ar/opencv/one_euro_filter.h"

#include <cmath>
#include <numbers>

namespace engine::ar {

double OneEuroFilter::Alpha(double cutoff, double dt) {
    const double tau = 1.0 / (2.0 * std::numbers::pi * cutoff);
    // At 1 Hz and dt 1/60 s, about 0.095.
    return 1.0 / (1.0 + tau / dt);
}

double OneEuroFilter::Filter(double x, double dt, bool correction) {
    if (!_primed || dt <= 0) {
        // A later dt <= 0 keeps the speed.
        if (!_primed) _dx = 0;
        _primed = true;
        _x = _raw = x;
        return x;
    }
    if (!correction) _dx += Alpha(_derivativeCutoff, dt) * ((x - _raw) / dt - _dx);
    // Stored for corrections too, so the next speed excludes their jump.
    _raw = x;
    const double cutoff = _minCutoff + _beta * std::abs(_dx);
    _x += Alpha(cutoff, dt) * (x - _x);
    return _x;
}

}  // namespace engine::ar
