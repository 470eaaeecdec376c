#include <gtest/gtest.h>

#include "platform/Random.h"

using platform::Random;

TEST(Random, StaysInItsRangeAndTakesAnInjectedSource) {
    for (int i = 0; i < 1000; ++i) {
        int v = Random::range(0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 100);
    }
    EXPECT_EQ(Random::range(5, 5), 5);  // empty range
    Random::setSource([](int min, int max) { return max - 1 + min * 0; });
    EXPECT_EQ(Random::range(0, 100), 99);
    Random::setSource({});
    EXPECT_LT(Random::range(0, 2), 2);
}
