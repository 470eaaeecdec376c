#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// RFC 4648, standard alphabet, with padding.
std::string base64Encode(const std::vector<uint8_t>& bytes);
std::string base64Encode(std::string_view bytes);
// nullopt for anything that is not canonical Base64 (ASCII white space between groups is allowed).
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace platform
