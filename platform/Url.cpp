/*
 * Turns text into a form fit for a URL query value, and compares a URL's opening with a prefix
 * regardless of ASCII case.
 */
#include "platform/Url.h"

namespace platform {

std::string percentEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Read unsigned so that the shift below gives 0 to 15 for bytes of 0x80 and more: 0xE3 becomes
    // "%E3".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

bool startsWithNoCase(std::string_view s, std::string_view lowerPrefix) {
    // A shorter text fails here, which keeps s[i] within bounds.
    if (s.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i]) return false;
    }
    return true;
}

}  // namespace platform
