#include "shell/front/WholeNumber.h"

#include <charconv>

#include "platform/Log.h"
#include "platform/Prefs.h"

namespace front_settings {

std::optional<int> 整数として読む(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int 整数設定(const std::string& key, int def) {
    if (!platform::Prefs::hasKey(key)) return def;
    const std::string text = platform::Prefs::getString(key, std::to_string(def));
    if (auto v = 整数として読む(text)) return *v;
    platform::Log::warning("設定値が整数ではないので既定値を使います name=" + key + " value=" + text +
                           " 既定値=" + std::to_string(def));
    return def;
}

}  // namespace front_settings
