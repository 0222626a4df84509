#pragma once
// The animation module's names, declared, and the registration of its behaviours.
namespace engine {

class TypeRegistry;
class Animator;
class AnimatorController;
class AnimationClip;
class AnimatorRunner;
class MeshAnimator;

namespace anim {

// Animator, MeshAnimator.
void RegisterTypes(TypeRegistry& types);

}  // namespace anim
}  // namespace engine
