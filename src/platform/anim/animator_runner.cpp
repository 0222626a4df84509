#include "platform/anim/animator_runner.h"

#include <memory>

#include "platform/anim/animator.h"
#include "platform/core/world.h"

namespace engine {

AnimatorRunner& AnimatorRunner::Of(World& world) {
    if (auto* r = world.GetService<AnimatorRunner>()) return *r;
    auto runner = std::make_shared<AnimatorRunner>();
    world.SetService<AnimatorRunner>(runner.get());
    world.AddFrameHook(FramePhase::AfterUpdate, [runner](World& w) { runner->Step(w); });
    return *runner;
}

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
            pruned = true;
            continue;
        }
        if (a->isActiveAndEnabled()) world.Guard(a, "animation", [&] { a->Advance(dt); });
    }
    if (pruned) std::erase_if(_animators, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace engine
