/*
 * Keeps the World's particle systems and simulates them once a frame in the animation phase.
 * Install creates the runner in the World's context, which has to happen before Of is used; the
 * constructor then registers Step, and systems join through Add.
 */
#include "platform/media/particles/particle_runner.h"

#include "platform/core/world.h"
#include "platform/media/particles/particle_system.h"

namespace engine {

ParticleRunner& ParticleRunner::Install(World& world) {
    return world.context().install<ParticleRunner>(world);
}

ParticleRunner& ParticleRunner::Of(World& world) {
    return world.context().require<ParticleRunner>();
}

ParticleRunner::ParticleRunner(World& world)
    : _system(world.systems().Add(FramePhase::Animation, ORDER, [this](World& w) { Step(w); })) {}

void ParticleRunner::Add(ParticleSystem* system) {
    _systems.push_back(system);
}

void ParticleRunner::Step(World& world) {
    const double dt = world.time().deltaTime;
    bool pruned = false;
    // Indexed because a system added during Simulate can reallocate the vector; it is then stepped
    // in this same pass.
    for (size_t i = 0; i < _systems.size(); ++i) {
        ParticleSystem* s = _systems[i].get();
        if (!s) {
            pruned = true;
            continue;
        }
        if (s->isActiveAndEnabled()) world.Guard(s, "particles", [&] { s->Simulate(dt); });
    }
    // Dead entries are erased after the loop, so no index shifts while systems are being stepped.
    if (pruned) std::erase_if(_systems, [](const Ref<ParticleSystem>& r) { return !r; });
}

std::vector<ParticleSystem*> ParticleRunner::Systems() const {
    std::vector<ParticleSystem*> out;
    // Systems that died since the last Step are still listed, so they are skipped here.
    for (const auto& r : _systems)
        if (ParticleSystem* s = r.get()) out.push_back(s);
    return out;
}

}  // namespace engine
