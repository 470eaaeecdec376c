#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace rumowana {

// The game's build list followed by a folder's own, numbered on after the game's. A name or path
// the game lists already is refused (nullopt, the reason in `error`): it would be loaded in its place.
std::optional<std::vector<platform::SceneEntry>> appendBuildList(std::vector<platform::SceneEntry> game,
                                                                 const std::vector<platform::SceneEntry>& extra,
                                                                 std::string& error);

// The file of a scene path: <folder>/<path>.xml when the folder holds it, else the game's.
std::filesystem::path sceneFile(const std::filesystem::path& folder, const std::string& scenePath);

// Builds every scene from the file sceneFile() names; a file that cannot be built is logged with
// its line, and the load fails as with the game's own scenes.
platform::Engine::SceneBuilder extraSceneBuilder(std::filesystem::path folder);

}  // namespace rumowana
