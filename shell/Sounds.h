#pragma once
#include <array>

// The sounds the shell plays itself, by meaning. Each must be an item of the environment's
// audio catalogue (a test holds them to it).
namespace shell_sound {

inline constexpr const char* ok = "ok";          // a confirming button
inline constexpr const char* cancel = "cancel";  // a backing-out button
inline constexpr const char* get = "get";        // an item taken
inline constexpr const char* clear = "clear";    // an all-clear

inline constexpr std::array all{ok, cancel, get, clear};

}  // namespace shell_sound
