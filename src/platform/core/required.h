#pragma once
// What the authored scene must provide (a child, a component on a node): an
// absent one becomes the engine's missing-reference error naming the node and
// what it lacks, so the step ends with a logged error instead of a null access.
//
//     auto* renderer = Required(plane->GetComponent<MeshRenderer>(), plane, "MeshRenderer");
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/core/node.h"

namespace engine {

template <class T>
T* Required(T* object, const Node* where, std::string_view what) {
    if (!object)
        throw MissingReferenceError("missing reference: '" + (where ? where->Path() : "?") +
                                    "' has no " + std::string(what));
    return object;
}

}  // namespace engine
