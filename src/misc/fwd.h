#pragma once
// The small helpers and test tools, declared, and their registration.
namespace engine {
class TypeRegistry;
}

class AutoPlay;
class Circle;
class FollowOtherTransform;
class FpsCounterScript;
class LightTick;
class LocalTrancformChanger;
class ParticleTest;
class Target;
class TestAnimation;
class TransformParticleShape;
class UnactiveAfterPlaying;

namespace misc {

// Every helper and test tool of this folder.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace misc
