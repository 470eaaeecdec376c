/*
 * Builds small UI scenes in an Engine, captures them into a Raster and compares single pixels or
 * counts of marked pixels with values worked out from the layout. Canvas coordinates start at the
 * centre with y up, while raster rows count down from the top, so expected rows are mirrored. The
 * later tests exercise the pieces beneath a capture on their own: bilinear resizing, reading
 * bitmap fonts with their built-in fallback, and UTF-8 decoding. Most tests build their own
 * Engine, but the log is shared and has to be cleared before its records are counted.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/BitmapFont.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Png.h"
#include "platform/ScreenCapture.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Channels are exactly 0 or 1, so the float colours and the byte colours below match without any
// rounding.
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};
constexpr Rgb kRedPx{255, 0, 0}, kBluePx{0, 0, 255}, kBlackPx{0, 0, 0};

// Truncates rather than rounds: 0.5 would give 127, while the blending test expects 128 from a
// capture. It is exact only for channels of 0 or 1, which is what its caller passes.
Rgb rgbOf(Color c) {
    return {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255), static_cast<uint8_t>(c.b * 255)};
}

// Returns the image so that a caller can go on to set its sprite, drawn flag or hit-test flag in
// the same expression.
Image& coloured(Element& e, Color c) {
    auto& img = picture(e);
    img.color = c;
    return img;
}

// A red wall and a blue box on it at canvas x 360..480, y 668..868 (y up): rows 268..467 on a
// 640 x 1136 screen.
struct Wall {
    // Runs after the member initialisers below, so the canvas already exists. The panel comes
    // first because later siblings are drawn over earlier ones; swapped, the wall would hide the
    // box.
    Wall() {
        coloured(panel(c, "bg_01"), kRed);
        coloured(box(c, "box", 100, 200, 120, 200), kBlue);
    }
    // Declaration order matters: scene is made from engine and c from scene, and both are
    // references to things made through engine.
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& c = canvas(scene, "Canvas");
};

// Probes the box's first and last pixels and their outer neighbours, so an edge that is off by one
// fails. The box's offset of 100, 200 from the centre 320, 568 gives x 320 + 100 - 60 = 360 and
// top row 1136 - 868 = 268.
TEST(ScreenCapture, DrawsEachGraphicInItsRectangleWithRowsFromTheTop) {
    Wall w;
    const Raster r = captureScreen(w.engine, 640, 1136);
    ASSERT_EQ(r.width(), 640);
    ASSERT_EQ(r.height(), 1136);
    struct Probe {
        int x, y;
        Rgb want;
    };
    // Row 700 would fall inside the box if rows followed canvas y without being flipped
    // (668..868), so red at 400, 700 proves the flip.
    for (auto p : std::vector<Probe>{{360, 268, kBluePx}, {479, 467, kBluePx}, {359, 268, kRedPx}, {480, 467, kRedPx},
                                     {360, 267, kRedPx}, {479, 468, kRedPx}, {400, 700, kRedPx}, {0, 0, kRedPx},
                                     {639, 1135, kRedPx}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(r.at(p.x, p.y), p.want);
    }
}

// At half size each edge halves: columns 360..480 become 180..240 and rows 268..468 become
// 134..234, with the end values just outside the box.
TEST(ScreenCapture, ScalesTheCanvasEvenlyAndCentresItOnOtherScreens) {
    Wall w;
    const Raster half = captureScreen(w.engine, 320, 568);
    EXPECT_EQ(half.at(180, 134), kBluePx);
    EXPECT_EQ(half.at(179, 134), kRedPx);
    EXPECT_EQ(half.at(180, 133), kRedPx);
    EXPECT_EQ(half.at(239, 233), kBluePx);
    EXPECT_EQ(half.at(240, 233), kRedPx);
    EXPECT_EQ(half.at(239, 234), kRedPx);

    // Wider than the canvas: black bars left and right, the canvas at scale 1 in the middle.
    const Raster wide = captureScreen(w.engine, 1280, 1136);
    // The height limits the scale to 1136 / 1136 = 1, which leaves (1280 - 640) / 2 = 320 black
    // columns on each side and the canvas in columns 320..959.
    EXPECT_EQ(wide.at(319, 600), kBlackPx);
    EXPECT_EQ(wide.at(320, 600), kRedPx);
    EXPECT_EQ(wide.at(959, 600), kRedPx);
    EXPECT_EQ(wide.at(960, 600), kBlackPx);
    EXPECT_EQ(wide.at(320 + 400, 350), kBluePx);
    EXPECT_EQ(wide.at(320 + 400, 700), kRedPx);
}

// Each case builds a screen where two graphics cover the canvas centre; the capture must show the
// one the hit test would give the press to (where the hit test sees it at all).
TEST(ScreenCapture, LaysGraphicsInTheHitTestsOrder) {
    // The graphics that compete in a case have different colours, so the colour alone tells which
    // one won.
    struct Case {
        const char* what;
        std::function<void(Engine&)> build;
        Color want;
        bool hitTestAgrees = true;
    };
    const std::vector<Case> cases{
        {"higher canvas over lower, though earlier in the scene",
         [](Engine& e) {
             auto& s = e.createScene("s");
             // The third argument is the sorting order. The front canvas is created first, so
             // going by creation order alone would wrongly put blue on top.
             coloured(panel(canvas(s, "Front", 5), "a"), kGreen);
             coloured(panel(canvas(s, "Back", 0), "b"), kBlue);
         },
         kGreen},
        {"later in the hierarchy over earlier",
         [](Engine& e) {
             auto& c = canvas(e.createScene("s"), "Canvas");
             coloured(panel(c, "a"), kBlue);
             coloured(box(c, "b", 0, 0, 50, 50), kGreen);
         },
         kGreen},
        {"a child over its parent",
         [](Engine& e) {
             auto& c = canvas(e.createScene("s"), "Canvas");
             auto& parent = panel(c, "parent");
             coloured(parent, kBlue);
             coloured(box(parent, "child", 0, 0, 50, 50), kGreen);
         },
         kGreen},
        {"later scene over earlier at the same sorting order",
         [](Engine& e) {
             coloured(panel(canvas(e.createScene("one"), "C1"), "a"), kBlue);
             coloured(panel(canvas(e.createScene("two"), "C2"), "b"), kGreen);
         },
         kGreen},
        {"lower canvas of a later scene stays under",
         [](Engine& e) {
             coloured(panel(canvas(e.createScene("one"), "C1", 3), "a"), kGreen);
             coloured(panel(canvas(e.createScene("two"), "C2", 1), "b"), kBlue);
         },
         kGreen},
        {"an undrawn graphic is skipped",
         [](Engine& e) {
             auto& c = canvas(e.createScene("s"), "Canvas");
             coloured(panel(c, "a"), kGreen);
             // This panel comes later and would cover the green one if it were drawn.
             coloured(panel(c, "b"), kBlue).setDrawn(false);
         },
         kGreen},
        {"an inactive element and its children are skipped",
         [](Engine& e) {
             auto& c = canvas(e.createScene("s"), "Canvas");
             coloured(panel(c, "a"), kGreen);
             auto& off = panel(c, "off");
             coloured(off, kBlue);
             coloured(panel(off, "inner"), kBlue);
             // Only the parent is switched off; the inner panel's own state is left alone, so it
             // has to be skipped because of its parent.
             off.setActive(false);
         },
         kGreen},
        {"a graphic the hit test ignores is still drawn",
         [](Engine& e) {
             auto& c = canvas(e.createScene("s"), "Canvas");
             coloured(panel(c, "a"), kBlue);
             // The press would go to the blue panel underneath, so this case turns the hit-test
             // comparison off.
             coloured(panel(c, "b"), kGreen).hitTest = false;
         },
         kGreen, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps the scenes of earlier cases out of the picture.
        Engine engine;
        c.build(engine);
        const Raster r = captureScreen(engine, 640, 1136);
        // The centre is the same point whether y counts up or down, since 1136 - 568 = 568, so the
        // capture and the hit test can use the same numbers.
        EXPECT_EQ(r.at(320, 568), rgbOf(c.want));
        if (c.hitTestAgrees) {
            auto hit = engine.hitTest({320, 568});
            // An assertion rather than an expectation, because the next line reads through the
            // pointer.
            ASSERT_NE(hit.graphic, nullptr);
            EXPECT_EQ(hit.graphic->color, c.want);
        }
    }
}

// Half-transparent white over black is 127.5 in each channel and must round up to 128. The second
// box is centred at x 320 + 200 = 520 and, with alpha 0, must leave the floor as it was.
TEST(ScreenCapture, BlendsByAlpha) {
    Engine engine;
    auto& c = canvas(engine.createScene("s"), "Canvas");
    coloured(panel(c, "floor"), kBlack);
    coloured(box(c, "half", 0, 0, 100, 100), {1, 1, 1, 0.5f});
    coloured(box(c, "none", 200, 0, 100, 100), {1, 1, 1, 0});
    const Raster r = captureScreen(engine, 640, 1136);
    EXPECT_EQ(r.at(320, 568), (Rgb{128, 128, 128}));
    EXPECT_EQ(r.at(520, 568), kBlackPx);
}

TEST(ScreenCapture, PicturesArePlaceholdersFromTheirPathTintedAndBordered) {
    Engine engine;
    auto& c = canvas(engine.createScene("s"), "Canvas");
    // Places a 100 x 100 picture x units from the canvas centre: -200 covers columns 70..169, and
    // the probe at column 120 lies in its middle, clear of the border.
    auto spriteAt = [&](const std::string& name, float x, const std::string& path, Color tint) {
        auto& img = coloured(box(c, name, x, 0, 100, 100), tint);
        img.sprite = Sprite{path, {0, 0, 100, 100}};
    };
    // The first and third pictures share a path and the second differs, which lets the test check
    // both that equal paths give equal colours and that different paths do not.
    spriteAt("a", -200, "Pictures/bg_01", kWhite);
    spriteAt("b", 0, "Pictures/bg_02", kWhite);
    spriteAt("c", 200, "Pictures/bg_01", kWhite);
    spriteAt("d", 0, "Pictures/x", kBlack);
    // Until this line the black picture lies exactly over "b" and, being later, would cover it.
    // Moving it up by 300 puts its centre at row 568 - 300 = 268.
    engine.findActive("d")->getComponent<RectLayout>()->anchoredPosition = {0, 300};  // off the probes above
    const Raster r = captureScreen(engine, 640, 1136);
    const Rgb a = r.at(120, 568), b = r.at(320, 568), same = r.at(520, 568);
    EXPECT_EQ(a, same);
    EXPECT_NE(a, b);
    EXPECT_NE(a, kBlackPx);
    // The border (first pixel of the box) is darker than the inside.
    const Rgb edge = r.at(70, 568);
    EXPECT_LT(edge.r + edge.g + edge.b, a.r + a.g + a.b);
    EXPECT_EQ(r.at(320, 268), kBlackPx);  // a black tint gives black whatever the path
}

// A placeholder 400 x 200 at the centre (pixels 120..520 x 468..668) carries its picture's name
// across its top, in ink that stands off from its colour, and nothing lower down.
TEST(ScreenCapture, PlaceholdersCarryTheirPicturesName) {
    // A light and a dark tint are both tried, since the ink has to stand out from either.
    for (const Color tint : {kWhite, Color{0.3f, 0.3f, 0.3f, 1}}) {
        SCOPED_TRACE(tint.r);
        Engine engine;
        auto& c = canvas(engine.createScene("s"), "Canvas");
        auto& img = coloured(box(c, "lid", 0, 0, 400, 200), tint);
        img.sprite = Sprite{"Images/Stage/st0/lid_closed", {0, 0, 400, 200}};
        const Raster r = captureScreen(engine, 640, 1136, &BitmapFont::builtin());
        // Sampled at row 600, well below the name, so it is the plain colour that the lower rows
        // are compared with.
        const Rgb fill = r.at(320, 600);
        // Two line heights below the first scanned row; with the built-in font's height of 8 this
        // is 486.
        const int strip = 470 + 2 * BitmapFont::builtin().lineHeight();
        int marks = 0, below = 0;
        // The scan starts two pixels inside the box on each side, which keeps the darker border
        // from counting as a mark or as a stray pixel.
        for (int y = 470; y < 666; ++y)
            for (int x = 122; x < 518; ++x) {
                const Rgb p = r.at(x, y);
                // Either pure black or pure white counts as ink, so the test does not fix which
                // one is used on which tint.
                if (y < strip) marks += p == kBlackPx || p == Rgb{255, 255, 255};
                else below += p != fill;
            }
        EXPECT_GT(marks, 100) << "the name is drawn";
        EXPECT_EQ(below, 0) << "the rest of the box is the placeholder's colour";
    }
    // The name is the path's last part: another folder, the same marks.
    auto capture = [](const std::string& path) {
        Engine engine;
        auto& c = canvas(engine.createScene("s"), "Canvas");
        auto& img = coloured(box(c, "lid", 0, 0, 400, 200), kBlack);
        img.sprite = Sprite{path, {0, 0, 400, 200}};
        return captureScreen(engine, 640, 1136, &BitmapFont::builtin());
    };
    const Raster a = capture("A/lid_closed"), b = capture("B/lid_closed"), other = capture("A/lid_open");
    int same = 0, differ = 0;
    for (int y = 470; y < 486; ++y)
        for (int x = 122; x < 518; ++x) {
            same += a.at(x, y) == b.at(x, y);
            differ += a.at(x, y) != other.at(x, y);
        }
    // Every scanned pixel must match: 518 - 122 = 396 columns by 486 - 470 = 16 rows.
    EXPECT_EQ(same, 396 * 16);
    EXPECT_GT(differ, 0);
}

// Asked to, a plain picture (no picture path: a coloured box) carries its object's name across its
// top as a placeholder does; otherwise it stays a plain box.
TEST(ScreenCapture, PlainPicturesCarryTheirObjectsNameWhenAsked) {
    Engine engine;
    auto& c = canvas(engine.createScene("s"), "Canvas");
    coloured(box(c, "lid", 0, 0, 400, 200), kBlack);
    // Counts pixels in the name strip that are not the box's black; the flag goes to the capture
    // and asks for object names.
    auto marks = [&](bool named) {
        const Raster r = captureScreen(engine, 640, 1136, &BitmapFont::builtin(), named);
        int n = 0;
        for (int y = 470; y < 470 + 2 * BitmapFont::builtin().lineHeight(); ++y)
            for (int x = 122; x < 518; ++x) n += r.at(x, y) != kBlackPx;
        return n;
    };
    EXPECT_EQ(marks(false), 0);
    EXPECT_GT(marks(true), 50);
}

struct Dark {
    int inside = 0, outside = 0;
};
// Splits the dark pixels into those inside and those outside the box, whose right and bottom edges
// are exclusive. A pixel is dark when its channels add up to 150 at most, so partly blended edges
// count too, such as 50, 50, 50.
Dark darkPixels(const Raster& r, const PixelRect& box) {
    Dark d;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const Rgb p = r.at(x, y);
            if (p.r + p.g + p.b > 150) continue;
            const bool in = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            ++(in ? d.inside : d.outside);
        }
    return d;
}

// A name on a white wall: text 300 x 60 at the canvas centre, pixels 170..470 x 538..598.
TEST(ScreenCapture, TextLeavesReadableMarksInsideItsRectangleOnly) {
    struct Case {
        const char* what;
        std::string text;
        Color color;
        const BitmapFont* font;
    };
    const std::vector<Case> cases{
        {"Japanese name, installed font", "透明_door", kBlack, nullptr},
        {"Japanese name, built-in font", "アイテムボックス", kBlack, &BitmapFont::builtin()},
        {"ASCII, built-in font", "bg_01", kBlack, &BitmapFont::builtin()},
        {"white text on white still shows by its outline", "透明_door", kWhite, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        auto& cv = canvas(engine.createScene("s"), "Canvas");
        // The wall must cover the whole screen: without it the black background would itself be
        // counted as dark pixels outside the label.
        coloured(panel(cv, "wall"), kWhite);
        auto& t = box(cv, "label", 0, 0, 300, 60).addComponent<Text>();
        t.text = c.text;
        t.color = c.color;
        const Raster r = captureScreen(engine, 640, 1136, c.font);
        // The label is 300 x 60 about 320, 568, hence columns 320 - 150 = 170 to 470 and rows 568
        // - 30 = 538 to 598.
        const Dark d = darkPixels(r, {170, 538, 470, 598});
        EXPECT_GT(d.inside, 100);
        EXPECT_EQ(d.outside, 0);
    }
}

TEST(ScreenCapture, RefusesAScreenWithoutPixels) {
    Engine engine;
    EXPECT_THROW(captureScreen(engine, 0, 100), std::invalid_argument);
    EXPECT_THROW(captureScreen(engine, 100, -1), std::invalid_argument);
    EXPECT_EQ(captureScreen(engine, 2, 2), Raster(2, 2));  // nothing on screen: black
}

// Owns a fresh folder for one test and removes it, with everything in it, when it goes out of
// scope, also when an assertion leaves the test early.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the final name over the X characters, so it needs a modifiable string
        // that ends in them.
        std::string pattern = (fs::temp_directory_path() / "rumowana-capture-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(ScreenCapture, WritesThePngAtTheScreensSizeOrLogsWhyNot) {
    Wall w;
    TempFolder dir;
    Log::clear();
    // The folder "new" does not exist yet, so the capture has to create it before writing.
    const fs::path file = dir.path() / "new" / "shot.png";
    ASSERT_TRUE(captureScreenToFile(w.engine, file));
    auto bytes = readFile(file);
    ASSERT_TRUE(bytes);
    const Raster r = decodePng(*bytes);
    // PNG is lossless, so the decoded file can be compared exactly with a direct capture; this
    // also pins the default size to 640 x 1136.
    EXPECT_EQ(r, captureScreen(w.engine, 640, 1136));
    EXPECT_TRUE(Log::records().empty());

    // A folder that already has the target's name makes the write fail whatever the user's rights
    // are.
    fs::create_directory(dir.path() / "taken.png");
    EXPECT_FALSE(captureScreenToFile(w.engine, dir.path() / "taken.png"));
    // Must stop the test when the count is wrong, because the next lines index the first record.
    ASSERT_EQ(Log::records().size(), 1u);
    EXPECT_EQ(Log::records()[0].level, LogLevel::Error);
    EXPECT_NE(Log::records()[0].text.find("taken.png"), std::string::npos);
}

// Output pixel x samples the source at (x + 0.5) * 2 / 4 - 0.5. Pixel 1 lands at 0.25, giving
// 63.75, rounded to 64; pixel 2 lands at 0.75, giving 191.25, rounded to 191. Pixels 0 and 3 fall
// beyond the outer centres and take the edge colour.
TEST(Bilinear, InterpolatesBetweenPixelCentres) {
    Raster src(2, 1);
    src.set(0, 0, {0, 0, 0});
    src.set(1, 0, {255, 100, 8});
    const Raster up = resizeBilinear(src, 4, 1);
    EXPECT_EQ(up.at(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(up.at(1, 0), (Rgb{64, 25, 2}));
    EXPECT_EQ(up.at(2, 0), (Rgb{191, 75, 6}));
    EXPECT_EQ(up.at(3, 0), (Rgb{255, 100, 8}));
}

TEST(Bilinear, ShrinksAScreenKeepingWhereThingsAre) {
    Raster screen(640, 1136, {255, 0, 0});
    // The lower half turns blue from row 568, which scales to 568 * 500 / 1136 = 250, the first
    // blue row expected below.
    screen.fill(0, 568, 640, 1136, {0, 0, 255});
    const Raster small = resizeBilinear(screen, 281, 500);
    EXPECT_EQ(small.at(0, 0), kRedPx);
    EXPECT_EQ(small.at(280, 248), kRedPx);
    EXPECT_EQ(small.at(140, 251), kBluePx);
    EXPECT_EQ(small.at(280, 499), kBluePx);
    // Rows 249 and 250 sample source rows 566..567 and 568..569: the seam stays where it was.
    EXPECT_EQ(small.at(140, 249), kRedPx);
    EXPECT_EQ(small.at(140, 250), kBluePx);
}

TEST(Bilinear, RefusesEmptyPictures) {
    EXPECT_THROW(resizeBilinear(Raster(), 10, 10), std::invalid_argument);
    EXPECT_THROW(resizeBilinear(Raster(4, 4), 0, 10), std::invalid_argument);
    EXPECT_THROW(Raster(-1, 4), std::invalid_argument);
    EXPECT_THROW(Raster(Raster::kMaxSide, Raster::kMaxSide), std::invalid_argument);
}

TEST(BitmapFont, ReadsUnifontLinesAndSkipsBrokenOnes) {
    // Two good lines, with 32 digits for a glyph 8 wide and 64 for one 16 wide, the second ending
    // in CR LF. The other four fail in turn by a non-hex digit, no colon, a wrong digit count and
    // a code above 10FFFF.
    const std::string text =
        "0041:0000000018242442427E424242420000\n"
        "3042:00000400020002C01F000480048007E00D101508220826082A10106000000000\r\n"
        "0042:XYZ\n"
        "not a glyph line\n"
        "0043:00001\n"
        "110000:0000000018242442427E424242420000\n";
    const BitmapFont f = BitmapFont::fromHexText(text, "test");
    EXPECT_EQ(f.size(), 2u);
    ASSERT_TRUE(f.has(U'A'));
    EXPECT_EQ(f.glyph(U'A').width, 8);
    // The leftmost pixel is the highest bit of its row.
    EXPECT_TRUE(f.glyph(U'A').on(3, 4));   // row 4 is 0x18: pixels 3 and 4
    EXPECT_FALSE(f.glyph(U'A').on(2, 4));
    ASSERT_TRUE(f.has(U'あ'));
    EXPECT_EQ(f.glyph(U'あ').width, 16);
    EXPECT_TRUE(f.glyph(U'あ').on(5, 1));  // row 1 is 0x0400
    EXPECT_FALSE(f.has(U'B'));
    EXPECT_TRUE(f.glyph(U'B').on(0, 0));  // the box of a missing character
}

TEST(BitmapFont, FallsBackToTheBuiltInFontWhenNoFileReads) {
    TempFolder dir;
    std::FILE* junk = std::fopen((dir.path() / "junk.hex").c_str(), "w");
    std::fputs("nothing here\n", junk);
    // Closing flushes the text to disk, so the reads below see a file that opens but holds no
    // glyph line.
    std::fclose(junk);
    EXPECT_FALSE(BitmapFont::fromHexFile(dir.path() / "missing.hex"));
    EXPECT_FALSE(BitmapFont::fromHexFile(dir.path() / "junk.hex"));
    // A folder in place of a file must also give no font rather than an error.
    EXPECT_FALSE(BitmapFont::fromHexFile(dir.path()));
    const BitmapFont f = BitmapFont::firstReadable({dir.path() / "missing.hex", dir.path() / "junk.hex"});
    EXPECT_EQ(f.source(), "built-in");
    for (char32_t c = 0x20; c < 0x7f; ++c) EXPECT_TRUE(f.has(c)) << static_cast<int>(c);
    EXPECT_FALSE(f.has(U'透'));
    EXPECT_EQ(f.lineHeight(), 8);
}

// The outcome depends on the machine: the first listed file that exists must be the font's source,
// and only when none exists is the built-in font expected.
TEST(BitmapFont, StandardFontIsTheInstalledUnifontWhenThereIsOne) {
    const BitmapFont& f = BitmapFont::standard();
    for (const auto& file : BitmapFont::unifontFiles())
        if (fs::exists(file)) {
            EXPECT_EQ(f.source(), file.string());
            EXPECT_TRUE(f.has(U'透'));
            EXPECT_TRUE(f.has(U'ア'));
            return;
        }
    EXPECT_EQ(f.source(), "built-in");
}

TEST(Utf8, DecodesAndMarksBrokenSequences) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    // A broken sequence gives one U+FFFD for all its bytes, so the three bytes of the surrogate
    // become one mark, and decoding goes on with the next valid character. Some literals are split
    // in two because a following a or b would be read as another digit of the hex escape.
    const std::vector<Case> cases{
        {"bg_01", U"bg_01"},
        {"透明_door", U"透明_door"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\x80" "b", U"a\uFFFDb"},              // stray continuation byte
        {"\xE3\x81", U"\uFFFD"},                 // cut short at the end
        {"\xE3\x81" "a", U"\uFFFDa"},            // cut short before ASCII
        {"\xC0\xAF", U"\uFFFD"},                 // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD"},             // a surrogate
        {"\xFF", U"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

}  // namespace
