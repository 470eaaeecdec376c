/*
 * Adds a folder's scenes to the game's build list and builds scenes from that folder's files,
 * falling back to the game's own. The builder asks sceneFile() anew for each scene it builds, so
 * the choice follows what the folder holds at that moment.
 */
#include "app/ExtraScenes.h"

#include <exception>
#include <system_error>

#include "platform/Log.h"
#include "platform/SceneFile.h"

namespace rumowana {

namespace fs = std::filesystem;

std::optional<std::vector<platform::SceneEntry>> appendBuildList(std::vector<platform::SceneEntry> game,
                                                                 const std::vector<platform::SceneEntry>& extra,
                                                                 std::string& error) {
    // The size before anything is added: an extra scene is held against the game's entries, not
    // against extras added earlier.
    const size_t own = game.size();
    for (const platform::SceneEntry& e : extra) {
        for (size_t i = 0; i < own; ++i) {
            if (game[i].name == e.name || game[i].path == e.path) {
                error = "the extra scene " + e.name + " (" + e.path + ") is in the game's build list already";
                return std::nullopt;
            }
        }
        platform::SceneEntry added = e;
        // With 10 scenes in the list the added one gets number 10, its index.
        added.number = static_cast<int>(game.size());
        game.push_back(std::move(added));
    }
    return game;
}

fs::path sceneFile(const fs::path& folder, const std::string& scenePath) {
    fs::path mine = folder / (scenePath + ".xml");
    std::error_code ec;
    // The error_code form does not throw; a failed look falls through to the game's file.
    if (fs::is_regular_file(mine, ec)) return mine;
    return platform::SceneFile::fileOf(scenePath);
}

platform::Engine::SceneBuilder extraSceneBuilder(fs::path folder) {
    return [folder = std::move(folder)](platform::Scene& s, const platform::SceneEntry& e) {
        try {
            platform::SceneFile::buildFile(s, sceneFile(folder, e.path));
            return true;
        } catch (const std::exception& ex) {
            platform::Log::error(std::string("scene could not be loaded: ") + ex.what());
            return false;
        }
    };
}

}  // namespace rumowana
