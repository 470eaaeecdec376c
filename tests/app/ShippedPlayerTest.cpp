#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/LineEditor.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using namespace rumowana;

namespace {

using testsupport::TempFolder;

TEST(Completion, JapaneseNamesCompleteToTheirCommonStartInWholeCharacters) {
    const std::vector<std::string> taps{"移動_bg01_右", "移動_bg01_左", "透明_bg01_1"};
    EXPECT_EQ(completions("tap ", "移", taps, {}), (std::vector<std::string>{"移動_bg01_右", "移動_bg01_左"}));
    struct Case {
        std::vector<std::string> words;
        std::string start;
    };
    const Case cases[] = {
        {{"移動_bg01_右", "移動_bg01_左"}, "移動_bg01_"},  // 右 and 左 share their first byte
        {{"移動_bg01_右"}, "移動_bg01_右"},
        {{"透明_a", "移動_b"}, ""},
        {{"ab", "abc"}, "ab"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(commonStart(c.words), c.start);
}

// The whole player over the shipped game.
class ShippedGame : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::setAssetsFolder(RUMOWANA_ASSETS_DIR);
        Resources::reload();
        Settings::clearOverrides();
        unsetenv("RUMOWANA_SERVER");
    }
    void TearDown() override {
        Settings::clearOverrides();
        Prefs::close();
        Paths::setAssetsFolder({});
        Paths::setDataFolder({});
        Resources::reload();
    }
    int piped(const std::string& lines, bool quiet = false) {
        Options o;
        o.data = data.path().string();
        o.seed = 1;
        o.quiet = quiet;
        std::istringstream in(lines);
        out.str("");
        err.str("");
        return runPlayer(o, in, out, err, false);
    }
    TempFolder data;
    std::ostringstream out, err;
};

// The first room's walkthrough of the player's answers, read from its output.
TEST_F(ShippedGame, TheScreenWalkthroughShowsWhatEachCommandChanged) {
    Options o;
    o.data = data.path().string();
    o.seed = 1;
    o.script = std::string(RUMOWANA_TEST_ASSETS) + "/../walkthroughs/player-screen.txt";
    std::istringstream in;
    ASSERT_EQ(runPlayer(o, in, out, err, false), 0) << err.str();
    const std::string shown = out.str();
    for (const char* line : {
             "view: moved to bg_01\n",
             "closeups: opened up_01_right_desk\n",
             "closeups: opened up_01_right_desk_zou: 象の置物。足の裏に 8・5・5 (nothing to tap here)\n",
             "hidden: input_05_1_01\nshown: input_05_1_02\n",
             "closeups: closed input_05\nhidden: 01_right_desk_cl\nshown: 01_right_desk_itm\n",
             "items: gained z_itm_axe_bou\n",
             "nothing happened: the selected item z_itm_axe_bou did not fit\n",
             "front: opened ヒントview\n",
             "answer it with: page MESSAGE",
         })
        EXPECT_NE(shown.find(line), std::string::npos) << line << "in:\n" << shown;
    EXPECT_EQ(shown.find("[error]"), std::string::npos) << shown;
}

// Piped input gets what a terminal gets, the tappable list after each command, unless quiet.
TEST_F(ShippedGame, PipedInputListsWhatCanBeTappedUnlessQuiet) {
    std::string error;
    const auto quiet = parseOptions({"--quiet"}, error);
    ASSERT_TRUE(quiet) << error;
    EXPECT_TRUE(quiet->quiet);
    EXPECT_NE(std::string(usageText()).find("--quiet"), std::string::npos);
    ASSERT_EQ(piped("tap newgame\n"), 0) << err.str();
    EXPECT_EQ(out.str().rfind("tappable: newgame, continue", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("tappable: YES, NO\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("rumowana>"), std::string::npos) << "no prompt without a terminal";
    ASSERT_EQ(piped("tap newgame\n", true), 0) << err.str();
    EXPECT_EQ(out.str().find("tappable:"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("sounds: ok\n"), std::string::npos) << out.str();
}

// The game time of a run adds every launch's: a wait before and after a restart both count.
TEST_F(ShippedGame, TimingTellsTheGameTimeOfEveryLaunch) {
    std::string error;
    const auto timing = parseOptions({"--timing"}, error);
    ASSERT_TRUE(timing) << error;
    EXPECT_TRUE(timing->timing);
    Options o;
    o.data = data.path().string();
    o.seed = 1;
    o.quiet = true;
    o.timing = true;
    std::istringstream in("wait 100\nrestart\nwait 50\nquit\n");
    ASSERT_EQ(runPlayer(o, in, out, err, false), 0) << err.str();
    const std::string shown = out.str();
    const size_t at = shown.rfind("game time: ");
    ASSERT_NE(at, std::string::npos) << shown;
    const double played = std::stod(shown.substr(at + 11));
    EXPECT_GE(played, 150) << shown;
    EXPECT_LT(played, 200) << "the start-ups settle in a few seconds: " << shown;
    EXPECT_EQ(piped("quit\n", true), 0);
    EXPECT_EQ(out.str().find("game time:"), std::string::npos) << "only when asked: " << out.str();
}

// A stage the select will not open says why: a tap on a locked one is refused naming the stage to
// clear first; a tap on one not built goes through (the game asks for the move) and says so.
TEST_F(ShippedGame, ARefusedStageOfTheSelectSaysWhy) {
    ASSERT_EQ(piped("open select\ntap st2\ntap 戻る\nset state 最終クリア 6\nopen select\ntap st8\ntap st6\nquit\n", true), 0)
        << err.str();
    const std::string shown = out.str();
    EXPECT_NE(shown.find("error: cannot tap st2: opens after stage 1 is cleared\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("error: cannot tap st8: opens after stage 7 is cleared\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("cannot tap st6"), std::string::npos) << "a stage that is open is tapped: " << shown;
    EXPECT_NE(shown.find("scenes: now st6"), std::string::npos) << shown;
}

// A quiz stage is begun like a room, from a save that cleared the rooms' progress; it has no story,
// so any step past its start is refused and the game stays where it was.
TEST_F(ShippedGame, StartReachesTheQuizStagesAtTheirStartOnly) {
    ASSERT_EQ(piped("set state 最終クリア 5\nstart st15 1\nexpect scene title\nstart st15\nexpect scene st15\n"
                    "expect state ステージ 15\nexpect state 最終クリア\nstart st6 0\nexpect scene st6\n"
                    "expect state ステージ 6\nexpect view bg01\nquit\n",
                    true),
              0)
        << err.str();
    const std::string shown = out.str();
    EXPECT_NE(shown.find("error: no step 1 in the story of st15 (0 to 0, or one of its flags)\n"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("error:", shown.find("st15 (0 to 0")), std::string::npos) << "only the step is refused: " << shown;
}

}  // namespace
