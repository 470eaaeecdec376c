/*
 * Turns spot id text into an int, throwing when parseWholeNumber gives no value.
 */
#include "ads/nend/NendSpotId.h"

#include <stdexcept>

#include "platform/Numbers.h"

namespace com::zelkora::ad {

int readNendSpotId(const std::string& text) {
    if (auto v = platform::parseWholeNumber(text)) return *v;
    throw std::invalid_argument("nend spotid is not a decimal integer within 32 bits: \"" + text + "\"");
}

}  // namespace com::zelkora::ad
