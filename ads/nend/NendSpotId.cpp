#include "ads/nend/NendSpotId.h"

#include <charconv>
#include <stdexcept>

namespace com::zelkora::ad {
namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int readNendSpotId(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    const bool plus = b < e && text[b] == '+';
    if (plus) ++b;  // from_chars takes a minus but not a plus
    const bool minus = !plus && b < e && text[b] == '-';
    const size_t d = minus ? b + 1 : b;
    bool ok = d < e;
    for (size_t i = d; ok && i < e; ++i) ok = digit(text[i]);
    if (!ok) throw std::invalid_argument("nend spotid is not a decimal integer: \"" + text + "\"");
    int v = 0;
    auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    if (ec != std::errc() || p != text.data() + e)
        throw std::invalid_argument("nend spotid is out of range: \"" + text + "\"");
    return v;
}

}  // namespace com::zelkora::ad
