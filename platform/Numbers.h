#pragma once
#include <optional>
#include <string_view>

namespace platform {

// A decimal whole number as the server, the saved state and the settings write one: optional
// white space around (space, tab, line feed, vertical tab, form feed, carriage return), an
// optional sign, at least one decimal digit, within 32 bits. Anything else is none.
std::optional<int> parseWholeNumber(std::string_view text);

// Toward zero, held inside int so a wild value cannot overflow; NaN gives 0.
int truncateToInt(double v);

}  // namespace platform
