// The table of touching pairs against a plain map, under the churn of a pile of drops: pairs made
// and dropped in every order, in both key orders, through growth and through the back-shifting
// that deletion does, with keys that crowd onto neighbouring slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

#include "engine/physics/pair_counts.h"

namespace tug {
namespace {

using Key = std::pair<std::uintptr_t, std::uintptr_t>;

Key Ordered(std::uintptr_t a, std::uintptr_t b) {
    return a < b ? Key{a, b} : Key{b, a};
}

TEST(PairCountsTest, MatchesAMapThroughChurnAndGrowth) {
    // Aligned heap-like addresses, few enough that pairs repeat often.
    struct Case {
        int owners;
        std::uintptr_t stride;
        int operations;
    };
    for (const Case& c : {Case{40, 16, 20000}, Case{600, 64, 60000}, Case{3, 8, 500}}) {
        PairCounts table;
        std::map<Key, int> reference;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> owner(1, c.owners);
        std::uniform_int_distribution<int> step(0, 9);
        for (int n = 0; n < c.operations; ++n) {
            const std::uintptr_t a = 0x10000 + owner(random) * c.stride;
            const std::uintptr_t b = 0x10000 + owner(random) * c.stride;
            // More ends than begins once the table is full, so it also empties out.
            const int delta = step(random) < (n < c.operations / 2 ? 6 : 3) ? 1 : -1;
            const Key key = Ordered(a, b);
            auto it = reference.find(key);
            const int before = it != reference.end() ? it->second : 0;
            ASSERT_EQ(table.Add(a, b, delta), before) << "operation " << n;
            if (it != reference.end()) {
                it->second += delta;
                if (it->second <= 0) reference.erase(it);
            } else if (delta > 0) {
                reference[key] = delta;
            }
            ASSERT_EQ(table.size(), reference.size()) << "operation " << n;
        }
        for (int i = 1; i <= c.owners; ++i) {
            for (int j = 1; j <= c.owners; ++j) {
                const std::uintptr_t a = 0x10000 + i * c.stride;
                const std::uintptr_t b = 0x10000 + j * c.stride;
                auto it = reference.find(Ordered(a, b));
                ASSERT_EQ(table.Count(b, a), it != reference.end() ? it->second : 0)
                    << i << " " << j << " of " << c.owners;
            }
        }
    }
}

TEST(PairCountsTest, PiecesCountUpAndTheLastEndDropsThePair) {
    PairCounts table;
    EXPECT_EQ(table.Add(0x20, 0x10, -1), 0) << "an end without a begin is ignored";
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Add(0x10, 0x20, 1), 0);
    EXPECT_EQ(table.Add(0x20, 0x10, 1), 1) << "the same pair in the other order";
    EXPECT_EQ(table.Count(0x10, 0x20), 2);
    EXPECT_EQ(table.Add(0x10, 0x20, -1), 2);
    EXPECT_EQ(table.Add(0x10, 0x20, -1), 1);
    EXPECT_EQ(table.Count(0x20, 0x10), 0);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Add(0, 0x10, 1), 0) << "a pair with no owner is never held";
    EXPECT_EQ(table.size(), 0u);
}

}  // namespace
}  // namespace tug
