#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The whole of a regular file, or nullopt when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& file);

}  // namespace platform
