/*
 * Takes screenshots of a small two-coloured scene and checks the files, the textures loaded back
 * from them, the log lines and the timing by frame. Each capture is a sequence started on an owner
 * element and driven forward by engine steps. The PNG lands in a temporary data folder, where the
 * tests decode it directly or load it through ScreenShot. Logs, settings and the data folder are
 * shared static state, so the fixture sets them up before each test and puts settings and folder
 * back afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/ScreenShot.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Settings.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Stands before the path in the log lines of a take, a capture and a load, so the expected lines
// are built from it.
const std::string kPrefix = "ScreenshotPath---->";
constexpr Rgb kRed{255, 0, 0}, kBlue{0, 0, 255};

// A red wall with a blue box at canvas x 360..480, y 668..868 (y up), in a fresh data folder.
class ScreenShotTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string and not
    // a literal. The data folder is set before a test asks for FilePath, which depends on it.
    ScreenShotTest() {
        std::string pattern = (fs::temp_directory_path() / "rumowana-shot-XXXXXX").string();
        data = ::mkdtemp(pattern.data());
        Paths::setDataFolder(data);
        Log::clear();
        auto& c = canvas(scene, "Canvas");
        picture(panel(c, "bg_01")).color = {1, 0, 0, 1};
        // The canvas centre is (320, 568), so an offset of (100, 200) puts the box centre at (420,
        // 768). Half of 120 by 200 on either side gives the ranges stated above the class.
        boxImage = &picture(box(c, "box", 100, 200, 120, 200));
        boxImage->color = {0, 0, 1, 1};
    }
    // The body runs before the members are destroyed, so the engine still exists here. The
    // error_code overload keeps a failed removal from throwing out of a destructor.
    ~ScreenShotTest() override {
        Settings::clearOverrides();
        Paths::setDataFolder({});
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    // Decodes the file on disk rather than going through LoadScreenShot, so the saving side is
    // checked independently of the loading side. A missing file throws, which ends the test with a
    // message.
    Raster saved() const {
        auto bytes = readFile(ScreenShot::FilePath());
        if (!bytes) throw std::runtime_error("no screenshot file");
        return decodePng(*bytes);
    }
    // Joins level and text into one string, so a single comparison covers level, wording, count
    // and order of the records.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (auto& r : Log::records()) out.push_back(std::string(levelName(r.level)) + " " + r.text);
        return out;
    }
    std::string info(const std::string& t) const { return std::string(levelName(LogLevel::Info)) + " " + t; }
    std::string warning(const std::string& t) const { return std::string(levelName(LogLevel::Warning)) + " " + t; }

    fs::path data;
    Engine engine;
    Scene& scene = engine.createScene("s");
    // Sequences are started on this element, which lies outside the canvas and so leaves the
    // picture unchanged.
    Element& owner = scene.createRoot("owner");
    Image* boxImage = nullptr;
};

TEST_F(ScreenShotTest, PathIsTheDataFolderAndTheFixedName) {
    EXPECT_EQ(ScreenShot::FileName(), "Screenshot.png");
    EXPECT_EQ(ScreenShot::FilePath(), data.string() + "/Screenshot.png");
}

TEST_F(ScreenShotTest, TakeReadsAtTheFirstFrameEndAndWritesAtTheSecond) {
    // Records how many lines were logged when the action ran; 1 proves that the path was logged
    // before the action and not after it.
    size_t logsWhenActionRan = 0;
    int actions = 0;
    auto h = engine.start(owner, ScreenShot::ITakeScreenShot([&] {
        ++actions;
        logsWhenActionRan = Log::records().size();
    }));
    // Starting the sequence writes nothing by itself. The first step reads the screen at its frame
    // end, and the second writes the file, logs the path and runs the action.
    EXPECT_FALSE(fs::exists(ScreenShot::FilePath()));
    engine.step();
    EXPECT_FALSE(fs::exists(ScreenShot::FilePath()));
    boxImage->color = {0, 1, 0, 1};  // too late: the screen was read at the end of the last frame
    EXPECT_TRUE(logs().empty());
    engine.step();
    EXPECT_TRUE(h.done());
    EXPECT_EQ(logs(), std::vector<std::string>{info(kPrefix + ScreenShot::FilePath())});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(logsWhenActionRan, 1u);

    const Raster r = saved();
    ASSERT_EQ(r.width(), 281);  // 500 / 1136 x 640 = 281.69
    ASSERT_EQ(r.height(), 500);
    // Image rows count from the top, while canvas y counts from the bottom: 1136 - 868 = 268 is
    // the box's first row. Columns 360 to 480 of 640 become about 158 to 211 of 281, so (184, 160)
    // lies well inside the box.
    EXPECT_EQ(r.at(184, 160), kBlue);  // rows 268..467 of 1136 are 118..205 of 500
    EXPECT_EQ(r.at(20, 20), kRed);
    // Same column as the blue sample, but above the box; the next check is below it. Together they
    // would catch a picture saved upside down.
    EXPECT_EQ(r.at(184, 60), kRed);
    EXPECT_EQ(r.at(184, 300), kRed);
}

TEST_F(ScreenShotTest, SizesFollowTheScreensShapeCutToWholePixels) {
    // The fraction is cut, not rounded. For 1136x640 the saved width is 500 x 1136 / 640 = 887.5,
    // giving 887, and the loaded width is 580 x 1.775 = 1029.5, giving 1029. Rounding would give
    // 888 and 1030.
    struct Case {
        int screenW, screenH;
        int savedW;  // at 500 high
        int loadW;   // at 580 high
    };
    for (auto c : std::vector<Case>{{640, 1136, 281, 326}, {1080, 1920, 281, 326}, {1136, 640, 887, 1029},
                                    {750, 1334, 281, 326}}) {
        SCOPED_TRACE(std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
        // The size is changed while the engine lives, so each capture has to read the current
        // setting. The fixture's destructor drops the overrides.
        Settings::set("screen_width", std::to_string(c.screenW));
        Settings::set("screen_height", std::to_string(c.screenH));
        engine.start(owner, ScreenShot::ITakeScreenShot());
        // Two frames complete one take: one to read the screen, one to write the file.
        engine.stepFrames(2);
        const Raster r = saved();
        EXPECT_EQ(r.width(), c.savedW);
        EXPECT_EQ(r.height(), 500);
        auto loaded = ScreenShot::LoadScreenShot();
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(loaded.texture->width(), c.loadW);
        EXPECT_EQ(loaded.texture->height(), 580);
    }
}

TEST_F(ScreenShotTest, TakeReplacesAnOldFile) {
    // The old content is not a PNG, so decoding works afterwards only if the file was replaced and
    // not appended to.
    std::ofstream(ScreenShot::FilePath()) << "an old file that is much longer than nothing";
    engine.start(owner, ScreenShot::ITakeScreenShot());
    engine.stepFrames(2);
    EXPECT_EQ(saved().height(), 500);
}

TEST_F(ScreenShotTest, FailedWriteIsLoggedAsWarningsAndSkipsTheAction) {
    // A folder in the file's place makes opening it for writing fail with EISDIR, whatever rights
    // the test runs with.
    fs::create_directory(ScreenShot::FilePath());
    bool ran = false;
    auto h = engine.start(owner, ScreenShot::ITakeScreenShot([&] { ran = true; }));
    engine.stepFrames(2);
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(ran);
    const auto& rec = Log::records();
    ASSERT_EQ(rec.size(), 2u) << ::testing::PrintToString(logs());
    EXPECT_EQ(rec[0].level, LogLevel::Warning);
    // The path comes as a warning here and there is no info line, because that line belongs to a
    // successful write.
    EXPECT_EQ(rec[0].text, kPrefix + ScreenShot::FilePath());
    EXPECT_EQ(rec[1].level, LogLevel::Warning);
    EXPECT_NE(rec[1].text.find(std::strerror(EISDIR)), std::string::npos) << rec[1].text;
}

TEST_F(ScreenShotTest, FailedActionIsLoggedAsWarningsAfterTheFileIsWritten) {
    engine.start(owner, ScreenShot::ITakeScreenShot([] { throw std::runtime_error("boom"); }));
    engine.stepFrames(2);
    const std::string path = ScreenShot::FilePath();
    // The info line marks the finished write; the exception from the action then adds the path and
    // its own text as warnings. The file stays on disk.
    EXPECT_EQ(logs(), (std::vector<std::string>{info(kPrefix + path), warning(kPrefix + path), warning("boom")}));
    EXPECT_EQ(saved().height(), 500);
}

TEST_F(ScreenShotTest, CaptureWritesTheScreenAtItsSizeAtTheFrameEnd) {
    int actions = 0;
    size_t logsWhenActionRan = 0;
    auto h = engine.start(owner, ScreenShot::ICaptureScreenshot([&] {
        ++actions;
        logsWhenActionRan = Log::records().size();
    }));
    // Unlike ITakeScreenShot, this sequence needs one frame for reading, writing and the action,
    // and it does not scale the picture.
    EXPECT_FALSE(fs::exists(data / "Screenshot.png"));
    EXPECT_EQ(actions, 0);
    engine.step();
    EXPECT_TRUE(h.done());
    EXPECT_EQ(logs(), std::vector<std::string>{info(kPrefix + ScreenShot::FilePath())});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(logsWhenActionRan, 1u);
    const Raster r = saved();
    EXPECT_EQ(r.width(), 640);
    EXPECT_EQ(r.height(), 1136);
    // At full size the box covers columns 360 to 479 and rows 268 to 467 from the top, so (400,
    // 350) is inside it and (400, 700) is below.
    EXPECT_EQ(r.at(400, 350), kBlue);
    EXPECT_EQ(r.at(400, 700), kRed);
    EXPECT_EQ(r.at(10, 10), kRed);
}

TEST_F(ScreenShotTest, LoadGivesTheSavedPictureAsANamedClampedBilinearTexture) {
    engine.start(owner, ScreenShot::ITakeScreenShot());
    engine.stepFrames(2);
    // Drops the line logged by the take, so what follows comes from the load alone.
    Log::clear();

    auto byDefault = ScreenShot::LoadScreenShot();
    ASSERT_TRUE(byDefault) << byDefault.error;
    EXPECT_EQ(logs(), std::vector<std::string>{info(kPrefix + ScreenShot::FilePath())});
    const Texture& t = *byDefault.texture;
    EXPECT_EQ(t.name, "スクショ");
    EXPECT_EQ(t.filter, FilterMode::Bilinear);
    EXPECT_EQ(t.wrap, WrapMode::Clamp);
    EXPECT_EQ(t.width(), 326);  // 580 / 1136 x 640 = 326.76
    EXPECT_EQ(t.height(), 580);
    // At 326 by 580 the box spans columns 183 to 244 and rows 137 to 238, roughly, so this sample
    // sits near its middle.
    EXPECT_EQ(t.pixels.at(213, 190), kBlue);
    EXPECT_EQ(t.pixels.at(213, 400), kRed);
    EXPECT_EQ(t.pixels.at(20, 20), kRed);
    EXPECT_TRUE(byDefault.error.empty());

    // Both sizes given: the picture is stretched to them and the screen's shape plays no part.
    auto sized = ScreenShot::LoadScreenShot(100, 200);
    ASSERT_TRUE(sized) << sized.error;
    EXPECT_EQ(sized.texture->width(), 100);
    EXPECT_EQ(sized.texture->height(), 200);

    fs::copy_file(ScreenShot::FilePath(), data / "elsewhere.png");
    Log::clear();
    // 281 by 500 is the size the take saved for this screen, which is what makes an exact pixel
    // comparison possible.
    auto other = ScreenShot::LoadScreenShot((data / "elsewhere.png").string(), 281, 500);
    ASSERT_TRUE(other) << other.error;
    EXPECT_EQ(other.texture->pixels, saved());  // at the file's own size nothing is resampled
    EXPECT_EQ(logs(), std::vector<std::string>{info(kPrefix + (data / "elsewhere.png").string())});
}

TEST_F(ScreenShotTest, LoadReportsEveryFailureToItsCaller) {
    engine.start(owner, ScreenShot::ITakeScreenShot());
    engine.stepFrames(2);
    // Real PNG bytes, kept so that one case can cut them in half: a valid start with a missing
    // end.
    const std::string good = *readFile(ScreenShot::FilePath());
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(data / name, std::ios::binary) << bytes;
        return (data / name).string();
    };
    const std::string missing = (data / "nothing.png").string();
    const std::string text = write("notes.png", "not a picture");
    const std::string empty = write("empty.png", "");
    const std::string cut = write("cut.png", good.substr(0, good.size() / 2));
    const std::string folder = (data / "folder.png").string();
    fs::create_directory(folder);

    // The expected log lines tell how far a load got. The path is logged once the file has been
    // opened, so a missing file leaves no line, while bad content leaves that one line and reports
    // the rest through the result.
    struct Case {
        const char* what;
        std::string path;
        int width, height;
        std::vector<std::string> logs;
    };
    const std::vector<Case> cases{
        {"no file: the open fails before anything is logged", missing, 326, 580, {}},
        {"not a PNG", text, 326, 580, {info(kPrefix + text)}},
        {"empty file", empty, 326, 580, {info(kPrefix + empty)}},
        {"cut-off PNG", cut, 326, 580, {info(kPrefix + cut)}},
        {"read fails after the open",
         folder,
         326,
         580,
         {info(kPrefix + folder), warning(kPrefix + folder), warning(std::strerror(EISDIR))}},
        {"no texture of that size", ScreenShot::FilePath(), 0, 580, {info(kPrefix + ScreenShot::FilePath())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        auto r = ScreenShot::LoadScreenShot(c.path, c.width, c.height);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.texture.has_value());
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(logs(), c.logs);
    }
    // With no log line for a missing file, the error text is what tells the caller which path
    // failed.
    EXPECT_NE(ScreenShot::LoadScreenShot(missing).error.find(missing), std::string::npos);
}

}  // namespace
