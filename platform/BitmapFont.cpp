/*
 * Builds bitmap fonts from hex text or from the letter art below, and draws UTF-8 text with them,
 * centred in a box. Both sources fill a font through add, and a lookup that finds nothing gives
 * the question box instead of an error. The standard font comes from the first usable file, or
 * else from the built-in letters. To draw, the bytes are decoded to characters, broken into lines
 * at the largest scale that fits, marked in a mask and blended with an outline. Painting and
 * loading must agree on the form of a glyph row: 16 bits, leftmost column in the highest.
 */
#include "platform/BitmapFont.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

// Our own 5 x 8 letter forms in 8 x 8 cells: eight rows, '#' on, row 7 for descenders.
struct Art {
    char c;
    // Rows from top to bottom, parted by '|', five columns each; paint takes '#' as on and other
    // characters as off.
    const char* rows;
};
constexpr Art kAscii[] = {
    {' ', ".....|.....|.....|.....|.....|.....|.....|....."},
    {'!', "..#..|..#..|..#..|..#..|..#..|.....|..#..|....."},
    {'"', ".#.#.|.#.#.|.....|.....|.....|.....|.....|....."},
    {'#', ".#.#.|.#.#.|#####|.#.#.|#####|.#.#.|.#.#.|....."},
    {'$', "..#..|.####|#.#..|.###.|..#.#|####.|..#..|....."},
    {'%', "##...|##..#|...#.|..#..|.#...|#..##|...##|....."},
    {'&', ".##..|#..#.|#.#..|.#...|#.#.#|#..#.|.##.#|....."},
    {'\'', "..#..|..#..|.....|.....|.....|.....|.....|....."},
    {'(', "...#.|..#..|.#...|.#...|.#...|..#..|...#.|....."},
    {')', ".#...|..#..|...#.|...#.|...#.|..#..|.#...|....."},
    {'*', ".....|..#..|#.#.#|.###.|#.#.#|..#..|.....|....."},
    {'+', ".....|..#..|..#..|#####|..#..|..#..|.....|....."},
    {',', ".....|.....|.....|.....|.....|.##..|..#..|.#..."},
    {'-', ".....|.....|.....|#####|.....|.....|.....|....."},
    {'.', ".....|.....|.....|.....|.....|.##..|.##..|....."},
    {'/', "....#|....#|...#.|..#..|.#...|#....|#....|....."},
    {'0', ".###.|#...#|#..##|#.#.#|##..#|#...#|.###.|....."},
    {'1', "..#..|.##..|..#..|..#..|..#..|..#..|.###.|....."},
    {'2', ".###.|#...#|....#|...#.|..#..|.#...|#####|....."},
    {'3', "#####|...#.|..#..|...#.|....#|#...#|.###.|....."},
    {'4', "...#.|..##.|.#.#.|#..#.|#####|...#.|...#.|....."},
    {'5', "#####|#....|####.|....#|....#|#...#|.###.|....."},
    {'6', "..##.|.#...|#....|####.|#...#|#...#|.###.|....."},
    {'7', "#####|....#|...#.|..#..|.#...|.#...|.#...|....."},
    {'8', ".###.|#...#|#...#|.###.|#...#|#...#|.###.|....."},
    {'9', ".###.|#...#|#...#|.####|....#|...#.|.##..|....."},
    {':', ".....|.##..|.##..|.....|.##..|.##..|.....|....."},
    {';', ".....|.##..|.##..|.....|.##..|..#..|.#...|....."},
    {'<', "...#.|..#..|.#...|#....|.#...|..#..|...#.|....."},
    {'=', ".....|.....|#####|.....|#####|.....|.....|....."},
    {'>', ".#...|..#..|...#.|....#|...#.|..#..|.#...|....."},
    {'?', ".###.|#...#|....#|...#.|..#..|.....|..#..|....."},
    {'@', ".###.|#...#|....#|.##.#|#.#.#|#.#.#|.###.|....."},
    {'A', ".###.|#...#|#...#|#####|#...#|#...#|#...#|....."},
    {'B', "####.|#...#|#...#|####.|#...#|#...#|####.|....."},
    {'C', ".###.|#...#|#....|#....|#....|#...#|.###.|....."},
    {'D', "###..|#..#.|#...#|#...#|#...#|#..#.|###..|....."},
    {'E', "#####|#....|#....|####.|#....|#....|#####|....."},
    {'F', "#####|#....|#....|####.|#....|#....|#....|....."},
    {'G', ".###.|#...#|#....|#.###|#...#|#...#|.####|....."},
    {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#|....."},
    {'I', ".###.|..#..|..#..|..#..|..#..|..#..|.###.|....."},
    {'J', "..###|...#.|...#.|...#.|...#.|#..#.|.##..|....."},
    {'K', "#...#|#..#.|#.#..|##...|#.#..|#..#.|#...#|....."},
    {'L', "#....|#....|#....|#....|#....|#....|#####|....."},
    {'M', "#...#|##.##|#.#.#|#.#.#|#...#|#...#|#...#|....."},
    {'N', "#...#|#...#|##..#|#.#.#|#..##|#...#|#...#|....."},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|.###.|....."},
    {'P', "####.|#...#|#...#|####.|#....|#....|#....|....."},
    {'Q', ".###.|#...#|#...#|#...#|#.#.#|#..#.|.##.#|....."},
    {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#|....."},
    {'S', ".####|#....|#....|.###.|....#|....#|####.|....."},
    {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#..|....."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|.###.|....."},
    {'V', "#...#|#...#|#...#|#...#|#...#|.#.#.|..#..|....."},
    {'W', "#...#|#...#|#...#|#.#.#|#.#.#|#.#.#|.#.#.|....."},
    {'X', "#...#|#...#|.#.#.|..#..|.#.#.|#...#|#...#|....."},
    {'Y', "#...#|#...#|.#.#.|..#..|..#..|..#..|..#..|....."},
    {'Z', "#####|....#|...#.|..#..|.#...|#....|#####|....."},
    {'[', ".###.|.#...|.#...|.#...|.#...|.#...|.###.|....."},
    {'\\', "#....|#....|.#...|..#..|...#.|....#|....#|....."},
    {']', ".###.|...#.|...#.|...#.|...#.|...#.|.###.|....."},
    {'^', "..#..|.#.#.|#...#|.....|.....|.....|.....|....."},
    {'_', ".....|.....|.....|.....|.....|.....|.....|#####"},
    {'`', ".#...|..#..|.....|.....|.....|.....|.....|....."},
    {'a', ".....|.....|.###.|....#|.####|#...#|.####|....."},
    {'b', "#....|#....|#.##.|##..#|#...#|#...#|####.|....."},
    {'c', ".....|.....|.###.|#....|#....|#...#|.###.|....."},
    {'d', "....#|....#|.##.#|#..##|#...#|#...#|.####|....."},
    {'e', ".....|.....|.###.|#...#|#####|#....|.###.|....."},
    {'f', "..##.|.#..#|.#...|###..|.#...|.#...|.#...|....."},
    {'g', ".....|.....|.####|#...#|#...#|.####|....#|.###."},
    {'h', "#....|#....|#.##.|##..#|#...#|#...#|#...#|....."},
    {'i', "..#..|.....|.##..|..#..|..#..|..#..|.###.|....."},
    {'j', "...#.|.....|..##.|...#.|...#.|...#.|#..#.|.##.."},
    {'k', "#....|#....|#..#.|#.#..|##...|#.#..|#..#.|....."},
    {'l', ".##..|..#..|..#..|..#..|..#..|..#..|.###.|....."},
    {'m', ".....|.....|##.#.|#.#.#|#.#.#|#...#|#...#|....."},
    {'n', ".....|.....|#.##.|##..#|#...#|#...#|#...#|....."},
    {'o', ".....|.....|.###.|#...#|#...#|#...#|.###.|....."},
    {'p', ".....|.....|####.|#...#|#...#|####.|#....|#...."},
    {'q', ".....|.....|.####|#...#|#...#|.####|....#|....#"},
    {'r', ".....|.....|#.##.|##..#|#....|#....|#....|....."},
    {'s', ".....|.....|.####|#....|.###.|....#|####.|....."},
    {'t', ".#...|.#...|###..|.#...|.#...|.#..#|..##.|....."},
    {'u', ".....|.....|#...#|#...#|#...#|#..##|.##.#|....."},
    {'v', ".....|.....|#...#|#...#|#...#|.#.#.|..#..|....."},
    {'w', ".....|.....|#...#|#...#|#.#.#|#.#.#|.#.#.|....."},
    {'x', ".....|.....|#...#|.#.#.|..#..|.#.#.|#...#|....."},
    {'y', ".....|.....|#...#|#...#|#...#|.####|....#|.###."},
    {'z', ".....|.....|#####|...#.|..#..|.#...|#####|....."},
    {'{', "...##|..#..|..#..|.#...|..#..|..#..|...##|....."},
    {'|', "..#..|..#..|..#..|..#..|..#..|..#..|..#..|....."},
    {'}', "##...|..#..|..#..|...#.|..#..|..#..|##...|....."},
    {'~', ".....|.....|.#...|#.#.#|...#.|.....|.....|....."},
};

// Rows of '#' art, placed from column x0 and row y0 of the glyph.
void paint(Glyph& g, const char* art, int x0, int y0) {
    int x = x0, y = y0;
    for (const char* p = art; *p; ++p) {
        if (*p == '|') {
            ++y;
            x = x0;
            continue;
        }
        // Column 0 is the highest bit, so a '#' at x = 1 sets 0x4000. Bits are only added, which
        // lets the question mark be painted into its box without harming the frame.
        if (*p == '#' && x >= 0 && x < 16 && y >= 0 && y < 16) g.rows[y] |= static_cast<uint16_t>(1u << (15 - x));
        ++x;
    }
}

// A box with a question mark in it: plainly "a character this font lacks". One column stays
// blank so that a run of them reads as separate boxes.
Glyph questionBox(int height) {
    Glyph g;
    g.width = 8;
    g.height = height;
    // 0xFE00 sets columns 0 to 6 and 0x8200 just columns 0 and 6, so column 7 is the blank one.
    for (int y = 0; y < height; ++y) g.rows[y] = y == 0 || y == height - 1 ? 0xFE00 : 0x8200;
    // The seven-row mark is centred: at height 16 it fills rows 4 to 10. A cell of height 8 has
    // only rows 1 to 6 inside the frame, hence the mark with one row less.
    if (height >= 12) paint(g, ".###.|#...#|....#|...#.|..#..|.....|..#..", 1, (height - 7) / 2);
    else paint(g, ".###.|#...#|...#.|..#..|.....|..#..", 1, 1);
    return g;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool hexNumber(std::string_view s, uint32_t& out) {
    // Eight digits are the most that fit 32 bits, so the sum below cannot overflow. After a bad
    // digit, out holds a partial value, so callers must test the result before using it.
    if (s.empty() || s.size() > 8) return false;
    out = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        out = out * 16 + static_cast<uint32_t>(d);
    }
    return true;
}

}  // namespace

BitmapFont::BitmapFont(int lineHeight, std::string source)
    : lineHeight_(lineHeight), source_(std::move(source)), missing_(questionBox(lineHeight)) {}

void BitmapFont::add(char32_t c, const Glyph& g) {
    // index_ maps a character to its place in glyphs_. The current size is the place a new glyph
    // will get, so it has to be read before push_back; for a known character emplace changes
    // nothing and gives the old place.
    auto [it, fresh] = index_.emplace(c, static_cast<uint32_t>(glyphs_.size()));
    if (fresh) glyphs_.push_back(g);
    else glyphs_[it->second] = g;  // a later line for the same character wins
}

// The reference points into the font, so don't keep it beyond the font's life or across a later
// add.
const Glyph& BitmapFont::glyph(char32_t c) const {
    auto it = index_.find(c);
    return it == index_.end() ? missing_ : glyphs_[it->second];
}

// Each line is a hex code, a colon and 16 rows of hex bits from the top down: 32 digits make a
// glyph 8 wide, 64 one 16 wide. A line of another shape is skipped by itself, so one bad line does
// not cost the rest of the font.
BitmapFont BitmapFont::fromHexText(std::string_view text, std::string source) {
    BitmapFont font(16, std::move(source));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a newline this is one past the size, which still ends the loop.
        pos = end + 1;
        // With CRLF line ends the '\r' would make the bits 33 or 65 characters long and the line
        // would be skipped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        uint32_t code = 0;
        if (!hexNumber(line.substr(0, colon), code) || code > 0x10FFFF) continue;
        const std::string_view bits = line.substr(colon + 1);
        if (bits.size() != 32 && bits.size() != 64) continue;
        Glyph g;
        g.width = bits.size() == 32 ? 8 : 16;
        g.height = 16;
        const size_t perRow = bits.size() / 16;
        bool ok = true;
        for (int y = 0; y < 16 && ok; ++y) {
            uint32_t row = 0;
            ok = hexNumber(bits.substr(y * perRow, perRow), row);
            // Two digits cover only the left eight columns, so they move to the high byte: 3C
            // becomes 0x3C00.
            g.rows[y] = static_cast<uint16_t>(perRow == 2 ? row << 8 : row);
        }
        if (ok) font.add(static_cast<char32_t>(code), g);
    }
    return font;
}

std::optional<BitmapFont> BitmapFont::fromHexFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form reports a path that can't be examined as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    BitmapFont font = fromHexText(text.str(), file.string());
    // A file with no usable glyph counts as no font, so firstReadable moves on to the next
    // candidate.
    if (font.size() == 0) return std::nullopt;
    return font;
}

