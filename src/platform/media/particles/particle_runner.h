#pragma once
// The particle systems of one World: those that have woken, simulated by one
// system in the animation phase, after the animators have posed the emitters.
// Installed by the program that makes the World (see
// services/standard_services.h); owned by the World.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/media/particles/fwd.h"

namespace engine {

class ParticleRunner {
  public:
    static constexpr int ORDER = 200;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static ParticleRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static ParticleRunner& Of(World& world);

    explicit ParticleRunner(World& world);
    void Add(ParticleSystem* system);
    // Simulates every active and enabled system, in the order they woke.
    void Step(World& world);
    // The woken systems that are still alive, for drawers.
    std::vector<ParticleSystem*> Systems() const;

  private:
    std::vector<Ref<ParticleSystem>> _systems;
    Registration _system;
};

}  // namespace engine
