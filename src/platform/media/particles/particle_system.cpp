/*
 * Emits particles from a sphere, moves and ages them step by step, and hands them out as
 * world-space sprites. Awake enrols the system with the World's ParticleRunner, which must be
 * installed by then; Play only resets flags and clocks, and the next Simulate acts on them.
 * Simulate moves and removes the live particles before it emits, so a new particle stays at its
 * birthplace with age 0 until the following step. The particles sit in one vector in order of
 * birth, in world or node space as simulateInWorldSpace says.
 */
#include "platform/media/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/media/particles/particle_runner.h"
#include "platform/render/texture.h"

namespace engine {

namespace {
constexpr float GRAVITY = 9.81f;
constexpr float TWO_PI = 6.28318530718f;
// Ages and counts compare with this slack, like the engine's waits, so that a
// lifetime of 1 s ends after exactly 30 steps of 1/30 s.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

void ParticleShape::Describe(FieldVisitor& v) {
    v.Field("position", position);
    v.Field("rotation", rotation);
    v.Field("scale", scale);
    v.Field("radius", radius);
}

glm::mat4 ParticleShape::Matrix() const {
    return math::TRS(position, math::Euler(rotation), scale);
}

// Visits the authored settings after the base class's fields; the clocks, flags and live particles
// are left out.
void ParticleSystem::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("emissionRate", emissionRate);
    v.Field("burstCount", burstCount);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("gravityModifier", gravityModifier);
    v.Field("maxParticles", maxParticles);
    v.Field("looping", looping);
    v.Field("duration", duration);
    v.Field("simulateInWorldSpace", simulateInWorldSpace);
    v.Field("playOnAwake", playOnAwake);
    v.Field("shape", shape);
    v.Field("texture", texture);
}

void ParticleSystem::Awake() {
    ParticleRunner::Of(*world()).Add(this);
    // Children are left out, as each system on a descendant node has its own playOnAwake.
    if (playOnAwake) Play(false);
}

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren) return {this};
    return node()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* s : Targets(withChildren)) {
        // Skipping a playing system keeps its clock, debt and spent burst. A stopped one starts
        // over, with particles still alive from before kept.
        if (s->_playing) continue;
        s->_playing = true;
        s->_emitting = true;
        s->_burstPending = true;
        s->_time = 0;
        s->_emitDebt = 0;
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* s : Targets(withChildren)) {
        s->_playing = false;
        s->_emitting = false;
        // A burst still waiting is dropped, so Play and then Stop before the next step emits
        // nothing.
        s->_burstPending = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s->_particles.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* s : Targets(withChildren)) s->_particles.clear();
}

int ParticleSystem::particleCount() const {
    return static_cast<int>(_particles.size());
}

void ParticleSystem::Simulate(double dt) {
    // A stopped system goes on being simulated while it has particles, which is how they die out.
    if (!_playing && _particles.empty()) return;
    const glm::mat4 toWorld = node()->localToWorldMatrix();

    // Gravity pulls along world -y; particles kept in node space feel it through
    // the inverse of the node's matrix (a degenerate scale leaves them floating).
    glm::vec3 gravity(0.0f, -GRAVITY * gravityModifier, 0.0f);
    // With a node scale of 2, gravity of 9.81 becomes 4.905 in node space, and the node's matrix
    // doubles it back in the world.
    if (!simulateInWorldSpace && gravityModifier != 0) {
        const glm::mat3 linear(toWorld);
        gravity = std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverse(linear) * gravity
                                                              : glm::vec3(0.0f);
    }
    const float step = static_cast<float>(dt);
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * step;
        p.position += p.velocity * step;
    }
    // Erasing keeps the order of the rest, which CollectSprites relies on for oldest first.
    std::erase_if(_particles, [](const Particle& p) { return p.age + TIME_EPSILON >= p.lifetime; });

    if (_emitting) {
        int count = 0;
        if (_burstPending) {
            count += std::max(burstCount, 0);
            _burstPending = false;
        }
        const double before = _time;
        _time += dt;
        double emitting = dt;
        // The last step of a non-looping system emits only for the time left: with duration 5, a
        // clock at 4.98 and a step of 0.04, that is 0.02 s.
        if (!looping && _time + TIME_EPSILON >= duration) {
            emitting = std::max(0.0, double(duration) - before);
            _emitting = false;
        }
        _emitDebt += std::max(0.0, double(emissionRate)) * emitting;
        // At 10 per second and steps of 1/30 s the debt grows by a third, so each third step
        // yields one particle. The slack keeps a sum just under 1 from waiting another step.
        const double whole = std::floor(_emitDebt + TIME_EPSILON);
        _emitDebt = std::max(0.0, _emitDebt - whole);
        count += static_cast<int>(whole);
        RandomGenerator& random = world()->random();
        const glm::quat turn = node()->rotation();
        // Particles that find no room under maxParticles are lost, not owed: the debt has already
        // been reduced by them.
        for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i)
            Emit(random, toWorld, turn);
    } else if (_playing) {
        _time += dt;
    }
    // Tested after emission, so particles born in the final emitting step keep the system playing
    // until they die.
    if (_playing && !_emitting && _particles.empty()) _playing = false;
}

void ParticleSystem::Emit(RandomGenerator& random, const glm::mat4& toWorld,
                          const glm::quat& turn) {
    // Returns before drawing random numbers. Otherwise a particle takes three draws in a fixed
    // order, and changing that order changes what a seed produces.
    if (startLifetime <= 0) return;
    // A uniform direction, and a distance from the centre uniform in volume.
    const float z = random.Range(-1.0f, 1.0f);
    const float phi = random.Range(0.0f, TWO_PI);
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 dir(ring * std::cos(phi), ring * std::sin(phi), z);
    // Volume grows with the cube of the radius: a draw of 0.125 gives half the radius, and that
    // inner ball holds an eighth of the volume.
    const float r = shape.radius * std::cbrt(random.Value01());

    const glm::mat4 shapeToNode = shape.Matrix();
    glm::vec3 pos = glm::vec3(shapeToNode * glm::vec4(dir * r, 1.0f));
    glm::vec3 heading = glm::mat3(shapeToNode) * dir;
    // A shape scale of zero would leave no direction to normalise, so the unshaped one is used.
    heading = glm::length(heading) > 1e-12f ? glm::normalize(heading) : dir;
    if (simulateInWorldSpace) {
        pos = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
        // Only the rotation is applied, so the node's scale moves the birthplace but does not
        // change the speed.
        heading = turn * heading;
    }
    _particles.push_back(
        Particle{pos, heading * startSpeed, 0.0, startLifetime, startSize, startColor});
}

std::vector<ParticleSprite> ParticleSystem::CollectSprites() const {
    std::vector<ParticleSprite> out;
    out.reserve(_particles.size());
    const glm::mat4 toWorld = simulateInWorldSpace ? glm::mat4(1.0f) : node()->localToWorldMatrix();
    for (const Particle& p : _particles)
        out.push_back(
            ParticleSprite{glm::vec3(toWorld * glm::vec4(p.position, 1.0f)), p.size, p.color});
    return out;
}

}  // namespace engine
