/*
 * Holds the focus mode last accepted, offering all five modes from construction and refusing any
 * that is missing from the supported set.
 */
#include "platform/ar/camera_device.h"

namespace engine::ar {

CameraDevice::CameraDevice()
    : supportedModes{FocusMode::Normal, FocusMode::TriggerAuto, FocusMode::ContinuousAuto,
                     FocusMode::Infinity, FocusMode::Macro} {}

bool CameraDevice::SetFocusMode(FocusMode mode) {
    if (!supportedModes.contains(mode)) return false;
    _mode = mode;
    return true;
}

}  // namespace engine::ar
