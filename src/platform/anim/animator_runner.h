#pragma once
// The animators of one World: those that have woken, advanced by one system in
// the animation phase, first of the phase's engine systems (the particles then
// leave the emitters where the animators put them). Installed by the program
// that makes the World (see services/standard_services.h); owned by the World.
#include <vector>

#include "platform/anim/fwd.h"
#include "platform/core/engine.h"
#include "platform/core/registration.h"

namespace engine {

class AnimatorRunner {
  public:
    static constexpr int ORDER = 100;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static AnimatorRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static AnimatorRunner& Of(World& world);

    explicit AnimatorRunner(World& world);
    void Add(Animator* animator);
    // Advances every active and enabled animator by the frame's scaled delta
    // time and poses its nodes, in the order the animators woke.
    void Step(World& world);

  private:
    std::vector<Ref<Animator>> _animators;
    Registration _system;
};

}  // namespace engine
