/*
 * Enters a collider in its World's scene on enable; on disable, a missing scene is tolerated.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_scene.h"

namespace engine {

void Collider::OnEnable() {
    PhysicsScene::Of(*world()).Add(this);
}

void Collider::OnDisable() {
    if (PhysicsScene* scene = PhysicsScene::Find(*world())) scene->Remove(this);
}

}  // namespace engine
