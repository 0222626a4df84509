/*
 * Registers the three concrete collider types, each under its class name with a one-line
 * description. Collider itself is left out, being abstract. A new collider class needs its own
 * entry here to be registered along with them.
 */
#include "platform/core/type_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/fwd.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/sphere_collider.h"

namespace engine::physics {

void RegisterTypes(TypeRegistry& types) {
    types.Register<BoxCollider>("BoxCollider", "A box that ray casts hit, in its node's space");
    types.Register<SphereCollider>("SphereCollider",
                                   "A sphere that ray casts hit, in its node's space");
    types.Register<MeshCollider>("MeshCollider",
                                 "The triangles of a mesh (or of the node's renderer) that ray "
                                 "casts hit");
}

}  // namespace engine::physics
