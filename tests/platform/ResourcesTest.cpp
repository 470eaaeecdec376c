/*
 * Checks how text files and picture sizes are looked up, mostly against small fixture folders and
 * once against the shipped assets. Paths holds the current assets folder and Resources reads from
 * it, both as process-wide state, so the fixture starts a test from the "good" folder and puts the
 * default back afterwards. Log records are shared too and are cleared before the steps whose
 * messages are counted or searched.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::Paths;
using platform::ResourceError;
using platform::Resources;

namespace {

const fs::path kFixtures = fs::path(RUMOWANA_TEST_ASSETS) / "resources";

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        use("good");
    }
    // An empty path selects the default folder again. The reload then drops the fixture
    // catalogues, so a later test cannot be answered from them.
    void TearDown() override {
        Paths::setAssetsFolder({});
        Resources::reload();
    }
    // Sets the folder before reloading, so what is loaded next comes from the named fixture.
    static void use(const char* fixture) {
        Paths::setAssetsFolder(kFixtures / fixture);
        Resources::reload();
    }
};

// --- text ---

TEST_F(ResourcesTest, TextIsFoundByItsStem) {
    // A path may leave out the extension or spell it out to pick one of two files with the same
    // stem. A "./" step is harmless, and a byte order mark is cut off the text.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Xml/advdata", "advdata from xml\n"},  // .xml wins over .txt
        {"Xml/advdata.txt", "advdata from txt\n"},
        {"Text/notes", "notes from txt\n"},
        {"Text/plain", "plain, no extension\n"},
        {"Text/story", "{\"story\": 1}\n"},
        {"Text/./notes", "notes from txt\n"},
        {"Text/bom", "after the mark\n"},
    };
    for (const auto& [path, text] : cases) {
        auto loaded = Resources::loadText(path);
        ASSERT_TRUE(loaded.has_value()) << path;
        EXPECT_EQ(*loaded, text) << path;
    }
}

TEST_F(ResourcesTest, MissingTextIsNulloptWithoutComplaint) {
    // "Text" is a folder, "Xml/advdat" only the beginning of a real stem, and the closing slash of
    // "Text/notes/" asks for a folder. Being absent is an ordinary answer, unlike a refused path,
    // which logs a warning.
    for (const char* path : {"Xml/nothing", "Nowhere/advdata", "Text", "Xml/advdat", "Text/notes/"})
        EXPECT_FALSE(Resources::loadText(path).has_value()) << path;
    EXPECT_TRUE(Log::records().empty());
}

TEST_F(ResourcesTest, PathsLeavingTheAssetsFolderAreRefused) {
    use("good/Xml");  // so "../Text/notes" names a real file outside it
    // The absolute fixture path names an existing file, so it is refused for its form and not for
    // being absent.
    const std::vector<std::string> paths = {"../Text/notes", "advdata/../../Text/notes", "..", "/etc/hostname",
                                            (kFixtures / "good/Text/notes").string(), ""};
    for (const auto& path : paths) {
        // Cleared each round, so the warning found below belongs to this path.
        Log::clear();
        EXPECT_FALSE(Resources::loadText(path).has_value()) << path;
        EXPECT_TRUE(Log::has(LogLevel::Warning, "resources: refused text path \"" + path + "\""))
            << path;
    }
    EXPECT_EQ(Resources::loadText("advdata"), "advdata from xml\n");
}

// --- pictures ---

TEST_F(ResourcesTest, PicturesComeFromTheCatalogue) {
    struct Case {
        const char* path;
        int width;
        int height;
    };
    // Zero is a valid size: "Images/empty" is listed as 0 by 0 and still counts as a picture.
    const std::vector<Case> cases = {
        {"Images/Stage/02_up2/itm_key", 120, 120},
        {"Images/Stage/02_up2/bg_door", 1136, 640},
        {"Images/Stage/ui/hint/btn_hint_2", 64, 32},
        {"Images/Stage/ui/btn_hint_1_free", 200, 80},
        {"Images/empty", 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Resources::hasPicture(c.path)) << c.path;
        const auto& p = Resources::picture(c.path);
        EXPECT_EQ(p.path, c.path);
        EXPECT_EQ(p.width, c.width) << c.path;
        EXPECT_EQ(p.height, c.height) << c.path;
    }
}

TEST_F(ResourcesTest, MissingPictureThrowsNamingIt) {
    // A picture is known by its whole catalogue path: an added extension, the last part alone or a
    // folder does not find it.
    for (const char* path : {"Images/Stage/02_up2/itm_key.png", "itm_key", "Images/Stage/02_up2/", "Images/Stage/ui",
                             ""}) {
        EXPECT_FALSE(Resources::hasPicture(path)) << path;
        try {
            Resources::picture(path);
            ADD_FAILURE() << "no throw for " << path;
        } catch (const ResourceError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("no picture: ") + path);
        }
    }
}

TEST_F(ResourcesTest, NoCatalogueMeansNoPictures) {
    use("good/Text");
    EXPECT_FALSE(Resources::hasPicture("Images/Stage/02_up2/itm_key"));
    EXPECT_THROW(Resources::picture("Images/Stage/02_up2/itm_key"), ResourceError);
    EXPECT_TRUE(Log::records().empty());
}

TEST_F(ResourcesTest, MalformedCatalogueNamesFileAndLine) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"broken", "pictures.xml\" line 4: "},
        {"duplicate", "pictures.xml\" line 5: picture \"Images/a/x\" is listed twice (first at line 3)"},
        {"badsize", "pictures.xml\" line 3: picture \"Images/bad\" needs whole, non-negative w and h"},
        // Read as strictly as every other XML file.
        {"tworoots", "pictures.xml\" line 4: "},
        {"repeated", "pictures.xml\" line 2: "},
        {"entity", "pictures.xml\" line 2: "},
    };
    for (const auto& [fixture, expected] : cases) {
        SCOPED_TRACE(fixture);
        use(fixture);
        Log::clear();
        // The counter hides the helper use() inside this loop. With the call after the loop, three
        // failing lookups leave one log record.
        for (int use = 0; use < 2; ++use) {  // the fault stays reported, not only the first time
            try {
                Resources::hasPicture("Images/a/x");
                ADD_FAILURE() << "no throw";
            } catch (const ResourceError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find((kFixtures / fixture / "pictures.xml").string()), std::string::npos) << what;
                EXPECT_NE(what.find(expected), std::string::npos) << what;
            }
        }
        EXPECT_THROW(Resources::picture("Images/ok"), ResourceError);
        EXPECT_EQ(Log::records().size(), 1u) << "logged once";
    }
}

TEST_F(ResourcesTest, SwitchingFoldersNeverShowsTheOtherCatalogue) {
    const auto& key = Resources::picture("Images/Stage/02_up2/itm_key");
    Paths::setAssetsFolder(kFixtures / "badsize");  // no reload on purpose
    EXPECT_THROW(Resources::hasPicture("Images/Stage/02_up2/itm_key"), ResourceError);
    Paths::setAssetsFolder(kFixtures / "good");
    EXPECT_TRUE(Resources::hasPicture("Images/Stage/02_up2/itm_key"));
    EXPECT_EQ(key.width, 120);  // still valid: only reload() drops catalogues
}

TEST_F(ResourcesTest, AssetsFolderDefaultFollowsTheEnvironment) {
    const char* before = std::getenv("RUMOWANA_ASSETS");
    // Copied into a string, because the pointer from getenv() may go stale once the environment is
    // changed below.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;

    setenv("RUMOWANA_ASSETS", (kFixtures / "good").c_str(), 1);
    // Called after the variable changes, so the default is worked out from its new value.
    Paths::setAssetsFolder({});
    EXPECT_EQ(Paths::assetsFolder(), kFixtures / "good");
    EXPECT_EQ(Resources::loadText("Text/notes"), "notes from txt\n");

    unsetenv("RUMOWANA_ASSETS");
    Paths::setAssetsFolder({});
    EXPECT_EQ(Paths::assetsFolder(), fs::path(RUMOWANA_ASSETS_DIR));

    // If the variable was not set at the start, the unsetenv() above has already restored that
    // state.
    if (saved) setenv("RUMOWANA_ASSETS", saved->c_str(), 1);
}

// The shipped catalogue reads whole: a picture of its first folder and one far down are known with
// their sizes, and a name it does not list is not.
TEST(GameAssets, PictureCatalogueReads) {
    // This test has no fixture, so it selects the shipped folder and restores the default itself.
    Paths::setAssetsFolder(RUMOWANA_ASSETS_DIR);
    Resources::reload();
    EXPECT_TRUE(Resources::hasPicture("Images/Stage/ui/btn_hint_1"));
    EXPECT_EQ(Resources::picture("Images/Stage/ui/btn_hint_1").width, 180);
    EXPECT_EQ(Resources::picture("Images/Stage/ui/btn_hint_1").height, 120);
    EXPECT_TRUE(Resources::hasPicture("Images/Stage/02up_ex/itm_money"));
    EXPECT_FALSE(Resources::hasPicture("Images/none"));
    Paths::setAssetsFolder({});
    Resources::reload();
}

}  // namespace
