#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/Raster.h"
#include "platform/Sequence.h"

// Saving the screen to the player's data folder and reading the picture back. Nothing in the game
// calls it; scene data may.
class ScreenShot {
public:
    ScreenShot() = delete;

    using Action = std::function<void()>;

    // What LoadScreenShot hands back: the texture, or why there is none. A missing file or bytes
    // that are not a PNG never pass for a loaded picture.
    struct LoadResult {
        std::optional<platform::Texture> texture;
        std::string error;  // empty when the texture is there
        explicit operator bool() const { return texture.has_value(); }
    };

    // The data folder + "/Screenshot.png", read from the data folder at each call.
    static std::string FilePath();
    static std::string FileName();  // "Screenshot.png"

    // At the end of the frame the engine writes the screen at its own size to FileName in the data
    // folder; then the log line and `action`.
    static platform::Sequence ICaptureScreenshot(Action action = {});
    // The screen scaled to 500 pixels high, written as PNG to FilePath two frame ends after the start.
    static platform::Sequence ITakeScreenShot(Action action = {});

    // The PNG at the path as a texture named "スクショ" (bilinear, clamped) of the given size, the
    // picture scaled to it; without a size 580 high and as wide as the screen's shape gives.
    static LoadResult LoadScreenShot();
    static LoadResult LoadScreenShot(const std::string& path);
    static LoadResult LoadScreenShot(int width, int height);
    static LoadResult LoadScreenShot(const std::string& path, int width, int height);
};
