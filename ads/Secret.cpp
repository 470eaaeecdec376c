#include "ads/Secret.h"

namespace com::zelkora::ad {

std::string maskSecret(const std::string& value) {
    if (value.empty()) return "";
    // Count characters, not bytes, so a key with non-ASCII text is never cut inside a character.
    size_t start = value.size();
    int chars = 0;
    while (start > 0 && chars < 4) {
        --start;
        while (start > 0 && (static_cast<unsigned char>(value[start]) & 0xC0) == 0x80) --start;
        ++chars;
    }
    if (start == 0) return "****";  // four characters or fewer: the tail would be the whole key
    return "****" + value.substr(start);
}

bool isSecretParam(const std::string& name) { return name == "apikey" || name == "appKey"; }

std::string loggableParam(const std::string& name, const std::string& value) {
    return isSecretParam(name) ? maskSecret(value) : value;
}

}  // namespace com::zelkora::ad
