#pragma once
#include <string>

namespace front_settings {

// The text preference `key` read as a whole number (platform::parseWholeNumber); absent gives
// `def`, and a value that is no whole number gives `def` with a warning naming the key, so one
// bad setting breaks nothing.
int 整数設定(const std::string& key, int def);

}  // namespace front_settings
