#include "platform/physics/physics_scene.h"

#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_scene.h"

namespace engine {

PhysicsScene& PhysicsScene::Of(World& world) {
    if (auto* s = world.GetService<PhysicsScene>()) return *s;
    auto scene = std::make_shared<PhysicsScene>(world);
    world.SetService<PhysicsScene>(scene.get());
    // The scene needs no per-frame work (it syncs when asked to cast); the hook
    // only ties its life to the World's.
    world.AddFrameHook(FramePhase::EndOfFrame, [scene](World&) {});
    return *scene;
}

PhysicsScene* PhysicsScene::Find(const World& world) {
    return world.GetService<PhysicsScene>();
}

PhysicsScene::PhysicsScene(World& world)
    : _world(world), _bullet(std::make_unique<physics::BulletScene>()) {}
PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::Add(Collider* collider) {
    _bullet->Add(collider);
}
void PhysicsScene::Remove(Collider* collider) {
    _bullet->Remove(collider);
}
int PhysicsScene::colliderCount() const {
    return _bullet->colliderCount();
}

std::optional<RaycastHit> PhysicsScene::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, uint32_t layerMask) {
    return _bullet->Raycast(_world, origin, direction, maxDistance, layerMask);
}

}  // namespace engine
