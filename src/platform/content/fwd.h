#pragma once
// The content module's names, declared.
namespace engine {
class TypeRegistry;
}

namespace engine::content {

class AssetLibrary;
class ContentLoader;
class ContentRoot;
class ContentError;
struct Problem;

// The content's own asset file formats (asset_library.h).
void RegisterTypes(TypeRegistry& types);

}  // namespace engine::content
