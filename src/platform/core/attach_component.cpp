/*
 * Attaches a behaviour through the World its node belongs to; a null node and a node without a
 * World throw alike.
 */
#include "platform/core/errors.h"
#include "platform/core/world.h"

namespace engine {

void AttachComponent(Node* node, std::unique_ptr<Behaviour> behaviour) {
    World* world = node ? node->world() : nullptr;
    if (!world)
        throw MissingReferenceError(
            "missing reference: cannot add a behaviour to a destroyed node");
    world->Attach(node, std::move(behaviour));
}

}  // namespace engine
