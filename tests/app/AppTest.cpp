#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace rumowana;

namespace {

TEST(PlayerOptions, EachOptionAndItsValue) {
    std::string error;
    auto o = parseOptions({"--data", "/tmp/d", "--server", "http://h:1/", "--script", "w.txt", "--log", "--seed", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->data, "/tmp/d");
    EXPECT_EQ(o->server, "http://h:1/");
    EXPECT_EQ(o->script, "w.txt");
    EXPECT_TRUE(o->log);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_FALSE(o->help);
    auto more = parseOptions({"--documents", "docs/empty", "--scenes", "scenes", "--ad-draw", "99"}, error);
    ASSERT_TRUE(more) << error;
    EXPECT_EQ(more->documents, "docs/empty");
    EXPECT_EQ(more->scenes, "scenes");
    EXPECT_EQ(more->adDraw, 99);
    auto h = parseOptions({"--help"}, error);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->help);
    auto none = parseOptions({}, error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->data.empty() && none->server.empty() && none->script.empty() && !none->seed);
}

TEST(PlayerOptions, BadArgumentsSayWhy) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--data"}, "--data needs a value"},
        {{"--script", ""}, "--script needs a value"},
        {{"--seed", "x"}, "--seed needs a whole number, not x"},
        {{"--seed", "-1"}, "--seed needs a whole number, not -1"},
        {{"--fast"}, "unknown option --fast"},
        {{"walk.txt"}, "unknown option walk.txt"},
        {{"--ad-draw", "100"}, "--ad-draw needs a whole number from 0 to 99, not 100"},
        {{"--ad-draw", "-1"}, "--ad-draw needs a whole number from 0 to 99, not -1"},
        {{"--scenes"}, "--scenes needs a value"},
        {{"--documents", "d", "--server", "http://h:1/"}, "--documents is for the house server the player starts; it cannot go with --server"},
    };
    for (auto& [args, why] : cases) {
        std::string error;
        EXPECT_FALSE(parseOptions(args, error)) << why;
        EXPECT_EQ(error, why);
    }
}

using testsupport::TempFolder;

// The whole player over a start scene of our own, with its own house server.
class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(assets.path() / "scenes");
        fs::create_directories(assets.path() / "server");
        std::ofstream(assets.path() / "scenes" / "build.xml") << R"(<build><scene name="boot" path="boot"/></build>)";
        std::ofstream(assets.path() / "scenes" / "boot.xml")
            << R"(<scene><canvas name="C"><button name="start" w="200" h="100"/></canvas></scene>)";
        std::ofstream(assets.path() / "server" / "c.xml") << "<config/>";
        std::ofstream(assets.path() / "server" / "h.xml") << "<hints/>";
        platform::Paths::setAssetsFolder(assets.path());
        platform::Resources::reload();
        platform::Settings::clearOverrides();
        unsetenv("RUMOWANA_SERVER");
    }
    void TearDown() override {
        platform::Settings::clearOverrides();
        platform::Prefs::close();
        platform::Paths::setAssetsFolder({});
        platform::Paths::setDataFolder({});
        platform::Resources::reload();
    }
    int play(Options o, const std::string& script) {
        const fs::path file = assets.path() / "walk.txt";
        std::ofstream(file) << script;
        o.script = file.string();
        std::istringstream in;
        out.str("");
        err.str("");
        return runPlayer(o, in, out, err, false);
    }

    TempFolder assets;
    TempFolder data;
    std::ostringstream out, err;
};

