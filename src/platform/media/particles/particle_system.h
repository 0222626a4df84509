#pragma once
// ParticleSystem: emission and a simple simulation, drawn as sprites. The
// contract the behaviours rely on:
//  - Play(withChildren): starts emitting (children: the particle systems on
//    descendant nodes too, active or not). A system that is already playing goes
//    on undisturbed; otherwise its clock starts at 0, and its burst and the first
//    emission come in the next simulation step;
//  - Stop(withChildren, StopEmittingAndClear): ends emission and removes every
//    live particle at once; StopEmitting lets live particles die out (they keep
//    moving; isPlaying is false at once);
//  - Clear(withChildren): removes live particles, emission state unchanged;
//  - shape: placement of the emitter shape relative to the node (a sphere of
//    `radius` at `position`, turned by `rotation` and stretched by `scale`);
//    particles start inside the sphere, flying away from its centre.
// Simulation: once a frame in the animation phase, every active and enabled
// system ages and moves its particles (scaled delta time, gravity pulling along
// world -y), then emits: `burstCount` at once after Play, and `emissionRate` per
// second while emitting, never above `maxParticles` live particles. A
// non-looping system stops emitting `duration` seconds after Play and stops
// playing once its last particle has died. Random numbers come from the World's
// generator, so a run repeats for a seed. Particles live in world space when
// `simulateInWorldSpace` (they stay behind when the node moves), else in the
// node's space (they move with it).
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fwd.h"

namespace engine {

class Texture;

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct ParticleShape {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    glm::vec3 scale{1.0f};
    float radius = 0.1f;
    void Describe(FieldVisitor& v);
    // Emitter space to the node's local space.
    glm::mat4 Matrix() const;
};

// One particle as the drawer needs it: a camera-facing square of side `size`
// world units centred on `position`.
struct ParticleSprite {
    glm::vec3 position{0.0f};
    float size = 1;
    Color color;
};

class ParticleSystem : public Behaviour {
    VZ_BEHAVIOUR(ParticleSystem)
  public:
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _emitting; }
    int particleCount() const;
    ParticleShape shape;
    void Describe(FieldVisitor& v) override;

    // Authored settings.
    float emissionRate = 10;  // particles per second while emitting
    int burstCount = 0;       // particles emitted at once after Play
    float startLifetime = 5;  // seconds
    float startSpeed = 5;     // world units per second, away from the shape's centre
    float startSize = 1;      // world units
    Color startColor;
    float gravityModifier = 0;  // multiples of 9.81 m/s² downwards
    int maxParticles = 1000;
    bool looping = true;
    float duration = 5;  // seconds of emission of a non-looping system
    bool simulateInWorldSpace = false;
    // Plays (without children) when the system wakes. Off by default: the scene
    // controllers stop their systems on creation and play them when shown.
    bool playOnAwake = false;
    Ref<Texture> texture;  // the sprite picture; may be empty (a plain square)

    // Seconds since the last Play.
    float time() const { return static_cast<float>(_time); }
    // The live particles in world space, oldest first.
    std::vector<ParticleSprite> CollectSprites() const;
    // One simulation step of `dt` seconds (the frame's animation phase calls it).
    void Simulate(double dt);

    void Awake() override;

  private:
    struct Particle {
        glm::vec3 position;  // world or node space, see simulateInWorldSpace
        glm::vec3 velocity;
        double age;
        float lifetime;
        float size;
        Color color;
    };
    bool _playing = false;
    bool _emitting = false;
    bool _burstPending = false;
    double _time = 0;
    double _emitDebt = 0;  // fractional particles owed by the emission rate
    std::vector<Particle> _particles;
    // This system, and with `withChildren` the systems on descendant nodes.
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void Emit(RandomGenerator& random, const glm::mat4& toWorld, const glm::quat& turn);
};

}  // namespace engine
