#pragma once
// What a collider is, in its node's space, without any physics library's types:
// the physics scene builds its shapes from this and rebuilds them when it changes.
#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/object.h"
#include "platform/render/fwd.h"

namespace engine {

enum class ColliderKind { Box, Sphere, Mesh };

struct ColliderGeometry {
    ColliderKind kind = ColliderKind::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // box: edge lengths
    float radius = 0.5f;   // sphere
    // Mesh: the triangles, and the revision of them that this geometry saw.
    const Mesh* mesh = nullptr;
    ObjectId meshId;
    uint64_t meshRevision = 0;
    friend bool operator==(const ColliderGeometry&, const ColliderGeometry&) = default;
};

}  // namespace engine