TEST_F(PlayerRun, OpensTheStartSceneWithItsOwnServerAndDataFolder) {
    Options o;
    o.data = (data.path() / "fresh").string();  // made when missing
    EXPECT_EQ(play(o, "expect scene boot\nexpect tappable start\nexpect reports 0 /tollen/i.php\n"), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(fs::exists(data.path() / "fresh" / "settings.conf")) << "the cipher pair shared with the server";
    EXPECT_EQ(platform::Paths::dataFolder(), data.path() / "fresh");
    EXPECT_TRUE(platform::Settings::get("server").starts_with("http://127.0.0.1:"));
}

TEST_F(PlayerRun, AFailingCommandEndsTheRunWithStatusOneAndTheReason) {
    Options o;
    o.data = data.path().string();
    EXPECT_EQ(play(o, "# first\nexpect scene title\nexpect scene boot\n"), 1);
    EXPECT_EQ(err.str(), (assets.path() / "walk.txt").string() + ":2: expect scene title: scene title is not loaded (loaded: boot)\n");
}

TEST_F(PlayerRun, AnotherServerIsUsedAsGiven) {
    Options o;
    o.data = data.path().string();
    o.server = "http://127.0.0.1:9";
    EXPECT_EQ(play(o, "expect scene boot\nexpect report /tollen/i.php\n"), 1);
    EXPECT_NE(err.str().find("reports are known only for the house server the player starts itself"), std::string::npos) << err.str();
    EXPECT_EQ(platform::Settings::get("server"), "http://127.0.0.1:9/");
}

TEST_F(PlayerRun, ExtraScenesJoinTheBuildListAndAreFoundFirst) {
    const fs::path extra = assets.path() / "extra";
    fs::create_directories(extra);
    std::ofstream(extra / "build.xml") << R"(<build><scene name="room" path="tests/room"/></build>)";
    fs::create_directories(extra / "tests");
    std::ofstream(extra / "tests" / "room.xml") << R"(<scene><canvas name="C"><button name="door" w="100" h="100"/></canvas></scene>)";
    // In the folder it stands in for the game's own start scene.
    std::ofstream(extra / "boot.xml") << R"(<scene><canvas name="C"><button name="other" w="100" h="100"/></canvas></scene>)";
    Options o;
    o.data = data.path().string();
    o.scenes = extra.string();
    EXPECT_EQ(play(o, "expect tappable other\nmove room\nexpect scene room\nexpect tappable door\n"), 0) << err.str();

    std::ofstream(extra / "build.xml") << R"(<build><scene name="boot" path="tests/boot"/></build>)";
    EXPECT_EQ(play(o, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: the extra scene boot (tests/boot) is in the game's build list already\n");
    fs::remove(extra / "build.xml");
    EXPECT_EQ(play(o, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: --scenes " + extra.string() + " holds no build.xml\n");
}

TEST_F(PlayerRun, FoldersThatAreNoneAreRefused) {
    for (const char* option : {"--documents", "--scenes"}) {
        Options o;
        o.data = data.path().string();
        const std::string missing = (assets.path() / "missing").string();
        (std::string(option) == "--documents" ? o.documents : o.scenes) = missing;
        EXPECT_EQ(play(o, "screen\n"), 1);
        EXPECT_EQ(err.str(), "rumowana: " + std::string(option) + " " + missing + " is not a folder\n");
    }
}

TEST_F(PlayerRun, ARestartStartsAgainOnTheSameDataWithAFreshLog) {
    Options o;
    o.data = data.path().string();
    platform::Log::info("before the restart");
    EXPECT_EQ(play(o, "set pref kept yes\nexpect log before the restart\nrestart\nexpect scene boot\n"
                      "expect pref kept yes\nexpect no-log-contains before the restart\nrestart\nexpect tappable start\n"),
              0)
        << err.str();
    EXPECT_EQ(out.str().find("error"), std::string::npos) << out.str();
}

TEST_F(PlayerRun, TheWholeLogIsKeptInTheDataFolderAndTheTerminalShowsItWithLog) {
    Options o;
    o.data = data.path().string();
    EXPECT_EQ(play(o, "expect log-contains made a new local cipher pair\n"), 0) << err.str();
    EXPECT_EQ(out.str().find("[info]"), std::string::npos) << "without --log only warnings and errors: " << out.str();
    std::ifstream file(data.path() / "logs" / "rumowana.log");
    std::stringstream kept;
    kept << file.rdbuf();
    EXPECT_NE(kept.str().find("[info] made a new local cipher pair"), std::string::npos) << kept.str();

    o.log = true;
    o.data = (data.path() / "again").string();
    EXPECT_EQ(play(o, "screen\n"), 0) << err.str();
    EXPECT_NE(out.str().find("[info] made a new local cipher pair"), std::string::npos) << out.str();
}

// Problems with the player's own data reach its output, not only a log nobody reads, and none of
// them stops the game.
TEST_F(PlayerRun, TroubleWithThePlayersOwnDataIsShownAndTheGameGoesOn) {
    Options o;
    o.data = data.path().string();
    std::ofstream(data.path() / "playerprefs.xml") << "<map><string name=\"a\">cut";
    fs::create_directory(data.path() / "settings.conf.lock");  // as a read-only folder would refuse it
    // The unreadable store is an error line of the game, which a script must say it expects.
    EXPECT_EQ(play(o, "allow error is unreadable; kept a copy\nexpect scene boot\nrestart\nexpect scene boot\n"), 0) << err.str();
    const std::string shown = out.str();  // without --log
    const std::string lines[] = {
        "[warning] settings: using a cipher pair made for this run only: cannot keep one in " +
            (data.path() / "settings.conf").string(),
        "[error] prefs: \"" + (data.path() / "playerprefs.xml").string() +
            "\" is unreadable; kept a copy beside it as \"playerprefs.xml.unreadable\", starting empty",
        "kept a copy beside it as \"playerprefs.xml.unreadable.1\"",  // the restart, the same again
    };
    for (const std::string& line : lines) EXPECT_NE(shown.find(line), std::string::npos) << line << "\nin:\n" << shown;
}

TEST_F(PlayerRun, WhatCannotStartIsReported) {
    Options o;
    o.data = data.path().string();
    o.script = (assets.path() / "missing.txt").string();
    std::istringstream in;
    EXPECT_EQ(runPlayer(o, in, out, err, false), 1);
    EXPECT_EQ(err.str(), "rumowana: cannot read the script " + o.script + "\n");

    std::ofstream(assets.path() / "scenes" / "build.xml") << R"(<build><scene name="title" path="title"/></build>)";
    Options plain;
    plain.data = data.path().string();
    EXPECT_EQ(play(plain, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: the build list has no start scene \"boot\"\n");
}

}  // namespace
