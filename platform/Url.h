#pragma once
#include <string>
#include <string_view>

namespace platform {

// Percent-encoding of a query value: every UTF-8 byte but the unreserved ones
// (A-Z a-z 0-9 - . _ ~) becomes %XX with upper-case hex digits.
std::string percentEncode(std::string_view text);

// "HTTP://x" starts with "http://": schemes compare without case (prefix in lower case).
bool startsWithNoCase(std::string_view s, std::string_view lowerPrefix);

}  // namespace platform
