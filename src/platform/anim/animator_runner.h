#pragma once
// The animation phase of one World: the animators that have woken, and the one
// AfterUpdate frame hook that advances them. Made on first use and kept alive by
// the hook, so it lives exactly as long as its World.
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class Animator;

class AnimatorRunner {
  public:
    // The runner of `world`, made (and its hook registered) on the first call.
    static AnimatorRunner& Of(World& world);
    void Add(Animator* animator);
    // Advances every active and enabled animator by the frame's scaled delta
    // time and poses its nodes, in the order the animators woke.
    void Step(World& world);

  private:
    std::vector<Ref<Animator>> _animators;
};

}  // namespace engine
