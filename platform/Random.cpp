/*
 * Draws integers from an installed source function if there is one, otherwise from one Mersenne
 * Twister shared by all callers and seeded from the system at first use.
 */
#include "platform/Random.h"

#include <random>

namespace platform {
namespace {
std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
Random::Source& source() {
    static Random::Source s;
    return s;
}
}  // namespace

int Random::range(int min, int max) {
    if (max <= min) return min;
    if (source()) return source()(min, max);
    // The distribution includes both ends, hence max - 1: range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(generator());
}
void Random::setSource(Source s) { source() = std::move(s); }
void Random::seed(unsigned s) { generator().seed(s); }

}  // namespace platform
