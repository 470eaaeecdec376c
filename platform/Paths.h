#pragma once
#include <filesystem>

namespace platform {

// Where the game reads its assets and keeps the player's data.
class Paths {
public:
    // Default: $RUMOWANA_DATA, else $XDG_DATA_HOME/rumowana, else $HOME/.local/share/rumowana.
    static const std::filesystem::path& dataFolder();
    // Creates the folder when missing (throws std::filesystem::filesystem_error when it cannot).
    // An empty path goes back to the default, read again from the environment.
    static void setDataFolder(std::filesystem::path folder);
    // The same, but a folder that cannot be created is still the one used (nothing of the run can
    // be kept there), and `error` says why.
    static void setDataFolder(std::filesystem::path folder, std::error_code& error);

    // Default: $RUMOWANA_ASSETS, else the assets folder of the source tree.
    static const std::filesystem::path& assetsFolder();
    // An empty path goes back to the default, read again from the environment.
    static void setAssetsFolder(std::filesystem::path folder);
};

}  // namespace platform