const BitmapFont& BitmapFont::builtin() {
    // Built on the first call and kept from then on; the language runs this initialiser once even
    // if several threads arrive together.
    static const BitmapFont font = [] {
        BitmapFont f(8, "built-in");
        for (const Art& a : kAscii) {
            Glyph g;
            g.width = 8;
            g.height = 8;
            // The art takes columns 1 to 5 of the 8, and the blank ones on both sides keep
            // neighbouring letters apart.
            paint(g, a.rows, 1, 0);
            f.add(static_cast<unsigned char>(a.c), g);
        }
        return f;
    }();
    return font;
}

BitmapFont BitmapFont::firstReadable(const std::vector<std::filesystem::path>& candidates) {
    // The order of the candidates is the order of preference. When none can be used, the caller
    // gets a copy of the built-in font.
    for (const auto& file : candidates)
        if (auto font = fromHexFile(file)) return std::move(*font);
    return builtin();
}

const std::vector<std::filesystem::path>& BitmapFont::unifontFiles() {
    static const std::vector<std::filesystem::path> files{"/usr/share/unifont/unifont_jp.hex",
                                                          "/usr/share/unifont/unifont.hex"};
    return files;
}

const BitmapFont& BitmapFont::standard() {
    // The files are looked for on the first call only; a font installed later is not noticed by a
    // running program.
    static const BitmapFont font = firstReadable(unifontFiles());
    return font;
}

