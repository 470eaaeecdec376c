#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Player.h"
#include "framework/SceneTypes.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Sequence.h"
#include "platform/Ui.h"
#include "stages/Rooms.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using namespace rumowana;
using com::zelkora::adv::GameStat;

namespace {

// A press logs an error of the game ("broken N", counting presses) or, on "warn", a warning.
class Complainer : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] {
            if (element().name() == "warn") Log::warning("only a warning");
            else Log::error("broken " + std::to_string(++presses_));
        });
    }

private:
    int presses_ = 0;
};

// A press starts a sequence that never ends.
class Endless : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] { startSequence(run()); });
    }
    Sequence run() {
        for (;;) co_await waitSeconds(1);
    }
};

constexpr const char* kRoom = R"(<scene>
  <e name="GameStat" c="GameStat"/>
  <canvas name="C" order="0">
    <zone name="complain" w="200" h="200" c="Complainer"/>
    <zone name="warn" w="100" h="100" y="300" c="Complainer"/>
    <zone name="endless" w="100" h="100" y="-300" c="Endless"/>
  </canvas>
</scene>)";

class ScriptErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) {
            registered = true;
            com::zelkora::adv::registerSceneTypes();
            SceneFile::registerComponent("Complainer", [](Element& e, Attrs&) { e.addComponent<Complainer>(); });
            SceneFile::registerComponent("Endless", [](Element& e, Attrs&) { e.addComponent<Endless>(); });
        }
        Log::clear();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            SceneFile::build(s, kRoom, e.name + ".xml");
            return true;
        });
        engine.setBuildList({{"room", "room", -1}});
        engine.loadScene("room");
        player.settle(0);
        player.settleCapSeconds = 5;
    }
    void TearDown() override {
        Prefs::close();
        Paths::setDataFolder({});
    }

    // The script's exit status on a fresh log (holding what the start-up logged as an error, if
    // anything); what it reported is in err.
    int script(const std::string& text, const std::string& startUpError = "", const Restarter& restart = {}) {
        Log::clear();
        if (!startUpError.empty()) Log::error(startUpError);
        std::istringstream in(text);
        out.str("");
        err.str("");
        return runScript(player, in, "walk.txt", out, err, restart);
    }

    testsupport::TempFolder data;
    Engine engine;
    Player player{engine};
    std::ostringstream out, err;
};

const std::string kHowToExpect =
    " (a script that expects it says so: `expect log-contains TEXT` right after, or `allow error TEXT` before)\n";

// An error line nobody expected fails the script at its next command, naming the command that
// logged it; nothing after that runs.
TEST_F(ScriptErrorsTest, AnUnexpectedErrorFailsTheScriptAtTheCommandThatLoggedIt) {
    EXPECT_EQ(script("tap warn\ntap complain\n# a note\ntap complain\ntap complain\n"), 1);
    EXPECT_EQ(err.str(), "walk.txt:2: tap complain: the game logged an error: broken 1" + kHowToExpect);
    EXPECT_EQ(out.str().find("> tap complain\n> tap complain"), std::string::npos) << "the script went on: " << out.str();
    // At the end of a script too, and each error counts.
    EXPECT_EQ(script("tap complain\ntap complain\n"), 1);
    EXPECT_EQ(err.str(), "walk.txt:1: tap complain: the game logged an error: broken 2" + kHowToExpect);
    EXPECT_EQ(script("screen\ntap complain\nexpect log broken 3\nexpect view nowhere\n"), 1);
    EXPECT_NE(err.str().find("walk.txt:4: expect view nowhere"), std::string::npos) << err.str();
    // A warning is no error.
    EXPECT_EQ(script("tap warn\n"), 0) << err.str();
}

