/*
 * Turns text into an int, and a double into an int, without overflowing: bad text gives none,
 * while an out-of-range double is held at the nearest limit.
 */
#include "platform/Numbers.h"

#include <climits>
#include <cmath>

namespace platform {
namespace {
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

std::optional<int> parseWholeNumber(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // One past INT_MAX is let through because the sign is applied later: "-2147483648" needs
        // 2147483648 here, and the same digits without a minus are refused by the range check
        // after the loop.
        if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;  // stops before long long could overflow
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return std::nullopt;
    return static_cast<int>(v);
}

int truncateToInt(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(t);
}

}  // namespace platform
