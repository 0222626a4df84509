#pragma once
// The directors of one World: those that have woken, advanced by one system in
// the animation phase, after the animators (a timeline's poses win) and before
// the particles and sounds (what a timeline starts plays in the same frame).
// Installed by the program that makes the World (services/standard_services.h);
// owned by the World.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/timeline/fwd.h"

namespace engine {

class DirectorRunner {
  public:
    static constexpr int ORDER = 150;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static DirectorRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static DirectorRunner& Of(World& world);

    explicit DirectorRunner(World& world);
    void Add(PlayableDirector* director);
    // Advances every active and enabled playing director by the frame's time
    // (scaled or unscaled, as it asks) and evaluates it, in the order they woke.
    void Step(World& world);

  private:
    std::vector<Ref<PlayableDirector>> _directors;
    Registration _system;
};

}  // namespace engine
