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
// The same straight into `out` (what it held is replaced); false, and `out` empty, where
// base64Decode gives nullopt.
bool base64DecodeTo(std::string_view text, std::string& out);

// The decoder's inner loop: portable, or AVX2 where the processor has it (chosen at start).
enum class Base64Path { Portable, Avx2 };
bool base64PathAvailable(Base64Path p);
Base64Path base64Path();
void setBase64Path(Base64Path p);  // throws std::invalid_argument for a path this processor lacks

}  // namespace platform
