#pragma once
#include <string>

namespace com::zelkora::ad {

// A Nend spot id as the network takes it: a whole number (platform::parseWholeNumber). Anything
// else, the empty default included, throws std::invalid_argument naming the text.
int readNendSpotId(const std::string& text);

}  // namespace com::zelkora::ad
