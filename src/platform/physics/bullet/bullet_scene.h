#pragma once
// The physics scene's back end: one collision object per collider in a Bullet
// collision world (no dynamics), answered by Bullet's ray test.
#include <btBulletCollisionCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/ref.h"
#include "platform/physics/collider_geometry.h"
#include "platform/physics/raycast_hit.h"

namespace engine::physics {

class BulletScene {
  public:
    BulletScene();
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    void Add(Collider* collider);
    void Remove(Collider* collider);
    int colliderCount() const { return static_cast<int>(_entries.size()); }
    std::optional<RaycastHit> Raycast(World& world, const glm::vec3& origin,
                                      const glm::vec3& direction, float maxDistance,
                                      uint32_t layerMask);

  private:
    struct Entry {
        Ref<Collider> collider;
        Collider* raw = nullptr;  // identifies the entry in Remove, even once destroyed
        ColliderGeometry geometry;
        glm::vec3 position{0.0f}, scale{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        std::unique_ptr<btTriangleMesh> triangles;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
        bool inWorld = false;
        bool reported = false;  // the current problem has been logged
    };
    // Brings every entry in line with its collider and node; false when no
    // collider takes part.
    bool Sync(World& world);
    void SyncEntry(World& world, Entry& e);
    void BuildShape(Entry& e, const glm::vec3& scale);
    void Place(Entry& e);
    void TakeOut(Entry& e);

    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher{&_config};
    btDbvtBroadphase _broadphase;
    btCollisionWorld _world{&_dispatcher, &_broadphase, &_config};
    std::vector<std::unique_ptr<Entry>> _entries;
    btVector3 _boundsMin, _boundsMax;
};

}  // namespace engine::physics
