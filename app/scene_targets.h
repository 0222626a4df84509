#pragma once
// The image targets a loaded scene declares, as the image tracker wants them:
// name, picture file (resolved against the content root) and printed width.
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/core/world.h"

namespace vuruz {

// One entry per target name, from the first enabled image target of that name
// (the World needs its AR session and the scene loaded).
std::vector<engine::ar::TrackerTarget> SceneTrackerTargets(engine::World& world,
                                                           const std::filesystem::path& root);

// The camera the tracker sees through: `given` (a session's or the command
// line's), else the vertical field of view of the loaded scene's main camera.
engine::ar::CameraIntrinsics TrackerCamera(
    const std::optional<engine::ar::CameraIntrinsics>& given);

}  // namespace vuruz
