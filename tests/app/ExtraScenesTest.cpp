#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ExtraScenes.h"
#include "platform/Paths.h"
#include "platform/SceneFile.h"

namespace fs = std::filesystem;
using platform::SceneEntry;
using namespace rumowana;

namespace {

const std::vector<SceneEntry> kGame = {{"boot", "boot", 0}, {"gameenv", "MyGameAsset/Scene/gameenv", 1}};

TEST(ExtraBuildList, FollowsTheGamesNumbering) {
    std::string error;
    auto joined = appendBuildList(kGame, {{"teststage", "teststage", 0}, {"room2", "tests/room2", 1}}, error);
    ASSERT_TRUE(joined) << error;
    ASSERT_EQ(joined->size(), 4u);
    EXPECT_EQ((*joined)[2].name, "teststage");
    EXPECT_EQ((*joined)[2].number, 2);
    EXPECT_EQ((*joined)[3].path, "tests/room2");
    EXPECT_EQ((*joined)[3].number, 3);
    EXPECT_EQ((*joined)[1].number, 1) << "the game's own entries keep their numbers";
}

TEST(ExtraBuildList, AnEntryTheGameListsIsRefused) {
    const std::pair<SceneEntry, const char*> cases[] = {
        {{"boot", "tests/boot", 0}, "the extra scene boot (tests/boot) is in the game's build list already"},
        {{"env2", "MyGameAsset/Scene/gameenv", 0},
         "the extra scene env2 (MyGameAsset/Scene/gameenv) is in the game's build list already"},
    };
    for (auto& [entry, why] : cases) {
        std::string error;
        EXPECT_FALSE(appendBuildList(kGame, {entry}, error));
        EXPECT_EQ(error, why);
    }
}

TEST(ExtraBuildList, SceneFilesAreLookedForInTheFolderFirst) {
    std::string pattern = (fs::temp_directory_path() / "rumowana-scenes-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = pattern;
    fs::create_directories(folder / "tests");
    std::ofstream(folder / "tests" / "room2.xml") << "<scene/>";
    EXPECT_EQ(sceneFile(folder, "tests/room2"), folder / "tests" / "room2.xml");
    EXPECT_EQ(sceneFile(folder, "title"), platform::SceneFile::fileOf("title"));
    fs::create_directories(folder / "title.xml");  // a folder of that name is no scene file
    EXPECT_EQ(sceneFile(folder, "title"), platform::SceneFile::fileOf("title"));
    fs::remove_all(folder);
}

}  // namespace
