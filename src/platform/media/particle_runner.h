#pragma once
// The particle phase of one World: the particle systems that have woken, and the
// AfterUpdate frame hook that simulates them after the animators have posed the
// nodes. Made on first use and kept alive by the hook.
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class ParticleSystem;

class ParticleRunner {
  public:
    static ParticleRunner& Of(World& world);
    void Add(ParticleSystem* system);
    // Simulates every active and enabled system, in the order they woke.
    void Step(World& world);
    // The woken systems that are still alive, for drawers.
    std::vector<ParticleSystem*> Systems() const;

  private:
    std::vector<Ref<ParticleSystem>> _systems;
};

}  // namespace engine
