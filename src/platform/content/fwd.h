#pragma once
// The content module's names, declared.
namespace engine::content {

class AssetLibrary;
class ContentLoader;
class ContentRoot;
class ContentError;
struct Problem;

}  // namespace engine::content
