#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Raster.h"

namespace platform {

// One character of a bitmap font: up to 16 x 16 font pixels, bit 15 of a row is its leftmost pixel.
struct Glyph {
    int width = 8;
    int height = 16;
    std::array<uint16_t, 16> rows{};
    bool on(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ((rows[y] >> (15 - x)) & 1) != 0;
    }
};

// A fixed-height bitmap font for drawing names and texts into screen captures.
class BitmapFont {
public:
    // Glyphs of a GNU Unifont .hex file: "XXXX:" then 32 (8 x 16) or 64 (16 x 16) hex digits a
    // line. Lines of any other form are skipped; nullopt when the file cannot be read or holds no
    // glyph.
    static std::optional<BitmapFont> fromHexFile(const std::filesystem::path& file);
    static BitmapFont fromHexText(std::string_view text, std::string source);
    // Printable ASCII in 8 x 8 cells; every other character is a box with a question mark.
    static const BitmapFont& builtin();
    // The first candidate that reads as a font, else the built-in one.
    static BitmapFont firstReadable(const std::vector<std::filesystem::path>& candidates);
    // Where Debian's unifont package puts its glyphs, the Japanese forms first.
    static const std::vector<std::filesystem::path>& unifontFiles();
    // firstReadable(unifontFiles()), read once on first use. The game runs without the files.
    static const BitmapFont& standard();

    int lineHeight() const { return lineHeight_; }
    const std::string& source() const { return source_; }  // the file, or "built-in"
    size_t size() const { return glyphs_.size(); }
    bool has(char32_t c) const { return index_.count(c) != 0; }
    // The glyph of c, or the font's box for a character it lacks.
    const Glyph& glyph(char32_t c) const;

private:
    BitmapFont(int lineHeight, std::string source);
    void add(char32_t c, const Glyph& g);

    int lineHeight_;
    std::string source_;
    std::vector<Glyph> glyphs_;
    std::unordered_map<char32_t, uint32_t> index_;
    Glyph missing_;
};

// Code points of UTF-8 text; each malformed sequence reads as U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// Pixels x0 <= x < x1, y0 <= y < y1, rows from the top.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

// Draws text into box: lines broken at "\n" and wherever the box is full, centred, at the
// largest whole scale (lines up to 64 pixels high) at which every line fits, else at scale 1
// cut at the box. Each glyph gets a one-pixel outline in black or white, whichever stands off
// from the text's colour, so it stays legible over any picture.
void drawText(Raster& target, const PixelRect& box, std::string_view utf8, Rgb color, float alpha,
              const BitmapFont& font);

}  // namespace platform
