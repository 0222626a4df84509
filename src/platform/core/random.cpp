/*
 * Draws whole numbers and passes the Random facade on to the current World's generator, so its
 * callers share one sequence.
 */
#include "platform/core/random.h"

#include "platform/core/random_generator.h"
#include "platform/core/world.h"

namespace engine {

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(_gen);
}

float Random::Range(float min, float max) {
    return World::Require().random().Range(min, max);
}
int Random::Range(int min, int max) {
    return World::Require().random().Range(min, max);
}
float Random::value() {
    return World::Require().random().Value01();
}
void Random::InitState(uint32_t seed) {
    World::Require().random().Seed(seed);
}

}  // namespace engine
