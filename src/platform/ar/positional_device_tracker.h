#pragma once
// The device-pose tracker: while it runs, a target that leaves the camera's view
// keeps a pose from the device's own motion (extended tracking). The session
// owns it; ArSession::GetPositionalDeviceTracker hands it out while the device
// has one.
namespace engine::ar {

class PositionalDeviceTracker {
  public:
    explicit PositionalDeviceTracker(bool active = true) : _active(active) {}
    // True when the tracker runs afterwards.
    bool Start() {
        _active = true;
        return true;
    }
    void Stop() { _active = false; }
    bool IsActive() const { return _active; }

  private:
    bool _active;
};

}  // namespace engine::ar
