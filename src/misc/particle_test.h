#pragma once
// Keyboard test tool: key R clones `particle` at the scene's root, at a random
// point of the cube from (-1, -1, -1) to (1, 1, 1), unturned, and logs where.
// The clones stay.
#include "platform/core/engine.h"

class ParticleTest : public engine::Behaviour {
    VZ_BEHAVIOUR(ParticleTest)
  public:
    engine::Ref<engine::Node> particle;

    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
};
