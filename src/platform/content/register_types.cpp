/*
 * Passes the type registry on to AssetLibrary, which registers its formats there.
 */
#include "platform/content/asset_library.h"
#include "platform/content/fwd.h"

namespace engine::content {

void RegisterTypes(TypeRegistry& types) {
    AssetLibrary::RegisterFormats(types);
}

}  // namespace engine::content
