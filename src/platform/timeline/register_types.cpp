/*
 * Enters PlayableDirector in the type registry under its class name, with a one-line description
 * of its job.
 */
#include "platform/core/type_registry.h"
#include "platform/timeline/fwd.h"
#include "platform/timeline/playable_director.h"

namespace engine::timeline {

void RegisterTypes(TypeRegistry& types) {
    types.Register<PlayableDirector>("PlayableDirector",
                                     "Plays a timeline asset on the scene objects it binds");
}

}  // namespace engine::timeline
