#pragma once
// Where a ray met a collider.
#include <glm/glm.hpp>

#include "platform/core/fwd.h"
#include "platform/physics/fwd.h"

namespace engine {

struct RaycastHit {
    Node* node = nullptr;  // the collider's node
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};   // world space
    glm::vec3 normal{0.0f};  // unit, world space, facing the ray's origin
    float distance = 0;      // from the ray's origin to `point`
};

}  // namespace engine
