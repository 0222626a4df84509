#pragma once
// The AR session of a World: the image targets, the tracking sources that feed
// them, the positional device tracker, the device camera, the AR-started and
// pause callbacks, and the background plane that shows the camera picture.
//
// The program that makes the World installs it (Install; the World owns it);
// by default the device tracker is present and running, every focus mode is
// offered and there is no source. Asking for the session of a World that has
// none (Of) is an EngineError: an image target enabled there logs it.
//
// Every frame, in the Events phase, the session's system (order ORDER, after
// the frame hooks of that phase) (1) lets each source deliver,
// (2) turns extended-tracked targets to no pose while the device tracker is
// absent or stopped, and (3) puts every target with a pose on its pose.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ar/camera_device.h"
#include "platform/ar/image_target.h"
#include "platform/ar/positional_device_tracker.h"
#include "platform/ar/tracking_source.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"

namespace engine::ar {

struct ArSessionOptions {
    bool deviceTrackerAvailable = true;
    bool deviceTrackerActive = true;
};

class ArSession {
  public:
    static constexpr int ORDER = 100;
    // Makes the World's session with these options; when it has one already,
    // applies the options to that one.
    static ArSession& Install(World& world, ArSessionOptions options = {});
    // The World's session; an EngineError when none is installed.
    static ArSession& Of(World& world);
    static ArSession& Current() { return Of(World::Require()); }
    // The World's session, or nullptr; never makes one.
    static ArSession* Find(const World& world);

    ArSession(World& world, ArSessionOptions options);
    ArSession(const ArSession&) = delete;
    ArSession& operator=(const ArSession&) = delete;

    // ----- sources
    TrackingSource* AddSource(std::unique_ptr<TrackingSource> source);

    // ----- targets (image targets add themselves while enabled)
    void AddTarget(ImageTarget* target);
    void RemoveTarget(ImageTarget* target);
    // The enabled targets with this name, in the order they were enabled.
    std::vector<ImageTarget*> FindTargets(std::string_view name) const;
    // For sources: the new status of every enabled target named `name`.
    // Extended tracked becomes no pose while the device tracker does not run.
    void ReportTarget(std::string_view name, TrackingStatus status,
                      const std::optional<Pose>& pose);

    // ----- positional device tracker; nullptr while the device has none
    PositionalDeviceTracker* GetPositionalDeviceTracker();
    void SetDeviceTrackerAvailable(bool available);
    bool deviceTrackerRunning() const { return _trackerAvailable && _tracker.IsActive(); }

    // ----- camera
    CameraDevice& camera() { return _camera; }
    bool SetFocusMode(FocusMode mode) { return _camera.SetFocusMode(mode); }
    FocusMode focusMode() const { return _camera.focusMode(); }

    // ----- AR started and pause callbacks. A callback is dropped once its owner
    // (an engine object, or nullptr for none) is destroyed. A started callback
    // registered after AR has started is called at once.
    void RegisterARStartedCallback(Object* owner, std::function<void()> callback);
    void RegisterOnPauseCallback(Object* owner, std::function<void(bool paused)> callback);
    // For sources: the camera runs (it opens in normal focus), the background
    // plane exists, then the started callbacks run.
    void RaiseARStarted();
    // For sources: paused, or resumed (the camera reopens in normal focus);
    // then the pause callbacks run with the flag.
    void RaisePause(bool paused);
    bool isStarted() const { return _started; }
    bool isPaused() const { return _paused; }

    // ----- background plane: the node "BackgroundPlane" (the authored one when
    // the scene has it, else made on a node that survives scene loads). The
    // program hooks up the renderer and the camera picture's material through
    // `onBackgroundPlaneReady`.
    Node* EnsureBackgroundPlane();
    Node* backgroundPlane() const { return _backgroundPlane.get(); }
    std::function<void(Node&)> onBackgroundPlaneReady;

    static constexpr const char* BACKGROUND_PLANE_NAME = "BackgroundPlane";

  private:
    template <class F>
    struct Callback {
        ObjectId ownerId;
        bool hasOwner;
        F fn;
    };
    template <class F>
    static bool Gone(const Callback<F>& c) {
        return c.hasOwner && !ResolveObject(c.ownerId);
    }
    void OnEvents();

    World& _world;
    std::vector<std::unique_ptr<TrackingSource>> _sources;
    std::vector<Ref<ImageTarget>> _targets;
    PositionalDeviceTracker _tracker;
    bool _trackerAvailable;
    CameraDevice _camera;
    std::vector<Callback<std::function<void()>>> _startedCallbacks;
    std::vector<Callback<std::function<void(bool)>>> _pauseCallbacks;
    bool _started = false;
    bool _paused = false;
    Ref<Node> _backgroundPlane;
    Registration _system;
};

}  // namespace engine::ar
