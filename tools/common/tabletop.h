#pragma once
// The place of the motion containers' walk, built as engine nodes for the GL
// renderer: a room's floor and back wall, a table, and the four printed
// pictures lying flat on the table top in a row, each on a thin dark card.
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace containertools {

struct TablePicture {
    std::string targetName;
    std::filesystem::path file;      // the printed picture
    glm::vec3 position{0.0f};        // its centre, on the table top
    glm::quat rotation{1, 0, 0, 0};  // faces up: its -z is the world's +y
};

inline constexpr float TABLE_HEIGHT = 0.75f;
// The pictures' centres along x, left to right, on the table's middle line.
inline constexpr float PICTURE_SPACING = 0.36f;

// The pictures of `names` (in that order) in a row centred on x = 0, files
// `<folder>/<name>.png`.
std::vector<TablePicture> LayPictures(const std::vector<std::string>& names,
                                      const std::filesystem::path& folder);

// Throws std::runtime_error naming a picture file that cannot be read.
void BuildTabletop(engine::World& world, const std::vector<TablePicture>& pictures,
                   float pictureWidth);

}  // namespace containertools
