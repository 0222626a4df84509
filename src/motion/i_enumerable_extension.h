#pragma once
// Shuffle: the elements of a sequence in a random order. Each element gets a
// fresh 128-bit random key and the elements come out sorted by their keys, so
// every order is equally likely. The keys come from a generator of the World
// of this thread that is seeded from the World's own random generator on its
// first use, so a run with the same seed (`vuruz play --seed N`) shuffles the
// same way every time; drawing keys does not use up the World's generator.
//
//     const std::vector<int> order = IEnumerableExtension::Shuffle(std::vector{0, 1, 2, 3});
#include <algorithm>
#include <compare>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <utility>
#include <vector>

class IEnumerableExtension {
  public:
    // A random 128-bit key, ordered like a number.
    struct Key {
        uint64_t high = 0, low = 0;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    // A fresh key from the World of this thread; EngineError when there is none.
    static Key NewKey();

    template <std::ranges::input_range Sequence>
    static std::vector<std::ranges::range_value_t<Sequence>> Shuffle(const Sequence& sequence) {
        using T = std::ranges::range_value_t<Sequence>;
        std::vector<std::pair<Key, T>> keyed;
        for (const auto& item : sequence) keyed.emplace_back(NewKey(), item);
        // Two equal keys are as good as impossible; a stable sort keeps such a
        // pair in their order rather than depending on the sort's internals.
        std::ranges::stable_sort(keyed, {}, &std::pair<Key, T>::first);
        std::vector<T> shuffled;
        shuffled.reserve(keyed.size());
        for (auto& [key, item] : keyed) shuffled.push_back(std::move(item));
        return shuffled;
    }
};
