#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Settings of the build and the machine (house server address, cipher pair). Looked up in this order:
// the environment variable RUMOWANA_<KEY in upper case> (an empty one counts as unset), an in-memory
// override (set), the file Paths::dataFolder()/"settings.conf", else the default.
// File lines are `key = value`; lines starting with # and blank lines are skipped; the first = splits,
// so a value may hold = or #. All calls are thread-safe.
class Settings {
public:
    static std::string get(const std::string& key, const std::string& def = "");
    static void set(const std::string& key, const std::string& value);  // in-memory override (tests, the player)
    static void clearOverrides();
    static void reload();  // re-read the file
    // A local set-up: when no cipher_key/cipher_iv is configured anywhere, make a random pair of 32 printable
    // ASCII characters (letters and digits) once and write them to settings.conf in the data folder (0600), so
    // the player and the local house server share them. Only a missing one of the two is made; the rest of
    // the file is kept. Returns true when it made something. When the file cannot be written (a read-only
    // folder), the pair is made in memory for this run only, with a warning.
    // Also, at every start: temporary files a killed writer left ("settings.conf.tmp<pid>", each holding a
    // pair) are removed, and a settings.conf holding the pair but open to others is made private (0600).
    static bool ensureLocalCipher();

    // The file the settings come from (in the current data folder).
    static std::filesystem::path file();
    // The environment variable that overrides a key: "cipher_key" -> "RUMOWANA_CIPHER_KEY".
    static std::string environmentName(const std::string& key);
};

}  // namespace platform
