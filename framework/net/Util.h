#pragma once
#include <string>
#include <utility>
#include <vector>

namespace com::zelkora {

class Util {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;  // the dictionary's order
    // Every "#" + key + "#" of the template replaced by its value, key by key in the given order
    // (exact, case-sensitive). Placeholders without an entry stay as they are.
    static std::string replaceUrl(std::string url, const Params& param);
};

}  // namespace com::zelkora
