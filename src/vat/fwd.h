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

// The loader and the shader-time behaviour, and the timeline clip, in the
// class table.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace vat
