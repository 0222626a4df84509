#pragma once
// The vertex-animation behaviours and clip classes, declared, and their
// registration.
namespace engine {
class TypeRegistry;
}

class PlayableAssetVATPlayer;
class PlayableBehaviourVATPlayer;
class SetAnimationTime;
class VATLoader;

namespace vat {

// The loader and the shader-time behaviour as types, the clip as a timeline
// clip class.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace vat
