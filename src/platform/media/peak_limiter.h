#pragma once
// A peak limiter for the mixed stream: sounds that meet (a glitch burst over a
// motion sound) can add up past full scale, and a sample past it would clip in
// the AAC track. Every stereo sample frame leaves at most CEILING (-1 dBFS, a
// little room for the encoder's own overshoot). The gain drops along a 1 ms
// ramp ahead of a peak in the same block (at once for a peak at a block's
// start, whose ramp would lie in the block already handed on) and comes back
// towards 1 with an 80 ms time constant, snapping to 1 within 0.01 dB of it
// (half a second after a peak 4 dB over); where no peak passes the ceiling it
// is 1, so quiet passages come out unchanged to the bit once a loud moment
// has passed.
// Both channels take the same gain, so the stereo picture stays. The gain
// carries from block to block, and a run's blocks are the same every time, so
// the same run gives the same samples.
#include <vector>

namespace engine {

class PeakLimiter {
  public:
    static constexpr float CEILING = 0.891251f;  // -1 dBFS
    static constexpr int ATTACK_FRAMES = 48;     // 1 ms at 48 kHz
    static constexpr double RELEASE_SECONDS = 0.08;

    explicit PeakLimiter(int sampleRate = 48000);
    // Limits interleaved stereo samples in place.
    void Process(std::vector<float>& stereo);
    // The gain of the last sample frame (1 when nothing was limited lately).
    float gain() const { return _gain; }

  private:
    float _release;  // share of the way back to 1 in one sample frame
    float _gain = 1;
    std::vector<float> _ramp;  // the block's gain limits, kept for reuse
};

}  // namespace engine
