/*
 * Ties one BulletScene to a World and forwards colliders and ray casts to it. The scene lives in
 * the World's context, where Install puts it and Of and Find look it up.
 */
#include "platform/physics/physics_scene.h"

#include "platform/core/world.h"
#include "platform/physics/bullet/bullet_scene.h"

namespace engine {

PhysicsScene& PhysicsScene::Install(World& world) {
    return world.context().install<PhysicsScene>(world);
}

PhysicsScene& PhysicsScene::Of(World& world) {
    return world.context().require<PhysicsScene>();
}

PhysicsScene* PhysicsScene::Find(const World& world) {
    return world.context().find<PhysicsScene>();
}

PhysicsScene::PhysicsScene(World& world)
    : _world(world), _bullet(std::make_unique<physics::BulletScene>()) {}
// Defined here, where BulletScene is a complete type, as the unique_ptr needs that to delete it.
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
    // The World goes along so that shape errors can be reported to it.
    return _bullet->Raycast(_world, origin, direction, maxDistance, layerMask);
}

}  // namespace engine
