#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/Random.h"

using platform::Random;

TEST(Random, StaysInItsRangeAndTakesAnInjectedSource) {
    // Seeded, so a failure replays: 1000 draws of ten faces reach every face, the last one
    // included, which a range stuck at its minimum or short of max - 1 cannot.
    Random::seed(20261228);
    int seen[10] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = Random::range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++seen[v];
    }
    for (int face = 0; face < 10; ++face) EXPECT_GT(seen[face], 0) << face;
    for (int i = 0; i < 200; ++i) {
        int v = Random::range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
    }
    // The same seed gives the same draws.
    Random::seed(7);
    std::vector<int> first, again;
    for (int i = 0; i < 20; ++i) first.push_back(Random::range(0, 1000));
    Random::seed(7);
    for (int i = 0; i < 20; ++i) again.push_back(Random::range(0, 1000));
    EXPECT_EQ(first, again);
    EXPECT_GT(std::set<int>(first.begin(), first.end()).size(), 1u);
    EXPECT_EQ(Random::range(5, 5), 5);  // empty range
    Random::setSource([](int min, int max) { return max - 1 + min * 0; });
    EXPECT_EQ(Random::range(0, 100), 99);
    Random::setSource({});
    EXPECT_LT(Random::range(0, 2), 2);
}
