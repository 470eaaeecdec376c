/*
 * Saves the screen as a PNG in the data folder and reads a PNG back as a texture. Both savers are
 * coroutines that wait for the frame's end before they touch the screen: one leaves the writing to
 * the engine, the other captures, scales and writes the picture itself. The loaders that lack a
 * path or a size fill it in and end in the one that takes both, which reports a failure through
 * the error text of its result.
 */
#include "framework/util/ScreenShot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/ScreenCapture.h"
#include "platform/Screen.h"

using platform::Log;

namespace {

const std::string kPrefix = "ScreenshotPath---->";

// The width that keeps the screen's shape at the given height, cut to a whole number.
int widthFor(int height) {
    const int sw = platform::Screen::width(), sh = platform::Screen::height();
    if (sw < 1 || sh < 1) return 0;  // a broken screen setting; the size check refuses it
    // On a 640 x 1136 screen a height of 500 gives 500 / 1136 * 640 = 281.69, cut to 281.
    const float w = static_cast<float>(height) / static_cast<float>(sh) * static_cast<float>(sw);
    // Compared as floats before the cast, because converting a float beyond int's range is
    // undefined. The kMaxSide + 1 given instead is a width that the size check in LoadScreenShot
    // refuses.
    return w < static_cast<float>(platform::Raster::kMaxSide) ? static_cast<int>(w) : platform::Raster::kMaxSide + 1;
}

// Closes the descriptor on each way out of the loader, early returns included; the negative value
// of a failed open is left alone.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string ScreenShot::FilePath() { return platform::Paths::dataFolder().string() + "/" + FileName(); }

std::string ScreenShot::FileName() { return "Screenshot.png"; }

platform::Sequence ScreenShot::ICaptureScreenshot(Action action) {
    co_await platform::endOfFrame();
    platform::captureScreenToFile(platform::Engine::current(), platform::Paths::dataFolder() / FileName());
    Log::info(kPrefix + FilePath());
    if (action) action();
}

platform::Sequence ScreenShot::ITakeScreenShot(Action action) {
    co_await platform::endOfFrame();
    platform::Raster shot = platform::captureScreen(platform::Engine::current());
    const int height = 500;
    shot = platform::resizeBilinear(shot, widthFor(height), height);
    co_await platform::endOfFrame();
    const std::string path = FilePath();
    // The callback runs inside the try as well, so an exception from it is logged as a failure
    // here although the file has already been written.
    try {
        platform::writePngFile(path, shot);
        Log::info(kPrefix + path);
        if (action) action();
    } catch (const std::exception& e) {
        Log::warning(kPrefix + path);
        Log::warning(e.what());
    } catch (...) {
        Log::warning(kPrefix + path);
        Log::warning("unknown failure");
    }
}

ScreenShot::LoadResult ScreenShot::LoadScreenShot() { return LoadScreenShot(FilePath()); }

ScreenShot::LoadResult ScreenShot::LoadScreenShot(const std::string& path) {
    const int height = 580;
    return LoadScreenShot(path, widthFor(height), height);
}

ScreenShot::LoadResult ScreenShot::LoadScreenShot(int width, int height) {
    return LoadScreenShot(FilePath(), width, height);
}

ScreenShot::LoadResult ScreenShot::LoadScreenShot(const std::string& path, int width, int height) {
    LoadResult result;
    // Opening comes before the guarded read: a missing file goes to the caller unlogged.
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        result.error = "cannot open " + path + ": " + std::strerror(errno);
        return result;
    }
    std::string bytes;
    Log::info(kPrefix + path);
    char buffer[1 << 16];
    for (;;) {
        // A read may return less than the buffer holds, so only 0, the end of the file, ends the
        // loop.
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal broke in before any data came; the same read is simply tried again.
            if (errno == EINTR) continue;
            // The text is taken before logging, since calls made by the logger may overwrite
            // errno.
            const std::string why = std::strerror(errno);
            Log::warning(kPrefix + path);
            Log::warning(why);
            result.error = "cannot read " + path + ": " + why;
            return result;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }

    // The product is formed in long long so that two large sides cannot overflow an int. The file
    // has been read by now, so a read error is reported ahead of a bad size.
    if (width < 1 || height < 1 || width > platform::Raster::kMaxSide || height > platform::Raster::kMaxSide ||
        static_cast<long long>(width) * height > platform::Raster::kMaxPixels) {
        result.error = "cannot make a texture of " + std::to_string(width) + "x" + std::to_string(height);
        return result;
    }
    try {
        platform::Raster picture = platform::decodePng(bytes);
        if (picture.width() != width || picture.height() != height)
            picture = platform::resizeBilinear(picture, width, height);
        platform::Texture texture;
        texture.name = "スクショ";
        texture.pixels = std::move(picture);
        texture.filter = platform::FilterMode::Bilinear;
        texture.wrap = platform::WrapMode::Clamp;
        // Set last: an exception from decoding or scaling leaves the texture empty and only the
        // error filled.
        result.texture = std::move(texture);
    } catch (const std::exception& e) {
        result.error = path + ": " + e.what();
    }
    return result;
}
