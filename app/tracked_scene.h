#pragma once
// A scene loaded for its image targets alone, as `vuruz track` and `vuruz
// evaluate` watch a video with the tracker: on a recording device, with its
// AR session, never stepped.
#include <filesystem>
#include <vector>

#include "content_location.h"
#include "offline_world.h"
#include "platform/ar/opencv/image_tracker.h"
#include "platform/render/recording/recording_device.h"
#include "scene_targets.h"

namespace vuruz {

class TrackedScene {
  public:
    // Throws engine::content::ContentError when the scene cannot be loaded,
    // or a target it names cannot be tracked. `database`: the compiled
    // target database the tracker will load, if any (SceneTargetCheck).
    explicit TrackedScene(const ContentLocation& where, const std::filesystem::path& database = {});

    engine::World& world() { return _offline.world; }
    // The scene's image targets, as the tracker wants them.
    std::vector<engine::ar::TrackerTarget> Targets();

  private:
    std::filesystem::path _root;
    engine::render::RecordingDevice _device;
    OfflineWorld _offline{_device};
    // The targets are checked as the scene loads, as `check` checks them.
    SceneTargetCheck _targetCheck;
};

}  // namespace vuruz
