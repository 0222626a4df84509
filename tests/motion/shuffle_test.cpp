// The shuffle's orders and their seed, and the front-of-list stack helpers.
#include <gmock/gmock.h>

#include <map>

#include "motion/i_enumerable_extension.h"
#include "motion/list_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"

namespace vztest {
namespace {

using Order = std::vector<int>;

// `count` shuffles of 0 to 3 in a fresh World of this seed.
std::vector<Order> Shuffles(uint32_t seed, int count) {
    engine::World world(engine::WorldOptions{seed});
    std::vector<Order> orders;
    for (int k = 0; k < count; ++k)
        orders.push_back(IEnumerableExtension::Shuffle(Order{0, 1, 2, 3}));
    return orders;
}

TEST(Shuffle, GivesEveryOrderOfTheSameElements) {
    std::map<Order, int> seen;
    for (Order& o : Shuffles(1, 2400)) {
        Order sorted = o;
        std::ranges::sort(sorted);
        ASSERT_EQ(sorted, (Order{0, 1, 2, 3}));
        ++seen[o];
    }
    EXPECT_EQ(seen.size(), 24u);
    for (const auto& [order, times] : seen) EXPECT_GT(times, 50) << "about 100 each";

    engine::World world;
    EXPECT_EQ(IEnumerableExtension::Shuffle(std::vector<std::string>{"only"}),
              std::vector<std::string>{"only"});
    EXPECT_TRUE(IEnumerableExtension::Shuffle(std::vector<int>{}).empty());
}

TEST(Shuffle, RepeatsForTheSameSeedAndDiffersForAnother) {
    EXPECT_EQ(Shuffles(42, 12), Shuffles(42, 12));
    EXPECT_NE(Shuffles(42, 12), Shuffles(43, 12));
}

// The keys have a generator of their own: however many are drawn, the
// World's generator gives the behaviours the same numbers.
TEST(Shuffle, LeavesTheWorldsGeneratorToTheBehaviours) {
    auto valuesAfter = [](int shuffles) {
        engine::World world(engine::WorldOptions{7});
        for (int k = 0; k < shuffles; ++k) IEnumerableExtension::Shuffle(Order{0, 1, 2, 3});
        return std::vector<float>{engine::Random::value(), engine::Random::value()};
    };
    EXPECT_EQ(valuesAfter(1), valuesAfter(50));
}

TEST(ListExtensions, TheFrontIsTheTopOfTheStack) {
    engine::CheckedList<int> list{7};
    ListExtensions::Push(list, 8);
    ListExtensions::Push(list, 9);
    EXPECT_THAT(list.items(), ::testing::ElementsAre(9, 8, 7));
    EXPECT_EQ(ListExtensions::Peek(list), 9);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(ListExtensions::Pop(list), 9);
    EXPECT_EQ(ListExtensions::Pop(list), 8);
    EXPECT_EQ(ListExtensions::Pop(list), 7);
    // Empty: the engine's out-of-range error, and the list stays as it is.
    EXPECT_THROW(ListExtensions::Peek(list), engine::OutOfRangeError);
    EXPECT_THROW(ListExtensions::Pop(list), engine::OutOfRangeError);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace vztest
