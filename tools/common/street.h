#pragma once
// The place of the facade walk, built as engine nodes for the GL renderer: a
// building's plastered front (the wall lies in the plane z = 0, facing -z, the
// ground at y = 0) with a few windows and a door of its own, the printed facade
// picture on it on a dark board, the pavement, the road and the building
// across the road, which the camera looks at when it turns away.
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class World;
}

namespace facadetools {

// The printed picture's centre and rotation (it faces -z of its rotation).
struct PicturePlace {
    glm::vec3 position{0.0f, 1.55f, -0.012f};
    glm::quat rotation{1, 0, 0, 0};
};

// Throws std::runtime_error naming the picture file when it cannot be read.
void BuildStreet(engine::World& world, const std::filesystem::path& picture,
                 const PicturePlace& place, glm::vec2 pictureSize);

}  // namespace facadetools
