/*
 * Works out two folders, for data and for assets, and remembers each in a function-local static.
 * The environment is read on the first request, or when a setter is given an empty path. The
 * answer then stands until a setter changes it, so a later change of a variable goes unnoticed.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#ifndef RUMOWANA_ASSETS_DIR
#define RUMOWANA_ASSETS_DIR "assets"
#endif

namespace platform {
namespace fs = std::filesystem;

namespace {
// An empty variable counts as unset, as the XDG rules say.
std::optional<fs::path> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return fs::path(value);
}

fs::path homeFolder() {
    if (auto home = env("HOME")) return *home;
    // Without HOME the user database gives the folder, and the working directory is the last
    // resort.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return fs::current_path();
}

fs::path defaultData() {
    if (auto data = env("RUMOWANA_DATA")) return *data;
    if (auto xdg = env("XDG_DATA_HOME")) return *xdg / "rumowana";
    return homeFolder() / ".local" / "share" / "rumowana";
}

fs::path defaultAssets() {
    if (auto assets = env("RUMOWANA_ASSETS")) return *assets;
    return fs::path(RUMOWANA_ASSETS_DIR);
}

std::optional<fs::path>& data() {
    static std::optional<fs::path> folder;
    return folder;
}
std::optional<fs::path>& assets() {
    static std::optional<fs::path> folder;
    return folder;
}
}  // namespace

const fs::path& Paths::dataFolder() {
    // The default is only named here, not created; PrefsStore::write() makes its folder when it
    // saves.
    if (!data()) data() = defaultData();
    return *data();
}

void Paths::setDataFolder(fs::path folder) {
    if (folder.empty()) {
        data() = defaultData();
        return;
    }
    // Created before it is stored: when this throws, the folder used so far stays in use.
    fs::create_directories(folder);
    data() = std::move(folder);
}

void Paths::setDataFolder(fs::path folder, std::error_code& error) {
    error.clear();
    if (!folder.empty()) fs::create_directories(folder, error);
    if (folder.empty()) data() = defaultData();
    else data() = std::move(folder);
}

const fs::path& Paths::assetsFolder() {
    if (!assets()) assets() = defaultAssets();
    return *assets();
}

void Paths::setAssetsFolder(fs::path folder) {
    if (folder.empty())
        assets() = defaultAssets();
    else
        assets() = std::move(folder);
}

}  // namespace platform
