#pragma once
// The content module's names, declared.
namespace engine {
struct Problem;
class TypeRegistry;
}  // namespace engine

namespace engine::content {

class AssetLibrary;
class ContentLoader;
class ContentRoot;
class ContentError;
using Problem = engine::Problem;

// The content's own asset file formats (asset_library.h).
void RegisterTypes(TypeRegistry& types);

}  // namespace engine::content
