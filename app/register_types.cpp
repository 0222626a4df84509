/*
 * Enters TargetReveal in the type registry it is given, under the name that is used to make it.
 */
#include "register_types.h"

#include "platform/core/type_registry.h"
#include "target_reveal.h"

namespace vuruz {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<TargetReveal>("TargetReveal",
                                 "Shows or hides a node under a short glitch when its image "
                                 "target is found or lost, and logs it");
}

}  // namespace vuruz
