#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace front_settings {

// A decimal whole number as the server writes one: optional spaces around, an optional sign,
// digits, within int range. Anything else is nullopt.
std::optional<int> 整数として読む(std::string_view text);

// The text preference `key` read as a whole number; absent gives `def`, and a value that is no
// whole number gives `def` with a warning naming the key, so one bad setting breaks nothing.
int 整数設定(const std::string& key, int def);

}  // namespace front_settings
