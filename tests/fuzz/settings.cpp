// settings.conf: any file reads; making the local cipher pair keeps every setting the file had.
#include <fstream>

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/fuzz/Fuzz.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, before any setting is read: the environment variables named for these
    // keys are cleared, so the values compared below do not depend on the caller's environment.
    static const bool ready = [] {
        for (const char* key : {"server", "cipher_key", "cipher_iv", "screen_width"})
            unsetenv(Settings::environmentName(key).c_str());
        Paths::setDataFolder(fuzz::folder());
        return true;
    }();
    (void)ready;
    {
        // The enclosing block closes the stream, so the bytes are written out before reload.
        std::ofstream out(Settings::file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Settings::reload();
    const std::string server = Settings::get("server"), width = Settings::get("screen_width");
    const std::string key = Settings::get("cipher_key");
    try {
        // A throw ends the input as acceptable; the checks below apply only when the call
        // returned.
        Settings::ensureLocalCipher();
    } catch (const std::exception&) {
        fuzz::quiet();
        return 0;
    }
    // Loads the settings again, so the checks cover what was stored and not only what memory held.
    Settings::reload();
    fuzz::check(Settings::get("server") == server && Settings::get("screen_width") == width,
                "making the cipher pair keeps the other settings");
    if (!key.empty()) fuzz::check(Settings::get("cipher_key") == key, "a configured key is kept");
    fuzz::check(!Settings::get("cipher_key").empty() && !Settings::get("cipher_iv").empty(), "the pair exists");
    fuzz::quiet();
    return 0;
}
