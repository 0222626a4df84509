/*
 * Adds the image target class to the type registry under the name "ImageTarget", with a
 * description of what its node does.
 */
#include "platform/ar/fwd.h"
#include "platform/ar/image_target.h"
#include "platform/core/type_registry.h"

namespace engine::ar {

void RegisterTypes(TypeRegistry& types) {
    types.Register<ImageTarget>("ImageTarget",
                                "The node of one printed picture: its tracking status, found and "
                                "lost events, and the pose it follows");
}

}  // namespace engine::ar
