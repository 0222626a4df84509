#pragma once
// The content module's names, declared.
namespace engine {
struct Problem;
}  // namespace engine

namespace engine::content {

class AssetLibrary;
class ContentLoader;
class ContentRoot;
class ContentError;
using Problem = engine::Problem;

}  // namespace engine::content
