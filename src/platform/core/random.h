#pragma once
// Random numbers in the style of the behaviours' code, from the generator of
// the World of this thread (random_generator.h), so that runs repeat.
#include <cstdint>

namespace engine {

// Facade in the style of the behaviours' code.
struct Random {
    static float Range(float min, float max);
    static int Range(int min, int max);
    static float value();
    static void InitState(uint32_t seed);
};

}  // namespace engine
