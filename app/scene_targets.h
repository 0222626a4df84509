#pragma once
// The image targets a loaded scene declares, as the image tracker wants them:
// name, picture file (resolved against the content root) and printed width.
#include <filesystem>
#include <vector>

#include "platform/ar/opencv/image_tracker.h"
#include "platform/core/world.h"

namespace vuruz {

// One entry per target name, from the first enabled image target of that name
// (the World needs its AR session and the scene loaded).
std::vector<engine::ar::TrackerTarget> SceneTrackerTargets(engine::World& world,
                                                           const std::filesystem::path& root);

}  // namespace vuruz
