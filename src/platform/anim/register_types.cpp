/*
 * Registers the two animation behaviours with a type registry, each under a name and with a
 * one-line description.
 */
#include "platform/anim/animator.h"
#include "platform/anim/fwd.h"
#include "platform/anim/mesh_animator.h"
#include "platform/core/type_registry.h"

namespace engine::anim {

void RegisterTypes(TypeRegistry& types) {
    types.Register<Animator>("Animator",
                             "Plays named states of authored clips on layers and moves nodes along "
                             "the clips' transform curves");
    types.Register<MeshAnimator>(
        "MeshAnimator",
        "Plays named frame ranges of a mesh animated by a vertex animation texture");
}

}  // namespace engine::anim
