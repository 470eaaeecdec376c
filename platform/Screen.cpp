#include "platform/Screen.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace platform {
namespace {

// A setting that does not read as a number keeps the default, loudly: a typo in the settings
// must not pass for a real device.
template <class T>
T number(const char* key, T def) {
    const std::string text = Settings::get(key, "");
    if (text.empty()) return def;
    T v{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    bool ok = ec == std::errc() && p == end;
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
    if (!ok) {
        Log::warning("screen setting '" + std::string(key) + "' is not a number: '" + text + "'; using " +
                     (std::is_floating_point_v<T> ? Screen::formatFloat(static_cast<float>(def))
                                                  : std::to_string(def)));
        return def;
    }
    return v;
}

}  // namespace

int Screen::width() { return number("screen_width", 640); }
int Screen::height() { return number("screen_height", 1136); }

DisplayMetrics Screen::displayMetrics() {
    DisplayMetrics m;
    m.density = number("density", 2.0f);
    m.densityDpi = number("density_dpi", 320);
    m.heightPixels = height();
    m.widthPixels = width();
    m.scaledDensity = number("scaled_density", 2.0f);
    m.xdpi = number("xdpi", 320.0f);
    m.ydpi = number("ydpi", 320.0f);
    return m;
}

std::string Screen::formatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    return buf;  // "%G" already drops trailing zeros and writes "1E+07" the same way
}

}  // namespace platform
