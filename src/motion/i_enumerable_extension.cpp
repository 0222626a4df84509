#include "motion/i_enumerable_extension.h"

#include <limits>
#include <optional>
#include <random>

#include "platform/core/engine.h"

namespace {
// The key generator of the current World, made on its first draw.
engine::PerWorld<std::optional<std::mt19937_64>> g_keys;
}  // namespace

IEnumerableExtension::Key IEnumerableExtension::NewKey() {
    std::optional<std::mt19937_64>& keys = g_keys.get();
    if (!keys) {
        // One draw from the World's generator: the keys follow its seed.
        const int seed =
            engine::Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        std::seed_seq sequence{static_cast<uint32_t>(seed)};
        keys.emplace(sequence);
    }
    Key key;
    key.high = (*keys)();
    key.low = (*keys)();
    return key;
}
