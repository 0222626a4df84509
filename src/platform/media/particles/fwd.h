#pragma once
// The particle module's names, declared, and the registration of its
// behaviour.
namespace engine {

class TypeRegistry;
class ParticleSystem;
class ParticleRunner;
struct ParticleDrawer;

namespace particles {

// ParticleSystem.
void RegisterTypes(TypeRegistry& types);

}  // namespace particles
}  // namespace engine
