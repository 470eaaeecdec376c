/*
 * Checks the player from its command line to its exit status. The first tests give argument lists
 * to parseOptions and read back the fields or the error text. The rest run runPlayer inside the
 * test process, over a small game that the fixture writes to a temporary folder; a script file
 * drives it, and the test then reads the status, both streams and what was left in the data
 * folder. Paths, Settings, Prefs and Resources outlive a run, so the fixture sets them before each
 * test and puts them back after it. Tests that play twice on one data folder depend on what the
 * first run left there.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/Files.h"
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
    // --log takes no value, so the --seed right after it has to be read as the next option and not
    // as its argument.
    auto o = parseOptions({"--data", "/tmp/d", "--server", "http://h:1/", "--script", "w.txt", "--log", "--seed", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->data, "/tmp/d");
    EXPECT_EQ(o->server, "http://h:1/");
    EXPECT_EQ(o->script, "w.txt");
    EXPECT_TRUE(o->log);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_FALSE(o->help);
    // 99 is the highest number --ad-draw takes; 100 and -1 are in the table of refused arguments
    // below.
    auto more = parseOptions({"--documents", "docs/empty", "--scenes", "scenes", "--ad-draw", "99"}, error);
    ASSERT_TRUE(more) << error;
    EXPECT_EQ(more->documents, "docs/empty");
    EXPECT_EQ(more->scenes, "scenes");
    EXPECT_EQ(more->adDraw, 99);
    auto h = parseOptions({"--help"}, error);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->help);
    // No arguments at all is valid input: the options come back with empty texts and a seed that
    // tests false, not as an error.
    auto none = parseOptions({}, error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->data.empty() && none->server.empty() && none->script.empty() && !none->seed);
}

TEST(PlayerOptions, BadArgumentsSayWhy) {
    // The whole message is compared, so rewording one means changing its row. The later rows are
    // about combinations: --reload-check st0 fails for want of a script, while st6 has its script
    // and fails because it is not a room.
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
        {{"--reload-check", "st0"}, "--reload-check checks the steps of a script: give it one with --script"},
        {{"--script", "w.txt", "--reload-check", "st6"}, "--reload-check needs a room, not st6"},
    };
    for (auto& [args, why] : cases) {
        // A new text for each row, so a message left by the row before cannot pass for this one's.
        std::string error;
        EXPECT_FALSE(parseOptions(args, error)) << why;
        EXPECT_EQ(error, why);
    }
}

using testsupport::TempFolder;

// The whole player over a start scene of our own, with its own house server.
class PlayerRun : public ::testing::Test {
protected:
    // The files are written before Paths is pointed at them and Resources is reloaded, so the
    // reload already finds the whole layout in place.
    void SetUp() override {
        fs::create_directories(assets.path() / "scenes");
        fs::create_directories(assets.path() / "server");
        // The start looks for a scene named boot in this list. WhatCannotStartIsReported replaces
        // the file with one that lacks it and gets an error.
        std::ofstream(assets.path() / "scenes" / "build.xml") << R"(<build><scene name="boot" path="boot"/></build>)";
        std::ofstream(assets.path() / "scenes" / "boot.xml")
            << R"(<scene><canvas name="C"><button name="start" w="200" h="100"/></canvas></scene>)";
        std::ofstream(assets.path() / "server" / "c.xml") << "<config/>";
        std::ofstream(assets.path() / "server" / "h.xml") << "<hints/>";
        platform::Paths::setAssetsFolder(assets.path());
        platform::Resources::reload();
        // Settings keep their values after a run, as the tests that read the server address after
        // play show, so an address from one test would otherwise still be there in the next.
        platform::Settings::clearOverrides();
        unsetenv("RUMOWANA_SERVER");
    }
    // gtest calls this before it destroys the fixture's members, also when a check has failed, so
    // the shared state lets go of the two folders while their TempFolder objects still exist.
    void TearDown() override {
        platform::Settings::clearOverrides();
        platform::Prefs::close();
        platform::Paths::setAssetsFolder({});
        platform::Paths::setDataFolder({});
        platform::Resources::reload();
    }
    // Writes the script to walk.txt, runs the player over it and returns its exit status. The
    // options are a copy, so the caller can change its own and play again. Both streams are
    // emptied first: what a test reads afterwards comes from the latest run alone.
    int play(Options o, const std::string& script) {
        const fs::path file = assets.path() / "walk.txt";
        // The unnamed stream ends with this statement, which flushes and closes the file before
        // runPlayer opens it.
        std::ofstream(file) << script;
        o.script = file.string();
        // Empty input, so the commands can come from the script alone.
        std::istringstream in;
        out.str("");
        err.str("");
        return runPlayer(o, in, out, err, false);
    }

    // Two folders, so the script that play writes among the assets does not turn up in the data
    // folder, whose contents one test compares entry by entry.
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
    // The comparison stops at the colon and leaves the port open.
    EXPECT_TRUE(platform::Settings::get("server").starts_with("http://127.0.0.1:"));
}

TEST_F(PlayerRun, AFailingCommandEndsTheRunWithStatusOneAndTheReason) {
    Options o;
    o.data = data.path().string();
    // Notes count as lines too: the failing command is the second line of the file, hence the :2:
    // in the message. The reason also says in brackets which scene is loaded instead.
    EXPECT_EQ(play(o, "# first\nexpect scene title\nexpect scene boot\n"), 1);
    EXPECT_EQ(err.str(), (assets.path() / "walk.txt").string() + ":2: expect scene title: scene title is not loaded (loaded: boot)\n");
}

TEST_F(PlayerRun, AnotherServerIsUsedAsGiven) {
    Options o;
    o.data = data.path().string();
    // Given without a slash at the end and read back from Settings with one.
    o.server = "http://127.0.0.1:9";
    // The first command passes, so the scene opens with this address as well. The second ends the
    // run, since reports can be looked up only in a house server the player started itself.
    EXPECT_EQ(play(o, "expect scene boot\nexpect report /tollen/i.php\n"), 1);
    EXPECT_NE(err.str().find("reports are known only for the house server the player starts itself"), std::string::npos) << err.str();
    EXPECT_EQ(platform::Settings::get("server"), "http://127.0.0.1:9/");
}

TEST_F(PlayerRun, ExtraScenesJoinTheBuildListAndAreFoundFirst) {
    const fs::path extra = assets.path() / "extra";
    fs::create_directories(extra);
    std::ofstream(extra / "build.xml") << R"(<build><scene name="room" path="tests/room"/></build>)";
    fs::create_directories(extra / "tests");
    // Paths in the extra list start at the extra folder: the scene room has the path tests/room,
    // so its file is extra/tests/room.xml.
    std::ofstream(extra / "tests" / "room.xml") << R"(<scene><canvas name="C"><button name="door" w="100" h="100"/></canvas></scene>)";
    // In the folder it stands in for the game's own start scene.
    std::ofstream(extra / "boot.xml") << R"(<scene><canvas name="C"><button name="other" w="100" h="100"/></canvas></scene>)";
    Options o;
    o.data = data.path().string();
    o.scenes = extra.string();
    // The button other is only in the extra boot.xml, while the game's own has start, so the first
    // line shows which file was taken. The scene room is known from the extra list alone.
    EXPECT_EQ(play(o, "expect tappable other\nmove room\nexpect scene room\nexpect tappable door\n"), 0) << err.str();

    // A file may stand in for one of the game's, but a scene name may not be listed twice. The
    // name alone decides, as the paths boot and tests/boot differ.
    std::ofstream(extra / "build.xml") << R"(<build><scene name="boot" path="tests/boot"/></build>)";
    EXPECT_EQ(play(o, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: the extra scene boot (tests/boot) is in the game's build list already\n");
    // Without its list the folder is refused, although the scene files are still in it.
    fs::remove(extra / "build.xml");
    EXPECT_EQ(play(o, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: --scenes " + extra.string() + " holds no build.xml\n");
}

TEST_F(PlayerRun, FoldersThatAreNoneAreRefused) {
    // Unlike the data folder, which is made when missing, these two have to exist already. The
    // message is the same but for the option's name.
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
    // Logged before the player starts, so the script finds it at first and must no longer find it
    // after the restart, while the pref set in between has to survive. The second restart shows
    // that one run can start again more than once.
    platform::Log::info("before the restart");
    EXPECT_EQ(play(o, "set pref kept yes\nexpect log before the restart\nrestart\nexpect scene boot\n"
                      "expect pref kept yes\nexpect no-log-contains before the restart\nrestart\nexpect tappable start\n"),
              0)
        << err.str();
    // The word is searched for anywhere in the output, so a single [error] line fails this too.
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
    // The first folder has its cipher pair by now. A new folder makes the player create one again,
    // and with it the log line looked for below.
    o.data = (data.path() / "again").string();
    EXPECT_EQ(play(o, "screen\n"), 0) << err.str();
    EXPECT_NE(out.str().find("[info] made a new local cipher pair"), std::string::npos) << out.str();
}

// Problems with the player's own data reach its output, not only a log nobody reads, and none of
// them stops the game.
TEST_F(PlayerRun, TroubleWithThePlayersOwnDataIsShownAndTheGameGoesOn) {
    Options o;
    o.data = data.path().string();
    // The XML breaks off inside its first element, so it cannot be parsed.
    std::ofstream(data.path() / "playerprefs.xml") << "<map><string name=\"a\">cut";
    // A folder in the lock's place also stops a run as root, whom permission bits would not hold
    // back.
    fs::create_directory(data.path() / "settings.conf.lock");  // as a read-only folder would refuse it
    // The unreadable store is an error line of the game, which a script must say it expects.
    EXPECT_EQ(play(o, "allow error is unreadable; kept a copy\nexpect scene boot\nrestart\nexpect scene boot\n"), 0) << err.str();
    const std::string shown = out.str();  // without --log
    // Kept copies get numbers: the first is .unreadable, and when the restart meets the same
    // broken file with that name taken, the next is .unreadable.1. No earlier copy is overwritten.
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
    // Called directly, because play would write a script and put its path in place of the missing
    // one.
    EXPECT_EQ(runPlayer(o, in, out, err, false), 1);
    EXPECT_EQ(err.str(), "rumowana: cannot read the script " + o.script + "\n");

    std::ofstream(assets.path() / "scenes" / "build.xml") << R"(<build><scene name="title" path="title"/></build>)";
    Options plain;
    plain.data = data.path().string();
    EXPECT_EQ(play(plain, "screen\n"), 1);
    EXPECT_EQ(err.str(), "rumowana: the build list has no start scene \"boot\"\n");
}

// Everything in a folder as it stands: kind, size, bytes and time of each entry.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // The status is that of the entry itself, not of a link's target. Only regular files are
        // opened below, so a FIFO in the folder could not block the walk.
        const auto status = fs::symlink_status(e.path());
        std::string what = std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            what += " " + bytes.str() + " " + std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
        }
        // The map sorts by relative path, so two snapshots compare equal whatever order the walk
        // took. A file rewritten with the same bytes still shows by its time.
        out[fs::relative(e.path(), folder).string()] = what;
    }
    return out;
}

// One player per data folder: a second one stops before it reads or writes anything there; a
// lock its killed holder left blocks nobody.
TEST_F(PlayerRun, ASecondPlayerOnTheSameFolderStopsAndChangesNothing) {
    Options o;
    o.data = data.path().string();
    ASSERT_EQ(play(o, "set pref kept yes\n"), 0) << err.str();
    const auto before = snapshot(data.path());
    {
        // There is no O_CREAT, so the lock file has to be there from the run before. Opening and
        // locking it alters neither its bytes nor its write time, so the snapshot taken earlier
        // still holds.
        const int held = ::open((data.path() / "player.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // flock belongs to the open file and not to the process, so a second open within this same
        // process is refused just as another player's would be.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // as the first player holds it
        EXPECT_EQ(play(o, "set pref kept no\n"), 1);
        EXPECT_EQ(err.str(), "rumowana: the data folder " + data.path().string() +
                                 " is in use by another player; end that one first, or give another folder with --data\n");
        EXPECT_EQ(out.str(), "");
        ::close(held);
    }
    EXPECT_EQ(snapshot(data.path()), before);

    // The child takes the lock through the player's own class and then kills itself. No destructor
    // runs, so the lock can only go because the kernel closes the child's files.
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::FolderLock lock(data.path());
        if (lock.status() == platform::FolderLock::Held) ::raise(SIGKILL);
        // Reached only when the lock was not taken; the normal exit then fails the WIFSIGNALED
        // check. _exit leaves out the cleanup of gtest and of static objects, which the child has
        // merely copied from its parent.
        _exit(1);
    }
    int status = 0;
    // Once the wait returns, the child has ended and its lock is gone, so the next run does not
    // race with it.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the holder did not take the lock";
    // Shows two things at once: the dead holder does not block the start, and the refused player's
    // "no" was not stored.
    EXPECT_EQ(play(o, "expect pref kept yes\n"), 0) << err.str();
}

// Nowhere to keep anything (a parent that is no folder, as a read-only one or a HOME that cannot
// be written): the game plays on and says once that nothing is kept.
TEST_F(PlayerRun, ADataFolderThatCannotBeCreatedPlaysOnKeepingNothing) {
    std::ofstream(data.path() / "blocker") << "not a folder";
    Options o;
    o.data = (data.path() / "blocker" / "rumowana").string();
    // An error line may be allowed by a part of its text. With that the run can still end with
    // status 0.
    EXPECT_EQ(play(o, "allow error prefs: the game goes on\nexpect scene boot\nexpect tappable start\n"), 0) << err.str();
    const std::string shown = out.str();
    size_t said = 0;
    // Each search starts one character after the last hit; from the hit itself, find would return
    // the same place for ever.
    for (size_t at = shown.find("nothing will be kept"); at != std::string::npos; at = shown.find("nothing will be kept", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << shown;
    EXPECT_NE(shown.find("[error] prefs: the game goes on, but nothing will be kept: cannot save \"" + o.data +
                         "/playerprefs.xml\": cannot create the folder"),
              std::string::npos)
        << shown;
}

// A FIFO as the log or the store would hold the start for ever: both are moved aside and told.
TEST_F(PlayerRun, SpecialFilesWhereTheGamesFilesShouldBeAreMovedAsideAndTold) {
    fs::create_directories(data.path() / "logs");
    ASSERT_EQ(::mkfifo((data.path() / "logs" / "rumowana.log").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((data.path() / "playerprefs.xml").c_str(), 0600), 0);
    Options o;
    o.data = data.path().string();
    // One allow line for each trouble: the first text occurs only in the log's message, the
    // second, with its brackets, only in that of the prefs.
    EXPECT_EQ(play(o, "allow error is a FIFO, not the game's own\nallow error (it is a FIFO)\nexpect scene boot\n"), 0)
        << err.str();
    for (const std::string& line :
         {"[error] log: \"" + (data.path() / "logs" / "rumowana.log").string() +
              "\" is a FIFO, not the game's own; moved it aside as \"rumowana.log.unreadable\" and began anew",
          "[error] prefs: \"" + (data.path() / "playerprefs.xml").string() +
              "\" is unreadable; moved it aside as \"playerprefs.xml.unreadable\", starting empty (it is a FIFO)"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\nin:\n" << out.str();
    // A regular file now has the old name, so the new log was begun there and not written into the
    // pipe.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data.path() / "logs" / "rumowana.log")));
}

}  // namespace