// Broken input never fails: each bad sequence becomes one U+FFFD and decoding goes on behind it.
// Every pass consumes at least one byte and adds one character, so reserving the byte count is
// enough.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        // min is the smallest code point that needs this many bytes. A lower result is an overlong
        // form and is refused, as with C0 80, which would spell 0 in two bytes.
        char32_t cp = 0, min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            // For E3 81 82 the lead byte gives 0x3, and the two others add six bits each: 0x3042.
            len = 3, cp = b0 & 0x0F, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07, min = 0x10000;
        }
        // Counts the lead byte too, and stops before a byte that doesn't continue the sequence, so
        // that byte is decoded afresh: E3 81 41 gives U+FFFD and then 'A'.
        int got = 1;
        while (len && got < len && i + got < s.size() && (static_cast<unsigned char>(s[i + got]) & 0xC0) == 0x80)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + got++]) & 0x3F);
        if (!len || got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i += got;  // the bytes read so far belong to the broken sequence
            continue;
        }
        out.push_back(cp);
        i += got;
    }
    return out;
}

namespace {

struct Line {
    std::u32string chars;
    // Kept equal to the sum of the glyph widths of chars, so centring a line needs no second
    // measuring.
    int width = 0;  // font pixels
};

// Lines broken at "\n" and before any character that would pass maxWidth (font pixels).
std::vector<Line> layout(const std::u32string& text, const BitmapFont& font, int maxWidth) {
    // Starting with one line keeps back() valid from the first character. A newline at the end of
    // the text leaves an empty last line, which counts towards the height.
    std::vector<Line> lines(1);
    for (char32_t c : text) {
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        if (c == U'\r') continue;
        const int w = font.glyph(c).width;
        // With maxWidth 20 and glyphs 8 wide, two make 16 and a third would make 24, so it starts
        // a new line. The test for a width above 0 lets a glyph wider than maxWidth stand alone
        // without an empty line before it.
        if (lines.back().width > 0 && lines.back().width + w > maxWidth) lines.emplace_back();
        lines.back().chars.push_back(c);
        lines.back().width += w;
    }
    return lines;
}

}  // namespace

