#pragma once
// The device camera as the AR session drives it; only its focus mode is ours to
// set. The camera opens (AR start, resume after a pause) in Normal focus.
#include <set>

namespace engine::ar {

enum class FocusMode { Normal, TriggerAuto, ContinuousAuto, Infinity, Macro };

class CameraDevice {
  public:
    CameraDevice();
    // False, and the mode unchanged, when the device does not offer `mode`.
    bool SetFocusMode(FocusMode mode);
    FocusMode focusMode() const { return _mode; }
    // What the device offers; all modes unless the program says otherwise.
    std::set<FocusMode> supportedModes;
    // The camera (re)opened: back to the device's default focus.
    void Reopen() { _mode = FocusMode::Normal; }

  private:
    FocusMode _mode = FocusMode::Normal;
};

}  // namespace engine::ar
