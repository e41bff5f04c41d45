/*
 * Checks that the generator repeats its sequence for a given seed and that its whole-number ranges
 * include both ends.
 */
#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Random, SameSeedSameSequence)
{
    platform::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const auto x = a.between(1, 1000);
        EXPECT_EQ(x, b.between(1, 1000));
        // Different seeds may agree on single draws, so one difference in the hundred is enough.
        differs |= x != c.between(1, 1000);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, BetweenCutsBoundsTowardZeroAndIncludesBothEnds)
{
    struct Case {
        double a, b;
        long long lo, hi;
    };
    const Case cases[] = {
        {1, 3, 1, 3},
        {1.9, 3.9, 1, 3},      // cut, not rounded
        {-2.7, 1.5, -2, 1},    // toward zero on both sides
        {5, 5, 5, 5},
        {3, 1, 1, 3},          // reversed bounds
    };
    platform::Random r(7);
    for (const auto& c : cases) {
        std::map<long long, int> seen;
        // With at most four possible values, 2000 draws leave practically no chance of missing
        // one, and the fixed seed makes the outcome repeatable.
        for (int i = 0; i < 2000; ++i) {
            const auto v = r.between(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++seen[v];
        }
        EXPECT_EQ(static_cast<long long>(seen.size()), c.hi - c.lo + 1) << c.a << ".." << c.b;
    }
}

} // namespace
