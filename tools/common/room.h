#pragma once
// The place of the walk, built as engine nodes for the GL renderer: the
// sloping walkway, a wall behind the pictures and one on the far side, and
// each printed picture on a dark board on a post, at its display's pose.
#include <filesystem>

#include "common/slope_scene_facts.h"
#include "common/walk_path.h"

namespace engine {
class World;
}

namespace slopetools {

// Picture files are `<pictures>/<targetName>.png`. Throws std::runtime_error
// naming a picture file that cannot be read.
void BuildRoom(engine::World& world, const SlopeSceneFacts& facts, const WalkPath& path,
               const std::filesystem::path& pictures, float pictureWidth);

}  // namespace slopetools
