#pragma once
// The shared uniform random generator, seeded per World so that runs repeat.
// The World owns one; behaviours use the Random facade (random.h).
#include <cstdint>
#include <random>

namespace engine {

class RandomGenerator {
  public:
    explicit RandomGenerator(uint32_t seed = 0) : _gen(seed) {}
    void Seed(uint32_t seed) { _gen.seed(seed); }
    // Uniform in [0, 1], both ends included.
    float Value01() {
        return static_cast<float>(_gen() - _gen.min()) / float(_gen.max() - _gen.min());
    }
    // Floats: both ends included, as the engine's float range is.
    float Range(float min, float max) { return min + (max - min) * Value01(); }
    // Ints: min included, max excluded; min when the range is empty.
    int Range(int min, int max);

  private:
    std::mt19937 _gen;
};

}  // namespace engine
