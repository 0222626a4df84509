/*
 * Advances the woken animators once per frame from a system registered in the constructor. Add
 * appends weak entries to a list, and Step walks it, skipping animators that are gone and removing
 * their entries after the loop.
 */
#include "platform/anim/animator_runner.h"

#include "platform/anim/animator.h"
#include "platform/core/world.h"

namespace engine {

AnimatorRunner& AnimatorRunner::Install(World& world) {
    return world.context().install<AnimatorRunner>(world);
}

AnimatorRunner& AnimatorRunner::Of(World& world) {
    return world.context().require<AnimatorRunner>();
}

AnimatorRunner::AnimatorRunner(World& world)
    : _system(world.systems().Add(FramePhase::Animation, ORDER, [this](World& w) { Step(w); })) {}

void AnimatorRunner::Add(Animator* animator) {
    _animators.push_back(animator);
}

void AnimatorRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    // By index: posing can wake more animators, which join this same pass.
    for (size_t i = 0; i < _animators.size(); ++i) {
        Animator* a = _animators[i].get();
        if (!a) {
            // Only noted here, since erasing during the loop would shift later animators and skip
            // one.
            pruned = true;
            continue;
        }
        // Tested at each animator's turn, because one posed earlier in this pass may have switched
        // it off.
        if (a->isActiveAndEnabled()) world.Guard(a, "animation", [&] { a->Advance(dt); });
    }
    if (pruned) std::erase_if(_animators, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine
