#pragma once
// The One-Euro filter (Casiez, Roussel and Vogel, 2012): a low-pass filter whose
// cut-off rises with the signal's speed, so that a still pose does not jitter
// and a moving one does not lag. `minCutoff` (Hz) sets the smoothing at rest,
// `beta` how fast the cut-off grows with speed (per unit of the signal's
// speed), `derivativeCutoff` (Hz) the smoothing of the speed estimate.
namespace engine::ar {

class OneEuroFilter {
  public:
    OneEuroFilter(double minCutoff = 1.0, double beta = 0.0, double derivativeCutoff = 1.0)
        : _minCutoff(minCutoff), _beta(beta), _derivativeCutoff(derivativeCutoff) {}
    // The filtered value of `x` sampled `dt` seconds after the previous sample
    // (the first sample, and any with dt <= 0, passes unchanged). The speed is
    // taken between raw samples; a `correction` (the estimate moved, not the
    // signal) leaves it as it was, so the step is taken in at the speed of
    // the moment instead of passing through as a burst of motion.
    double Filter(double x, double dt, bool correction = false);
    void Reset() { _primed = false; }

  private:
    static double Alpha(double cutoff, double dt);
    double _minCutoff, _beta, _derivativeCutoff;
    bool _primed = false;
    double _x = 0, _dx = 0, _raw = 0;
};

}  // namespace engine::ar
