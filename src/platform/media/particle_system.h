#pragma once
// ParticleSystem: emission and a simple simulation, drawn as sprites. The
// contract the behaviours rely on:
//  - Play(withChildren): starts emitting (children: the particle systems on
//    descendant nodes too);
//  - Stop(withChildren, StopEmittingAndClear): ends emission and removes every
//    live particle at once; StopEmitting lets live particles die out;
//  - Clear(withChildren): removes live particles, emission state unchanged;
//  - shape: placement of the emitter shape relative to the node.
#include "platform/core/engine.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct ParticleShape {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    glm::vec3 scale{1.0f};
    float radius = 0.1f;
    void Describe(FieldVisitor& v);
};

class ParticleSystem : public Behaviour {
    VZ_BEHAVIOUR(ParticleSystem)
public:
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return _playing; }
    bool isEmitting() const { return _playing; }
    int particleCount() const;
    ParticleShape shape;
    void Describe(FieldVisitor& v) override;

private:
    bool _playing = false;
};

}  // namespace engine
