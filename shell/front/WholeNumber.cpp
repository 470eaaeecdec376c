/*
 * Checks that the key exists before parsing its text, so an unset preference quietly gives the
 * default and just a stored, unreadable value logs a warning.
 */
#include "shell/front/WholeNumber.h"

#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Prefs.h"

namespace front_settings {

int 整数設定(const std::string& key, int def) {
    if (!platform::Prefs::hasKey(key)) return def;
    const std::string text = platform::Prefs::getString(key, std::to_string(def));
    if (auto v = platform::parseWholeNumber(text)) return *v;
    platform::Log::warning("設定値が整数ではないので既定値を使います name=" + key + " value=" + text +
                           " 既定値=" + std::to_string(def));
    return def;
}

}  // namespace front_settings