void drawText(Raster& target, const PixelRect& box, std::string_view utf8, Rgb color, float alpha,
              const BitmapFont& font) {
    // Written as !(alpha > 0) so that NaN is turned away too.
    if (box.width() <= 0 || box.height() <= 0 || !(alpha > 0)) return;
    const std::u32string text = decodeUtf8(utf8);
    if (text.empty()) return;

    const int lh = font.lineHeight();
    // Begins with lines about 64 pixels high: scale 8 for a line height of 8, scale 4 for 16. The
    // lower bound of 1 serves fonts taller than 64.
    int scale = std::max(1, 64 / lh);
    std::vector<Line> lines;
    for (;; --scale) {
        // Line breaks depend on the scale, so they are worked out again at each one. A box 100
        // wide holds 12 font pixels at scale 8, one glyph of width 8, but 50 at scale 2, six such
        // glyphs.
        lines = layout(text, font, std::max(1, box.width() / scale));
        int widest = 0;
        for (auto& l : lines) widest = std::max(widest, l.width);
        const bool fits = widest * scale <= box.width() && static_cast<int>(lines.size()) * lh * scale <= box.height();
        // Scale 1 is accepted even when the text doesn't fit; what sticks out of the box is cut
        // off by the mask.
        if (fits || scale == 1) break;
    }

    // The weights add up to 1000, so channels up to 255 give at most 255. Pure green comes to 149
    // and gets a black outline, pure red to 76 and a white one.
    const int luminance = (299 * color.r + 587 * color.g + 114 * color.b) / 1000;
    const Rgb outline = luminance > 127 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    const int blockHeight = static_cast<int>(lines.size()) * lh * scale;
    // Text taller than the box makes this offset negative, so it loses lines at both the top and
    // the bottom.
    const int top = box.y0 + (box.height() - blockHeight) / 2;

    // Glyph pixels first as a mask over the visible part of the box, so an outline never covers
    // a neighbouring glyph.
    const PixelRect clip{std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, target.width()),
                         std::min(box.y1, target.height())};
    // Must come before the mask is sized: a negative width or height would turn into a huge
    // size_t.
    if (clip.width() <= 0 || clip.height() <= 0) return;
    const int mw = clip.width(), mh = clip.height();
    std::vector<uint8_t> mask(static_cast<size_t>(mw) * mh, 0);
    // Takes target coordinates and drops those outside the clip, so the glyph loops need no bounds
    // of their own.
    auto mark = [&](int x, int y) {
        if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1)
            mask[static_cast<size_t>(y - clip.y0) * mw + (x - clip.x0)] = 1;
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        int x = box.x0 + (box.width() - line.width * scale) / 2;
        const int y = top + static_cast<int>(li) * lh * scale;
        // Only saves work; mark would drop these pixels anyway.
        if (y >= clip.y1 || y + lh * scale <= clip.y0) continue;
        for (char32_t c : line.chars) {
            const Glyph& g = font.glyph(c);
            // Centres a glyph lower than the line. Halving before scaling keeps the offset on
            // whole font pixels.
            const int gy = y + (lh - g.height) / 2 * scale;
            for (int py = 0; py < g.height; ++py)
                for (int px = 0; px < g.width; ++px)
                    if (g.on(px, py))
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx) mark(x + px * scale + sx, gy + py * scale + sy);
            x += g.width * scale;
        }
    }
    // Takes coordinates from the corner of the clip, unlike mark. Outside counts as off, so the
    // neighbour search below can step over the border.
    auto masked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mw && y < mh && mask[static_cast<size_t>(y) * mw + x] != 0;
    };
    for (int y = 0; y < mh; ++y)
        for (int x = 0; x < mw; ++x) {
            // Each pixel is blended at most once, as text or as outline, so a translucent colour
            // is not laid on twice.
            if (masked(x, y)) {
                target.blend(clip.x0 + x, clip.y0 + y, color, alpha);
                continue;
            }
            // A pixel next to a glyph pixel, diagonals included, becomes outline, one target pixel
            // thick at any scale. Nothing is drawn beyond the clip, so a glyph touching its border
            // has no outline on that side.
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = masked(x + dx, y + dy);
            if (edge) target.blend(clip.x0 + x, clip.y0 + y, outline, alpha);
        }
}

}  // namespace platform
