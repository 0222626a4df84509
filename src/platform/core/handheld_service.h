#pragma once
// The hand-held device's vibrations, for Handheld (facades.h). Offline there
// is nothing to shake: each vibration is recorded with the frame it came in.
// A World without this service ignores vibrations.
#include <cstdint>
#include <vector>

namespace engine {

class HandheldService {
  public:
    void Vibrate(uint64_t frame) { _frames.push_back(frame); }
    int vibrationCount() const { return static_cast<int>(_frames.size()); }
    // The frame of each vibration, in order.
    const std::vector<uint64_t>& vibrationFrames() const { return _frames; }

  private:
    std::vector<uint64_t> _frames;
};

}  // namespace engine
