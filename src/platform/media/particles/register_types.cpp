/*
 * Enters the ParticleSystem component in the given type registry, under its own name and with a
 * short description.
 */
#include "platform/core/type_registry.h"
#include "platform/media/particles/fwd.h"
#include "platform/media/particles/particle_system.h"

namespace engine::particles {

void RegisterTypes(TypeRegistry& types) {
    types.Register<ParticleSystem>("ParticleSystem",
                                   "Emits and simulates particles, drawn as sprites");
}

}  // namespace engine::particles
