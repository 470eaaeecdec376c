#pragma once
#include <string>

namespace platform {

// What an Android device reports through its display metrics.
struct DisplayMetrics {
    float density = 2;
    int densityDpi = 320;
    int heightPixels = 1136;
    int widthPixels = 640;
    float scaledDensity = 2;
    float xdpi = 320;
    float ydpi = 320;
};

// The device screen. There is no device here: the size and metrics come from the settings
// ("screen_width", "screen_height", "density", "density_dpi", "scaled_density", "xdpi", "ydpi"),
// read at each call so a test or the player can change them.
class Screen {
public:
    static int width();
    static int height();
    static DisplayMetrics displayMetrics();
    // A float the way the game's own runtime writes it: 2 -> "2", 2.5 -> "2.5", up to seven digits.
    static std::string formatFloat(float v);
};

}  // namespace platform
