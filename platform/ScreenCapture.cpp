/*
 * Paints the engine's drawn graphics into a raster and, on request, writes it as a PNG file.
 * captureScreen walks the draw order once, maps each rectangle from its canvas space to pixels and
 * paints over what is already there, so later graphics end up on top. Texts, pictures with a path
 * and plain graphics take separate branches. captureScreenToFile chains the capture and
 * writePngFile, turning exceptions into a log line and false.
 */
#include "platform/ScreenCapture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Png.h"
#include "platform/Screen.h"

namespace platform {
namespace {

uint8_t channel(float v) {
    if (!(v > 0)) return 0;  // NaN too
    return static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255));
}

Rgb rgbOf(const Color& c) { return {channel(c.r), channel(c.g), channel(c.b)}; }

// A stable colour per picture path, kept away from black and white so borders and texts show.
Rgb placeholderOf(const std::string& path, const Color& tint) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : path) h = (h ^ ch) * 16777619u;
    auto part = [&](int shift, float t) {
        // One hash byte maps to 72..224: 0 gives 72, 255 gives 72 + 152. The tint then multiplies
        // it, so a dark tint can still take the result below 72.
        const float base = (72 + static_cast<int>((h >> shift) & 0xFF) * 152 / 255) / 255.0f;
        return channel(base * std::clamp(t, 0.0f, 1.0f));
    };
    return {part(0, tint.r), part(8, tint.g), part(16, tint.b)};
}

// A canvas coordinate that cannot be drawn (NaN, far off the screen) must not reach an int.
int pixelEdge(float v, int limit) {
    if (std::isnan(v)) return 0;
    // The bounds lie well outside the screen, at -1282 and 1922 for a limit of 640, so infinities
    // convert and the visible part of a rectangle keeps its edges.
    const float bounded = std::clamp(v, -2.0f * limit - 2, 3.0f * limit + 2);
    // An edge at 10.5 gives 10, one at 10.6 gives 11. Start and exclusive end share this rule, so
    // rectangles that touch neither overlap nor leave a gap.
    return static_cast<int>(std::ceil(bounded - 0.5f));  // pixels whose centres lie inside
}

// The picture's name (the last part of its path) across the top of its placeholder, at most two
// lines of the font high, so a screenshot tells which picture a box stands for.
void drawPictureName(Raster& out, const PixelRect& px, const std::string& path, Rgb fill, float alpha, const BitmapFont& font) {
    constexpr int kInset = 2;
    const PixelRect box{px.x0 + kInset, px.y0 + kInset, px.x1 - kInset, std::min(px.y1 - kInset, px.y0 + kInset + 2 * font.lineHeight())};
    if (box.width() <= 0 || box.height() <= 0) return;
    // Weighted brightness in integers, the weights summing to 1000: a grey of 129 gets black ink,
    // 128 gets white.
    const bool light = fill.r * 299 + fill.g * 587 + fill.b * 114 > 128 * 1000;
    const Rgb ink = light ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // drawn.
    drawText(out, box, std::string_view(path).substr(path.find_last_of('/') + 1), ink, alpha, font);
}

}  // namespace

Raster captureScreen(const Engine& engine, int width, int height, const BitmapFont* font, bool nameEveryPicture) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("cannot capture a screen of " + std::to_string(width) + "x" +
                                    std::to_string(height) + " pixels");
    Raster out(width, height);

    for (const DrawnGraphic& it : engine.drawOrder()) {
        if (!(it.space.x > 0) || !(it.space.y > 0)) continue;
        const float s = std::min(width / it.space.x, height / it.space.y);
        const float ox = (width - it.space.x * s) / 2, oy = (height - it.space.y * s) / 2;
        // Canvas y grows upwards and raster rows downwards, so y1 gives the top row. A 640x960
        // space on a 640x1136 screen has s = 1 and oy = 88, and its full height covers rows 88 to
        // 1047.
        const PixelRect px{pixelEdge(ox + it.rect.x0 * s, width), pixelEdge(height - (oy + it.rect.y1 * s), height),
                           pixelEdge(ox + it.rect.x1 * s, width), pixelEdge(height - (oy + it.rect.y0 * s), height)};
        if (px.width() <= 0 || px.height() <= 0) continue;
        const Color& c = it.graphic->color;

        if (auto* text = dynamic_cast<const Text*>(it.graphic)) {
            drawText(out, px, text->text, rgbOf(c), c.a, font ? *font : BitmapFont::standard());
            continue;
        }
        auto* image = dynamic_cast<const Image*>(it.graphic);
        if (image && !image->picture().empty()) {
            const Rgb fill = placeholderOf(image->picture(), c);
            out.fill(px.x0, px.y0, px.x1, px.y1, fill, c.a);
            if (px.width() >= 3 && px.height() >= 3) {
                const Rgb edge{static_cast<uint8_t>(fill.r / 2), static_cast<uint8_t>(fill.g / 2),
                               static_cast<uint8_t>(fill.b / 2)};
                out.fill(px.x0, px.y0, px.x1, px.y0 + 1, edge, c.a);
                out.fill(px.x0, px.y1 - 1, px.x1, px.y1, edge, c.a);
                // The side strips skip the top and bottom rows, so a translucent edge is not
                // blended twice at the corners.
                out.fill(px.x0, px.y0 + 1, px.x0 + 1, px.y1 - 1, edge, c.a);
                out.fill(px.x1 - 1, px.y0 + 1, px.x1, px.y1 - 1, edge, c.a);
            }
            drawPictureName(out, px, image->picture(), fill, c.a, font ? *font : BitmapFont::standard());
            continue;
        }
        out.fill(px.x0, px.y0, px.x1, px.y1, rgbOf(c), c.a);
        if (image && nameEveryPicture && !image->element().name().empty())
            drawPictureName(out, px, image->element().name(), rgbOf(c), c.a, font ? *font : BitmapFont::standard());
    }
    return out;
}

Raster captureScreen(const Engine& engine) { return captureScreen(engine, Screen::width(), Screen::height()); }

void writePngFile(const std::filesystem::path& file, const Raster& picture) {
    // Encoding comes before the open, which truncates: a picture that fails to encode leaves an
    // existing file untouched.
    const std::string bytes = encodePng(picture);
    // The data folder may not exist yet on a fresh machine; a failure here shows at the open.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(file.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot open " + file.string() + " for writing: " + std::strerror(errno));
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    // Buffered bytes may be written only at the close, so its result counts too. release() gives
    // up ownership first, so Closer does not close the file a second time.
    if (std::fclose(f.release()) != 0)
        throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
}

bool captureScreenToFile(const Engine& engine, const std::filesystem::path& file, bool nameEveryPicture) {
    try {
        writePngFile(file, captureScreen(engine, Screen::width(), Screen::height(), nullptr, nameEveryPicture));
        return true;
    } catch (const std::exception& e) {
        Log::error("screen capture failed: " + std::string(e.what()));
        return false;
    }
}

}  // namespace platform
