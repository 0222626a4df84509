#pragma once
// The timeline phase of one World: the directors that have woken, and the one
// AfterUpdate frame hook that advances them, after the animators. Made on
// first use and kept alive by the hook, so it lives exactly as long as its World.
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class PlayableDirector;

class DirectorRunner {
  public:
    static DirectorRunner& Of(World& world);
    void Add(PlayableDirector* director);
    // Advances every active and enabled playing director by the frame's time
    // (scaled or unscaled, as it asks) and evaluates it, in the order they woke.
    void Step(World& world);

  private:
    std::vector<Ref<PlayableDirector>> _directors;
};

}  // namespace engine
