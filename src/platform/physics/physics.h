#pragma once
// Ray casts against the colliders of the World on this thread, in the style of
// the behaviours' code:
//
//     if (auto hit = Physics::Raycast(ray.origin, ray.direction)) ... hit->node ...
//
// A layer mask has bit n set for layer n. Layer 2 ("Ignore Raycast") holds the
// nodes that the default mask leaves out.
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <optional>

#include "platform/physics/raycast_hit.h"
#include "platform/render/fwd.h"

namespace engine {

struct Physics {
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr uint32_t DefaultRaycastLayers = AllLayers & ~(1u << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The closest hit along the ray within `maxDistance` (infinity: unlimited)
    // on a collider whose node's layer is in `layerMask`; none for a zero
    // direction, a negative or NaN distance, or nothing hit.
    static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                             float maxDistance = Infinity,
                                             uint32_t layerMask = DefaultRaycastLayers);
    static std::optional<RaycastHit> Raycast(const CameraRay& ray, float maxDistance = Infinity,
                                             uint32_t layerMask = DefaultRaycastLayers);
};

}  // namespace engine
