#pragma once
// Whether a mesh drawn without depth test and without blending replaces every
// pixel of the view, so that clearing the colour first is wasted work. Only a
// quad is judged (four vertices, two triangles on either side of a diagonal,
// the camera picture's shape): wholly in front of the camera, convex on the
// screen, holding the view's four corners. Anything else is taken not to
// cover, and the picture is cleared as before.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine::render {

// `clipFromObject`: projection * view * the mesh's object-to-world matrix.
bool QuadCoversView(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                    const glm::mat4& clipFromObject);

}  // namespace engine::render
