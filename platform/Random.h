#pragma once
#include <functional>

namespace platform {

// Random integers for the game; tests put their own source in.
class Random {
public:
    // A whole number in [min, max), or min when the range is empty.
    static int range(int min, int max);
    using Source = std::function<int(int min, int max)>;
    static void setSource(Source source);  // empty restores the default generator
    static void seed(unsigned seed);
};

}  // namespace platform
