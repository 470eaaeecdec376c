#pragma once
#include <string>

namespace com::zelkora {

// Network keys and the advertiser id reach the log only as their last four characters
// ("****abcd"); a value of four characters or fewer shows nothing of itself ("****").
// An empty value stays empty, so a missing key is still visible.
std::string maskSecret(const std::string& value);

// The frame parameters that carry a network key ("apikey", "appKey"; exact names).
bool isSecretParam(const std::string& name);

// The value as it may be logged under that parameter name.
std::string loggableParam(const std::string& name, const std::string& value);

// A configuration's text as it may be logged: the value of every <param> naming a key is masked.
// Works on any text, well-formed or not (a document that failed to parse is logged too).
std::string maskSecretParams(const std::string& xml);

}  // namespace com::zelkora
