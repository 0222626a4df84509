/*
 * Static entry points for ray casts. The CameraRay overload unpacks its ray and calls the other,
 * which finds the current World's scene and passes the query on, so both give the same results.
 */
#include "platform/physics/physics.h"

#include "platform/core/world.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/camera.h"

namespace engine {

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance, uint32_t layerMask) {
    return PhysicsScene::Of(World::Require()).Raycast(origin, direction, maxDistance, layerMask);
}

std::optional<RaycastHit> Physics::Raycast(const CameraRay& ray, float maxDistance,
                                           uint32_t layerMask) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
}

}  // namespace engine
