#pragma once
// The colliders of one World and the collision world that answers its ray
// casts. Made on first use (a collider enabled, a ray cast) and owned by the
// World's frame hooks, so it lives exactly as long as its World.
//
// Before every ray cast the scene brings each collider's copy in line with its
// node: the world placement, the shape's settings and the mesh's triangles.
// A ray cast therefore sees every move made earlier in the same frame, and
// casts between moves cost no more than a comparison per collider.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

#include "platform/core/fwd.h"
#include "platform/physics/fwd.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

namespace physics {
class BulletScene;
}

class PhysicsScene {
  public:
    // Makes the World's scene (installed by services/standard_services.h);
    // returns the one there is when called again.
    static PhysicsScene& Install(World& world);
    // The World's scene; an EngineError when none is installed.
    static PhysicsScene& Of(World& world);
    // The World's scene, or nullptr; never makes one.
    static PhysicsScene* Find(const World& world);

    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    void Add(Collider* collider);
    void Remove(Collider* collider);
    // The colliders taking part (for tools and tests).
    int colliderCount() const;

    // See Physics::Raycast. A collider whose shape cannot be made (a mesh
    // collider without a mesh) is left out and reported once per problem as the
    // engine's error.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, uint32_t layerMask);

  private:
    World& _world;
    std::unique_ptr<physics::BulletScene> _bullet;
};

}  // namespace engine
