#pragma once
// The physics module's names, declared, and the registration of its colliders.
namespace engine {

class TypeRegistry;
class Collider;
class BoxCollider;
class SphereCollider;
class MeshCollider;
class PhysicsScene;
struct RaycastHit;

namespace physics {

// BoxCollider, SphereCollider, MeshCollider.
void RegisterTypes(TypeRegistry& types);

}  // namespace physics
}  // namespace engine