// The expectations right after a command claim its errors; an allowance covers every later one.
TEST_F(ScriptErrorsTest, AnErrorTheScriptExpectsPasses) {
    struct Case {
        const char* what;
        std::string text;
        int status;
    };
    const Case cases[] = {
        {"log-contains after", "tap complain\nexpect log-contains broken\ntap warn\n", 0},
        {"log after, other expectations between", "tap complain\nexpect scene room\nexpect log broken 2\ntap warn\n", 0},
        {"logs after", "tap complain\nexpect logs 1 broken 3\n", 0},
        {"logs 0 claims nothing", "tap complain\nexpect logs 0 broken 99\n", 1},
        {"another text claims nothing", "tap complain\nexpect log-contains only a warning\n", 1},
        {"too late", "tap complain\ntap warn\nexpect log-contains broken\n", 1},
        {"allowed before", "allow error broken\ntap complain\ntap complain\n", 0},
        {"allowed for another text", "allow error mended\ntap complain\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(script(c.text), c.status) << err.str();
    }
    std::string error;
    EXPECT_FALSE(parseCommand("allow error", error));
    EXPECT_EQ(error, "allow needs error and a TEXT: allow error TEXT");
    EXPECT_FALSE(parseCommand("allow warning x", error));
}

// What the start-up logged is judged before the first command that is no expectation; a restart
// starts the log afresh and its own start-up is judged the same way.
TEST_F(ScriptErrorsTest, TheStartUpsErrorsAreJudgedToo) {
    EXPECT_EQ(script("expect scene room\ntap warn\n", "no configuration"), 1);
    EXPECT_EQ(err.str(), "walk.txt: at start-up: the game logged an error: no configuration" + kHowToExpect);
    EXPECT_EQ(script("expect scene room\nexpect log no configuration\ntap warn\n", "no configuration"), 0) << err.str();

    Player relaunched{engine};
    Restarter restart = [&](std::ostream&) {
        Log::clear();
        Log::error("no configuration again");
        return &relaunched;
    };
    EXPECT_EQ(script("allow error no configuration\nrestart\ntap warn\n", "no configuration", restart), 0) << err.str();
    EXPECT_EQ(script("expect log no configuration\nrestart\ntap warn\n", "no configuration", restart), 1);
    EXPECT_EQ(err.str(), "walk.txt:2: restart: the game logged an error: no configuration again" + kHowToExpect);
}

// A sequence still running at the cap fails its command, naming what runs.
TEST_F(ScriptErrorsTest, AStuckSequenceFailsItsCommand) {
    EXPECT_EQ(script("tap endless\ntap warn\n"), 1);
    EXPECT_EQ(err.str(), "walk.txt:1: tap endless: still running after 5 s of game time: endless\n");
    EXPECT_EQ(script("press endless\nframes 3\ntap warn\n"), 0) << "a press does not wait: " << err.str();
}

}  // namespace

namespace {

// `set story` sets what `start` would, over the saved state and without a move.
TEST_F(ScriptErrorsTest, SetStorySetsTheFlagsOfABegunStoryOverTheSavedState) {
    GameStat::set状態("ex1_err", true);
    EXPECT_EQ(script("set story st0 proc_6入力成功\n"), 0) << err.str();
    std::string why;
    const auto flags = stagekit::flagsBefore(*stagekit::findRoom("st0"), "proc_6入力成功", why);
    ASSERT_TRUE(flags) << why;
    for (const std::string& f : *flags) EXPECT_TRUE(GameStat::get状態(f, false)) << f;
    EXPECT_FALSE(GameStat::get状態("z_itm_bulb02_つける", false)) << "the other way round the lamp";
    EXPECT_FALSE(GameStat::get状態("proc_6入力成功", false));
    EXPECT_TRUE(GameStat::get状態("ex1_err", false)) << "the rest of the state is kept";
    EXPECT_TRUE(engine.sceneByName("room"));

    EXPECT_EQ(script("set story st9 1\n"), 1);
    EXPECT_EQ(err.str(), "walk.txt:1: set story st9 1: no room st9\n");
    EXPECT_EQ(script("set story st0 itm_ghost\n"), 1);
    EXPECT_NE(err.str().find("no step itm_ghost in the story of st0"), std::string::npos) << err.str();
    std::string error;
    EXPECT_FALSE(parseCommand("set story st0", error));
    EXPECT_NE(error.find("set story needs a ROOM and a STEP"), std::string::npos) << error;
    for (const char* line : {"allow error TEXT", "set story ROOM STEP"})
        EXPECT_NE(std::string(helpText()).find(line), std::string::npos) << line;
}

}  // namespace
