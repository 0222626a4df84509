#include "misc/particle_test.h"

#include <cstdio>

#include "platform/core/world.h"
#include "platform/input/input.h"

void ParticleTest::Update() {
    if (!engine::Input::GetKeyDown("r")) return;
    // Drawn one by one: the order x, y, z is part of what a seed repeats.
    const float x = engine::Random::Range(-1.0f, 1.0f);
    const float y = engine::Random::Range(-1.0f, 1.0f);
    const float z = engine::Random::Range(-1.0f, 1.0f);
    world()->Instantiate(particle.Checked(), {x, y, z}, engine::math::kIdentityQuat);
    char at[64];
    std::snprintf(at, sizeof at, "(%.2f, %.2f, %.2f)", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    engine::Debug::Log("ParticleTest: key R clones '" + particle->name + "' at " + at);
}

void ParticleTest::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("particle", particle);
}
