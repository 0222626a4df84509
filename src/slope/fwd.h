#pragma once
// The slope's names (slope/ and slope/scenes/), declared, and their registration.
namespace engine {
class TypeRegistry;
}

class SlopeController;
class SlopeDisplayReference;
class SlopeImageAnchor;
class SlopeImageAnchorV;
class SlopeSharedConfig;
class ASlopeSceneController;
class SlopeBSceneController;
class SlopeCSceneController;

namespace slope {

// The slope's behaviours and every scene class.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace slope
