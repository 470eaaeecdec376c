#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Changes.h"
#include "app/LineEditor.h"
#include "app/Player.h"
#include "framework/SceneTypes.h"
#include "framework/items/ItemBox.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameViews.h"
#include "framework/view/GameViewsForFront.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/WebView.h"
#include "platform/Audio.h"
#include "stages/template/StageScript.h"
#include "platform/sdk/IronSourceSdk.h"
#include "platform/sdk/NendSdk.h"
#include "tools/house_server/HouseServer.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace rumowana;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::GameViewsForFront;
using com::zelkora::adv::SceneObject;
using com::zelkora::adv::ui::ItemBox;

namespace {

// What the little room's behaviours did, in order.
std::vector<std::string> g_trail;

// A press opens the second wall two seconds later.
class Opener : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] { startSequence(run()); });
    }
    Sequence run() {
        co_await waitSeconds(2);
        GameViews::Find("Views")->show("壁2");
        g_trail.push_back("opened");
    }
};

// A press starts a sequence that never ends.
class Forever : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] { startSequence(run()); });
    }
    Sequence run() {
        for (;;) co_await waitSeconds(1);
    }
};

// A press shows a rewarded video and waits for it to close.
class AdWatcher : public Component {
public:
    bool rewarded = false, closed = false;
    void awake() override {
        IronSourceSdk::subscribe(IronSourceEvent::RewardedVideoAdRewarded, [this](const IronSourceEventData&) { rewarded = true; });
        IronSourceSdk::subscribe(IronSourceEvent::RewardedVideoAdClosed, [this](const IronSourceEventData&) { closed = true; });
        element().getComponent<Button>()->addListener([this] {
            rewarded = closed = false;
            IronSourceSdk::showRewardedVideo();
            startSequence(run());
        });
    }
    Sequence run() {
        co_await waitUntil([this] { return closed; });
        g_trail.push_back(rewarded ? "rewarded" : "skipped");
    }
};

// A press moves to the next scene, whose starter runs a sequence of its own from its first frame.
class Mover : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([] { Engine::current().loadScene("next"); });
    }
};
class Starter : public Component {
public:
    void start() override { startSequence(run()); }
    Sequence run() {
        co_await waitSeconds(1);
        g_trail.push_back("started");
    }
};

// A press makes a sound and starts the music; another stops it.
class Noisy : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([] {
            Audio::play("push");
            Audio::playLooped("bgm");
            Audio::play("beep");  // not in the catalogue
        });
    }
};
class Hush : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([] { Audio::stop("bgm"); });
    }
};

// A press hides the lamp, shows it half a second later and hides it again.
class Blinker : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] { startSequence(run()); });
    }
    Sequence run() {
        SceneObject::Find("lamp")->set表示可(false);
        co_await waitSeconds(0.5);
        SceneObject::Find("lamp")->set表示可(true);
        co_await waitSeconds(0.5);
        SceneObject::Find("lamp")->set表示可(false);
    }
};

// A press moves the wall a second later, as the game does by itself.
class Later : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([this] { startSequence(run()); });
    }
    Sequence run() {
        co_await waitSeconds(1);
        GameViews::Find("Views")->show("壁2");
    }
};

// A press opens the bare close-up.
class Looker : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([] { GameViewsForFront::Find("UpViews")->showTop("bare"); });
    }
};

// A press trades the coin for a key and moves the hint on.
class Trader : public Component {
public:
    void awake() override {
        element().getComponent<Button>()->addListener([] {
            auto* box = ItemBox::Find("アイテムボックス");
            box->boxCells[1]->アイテム名.clear();
            box->boxCells[0]->アイテム名 = "z_itm_key";
            Engine::current().findActive("GameStat")->getComponent<stagekit::StageScript>()->help_str = "1002";
        });
    }
};

// A stage script reduced to its hint id.
class HintOnly : public stagekit::StageScript {
public:
    HintOnly() : StageScript({.stage = "9", .itemFolder = "test/", .firstHint = "1001"}) {}
    void awake() override {}

protected:
    stagekit::Bindings bindings() override { return {}; }
    stagekit::RedrawBlocks redrawBlocks() override { return {}; }
};

constexpr const char* kRoomWalls = R"(<scene>
  <e name="GameStat" c="GameStat"/>
  <e name="AudioController" c="AudioPlayer" items="push,bgm"/>
  <canvas name="Walls" order="0">
    <views name="Views">
      <view name="壁1">
        <zone name="opener" w="200" h="200" c="Opener"/>
        <zone name="forever" w="100" h="100" x="-250" y="300" c="Forever"/>
        <zone name="watch" w="100" h="100" x="250" y="300" c="AdWatcher"/>
        <zone name="go" w="100" h="100" y="-300" c="Mover"/>
        <zone name="shared" w="100" h="100" x="-250" y="-300"/>
        <text name="label" text="扉が&#10;ある" w="300" h="60" y="450"/>
        <zone name="noisy" w="100" h="100" x="250" y="-300" c="Noisy"/>
        <zone name="hush" w="100" h="100" x="250" y="100" c="Hush"/>
        <img name="lamp" w="40" h="40" x="-250" y="100" color="#FFFF00"/>
      </view>
      <view name="壁2">
        <zone name="shared" w="100" h="100"/>
        <zone name="window" w="100" h="100" y="300"/>
      </view>
    </views>
  </canvas>
  <canvas name="Close" order="10">
    <upviews name="UpViews">
      <view name="lock1"><zone name="dial" w="100" h="100" x="200" y="200"/></view>
      <view name="lock2">
        <img name="lid" w="100" h="100" x="-200" y="200" color="#808080"/>
        <img name="lid_shadow" w="100" h="100" x="-200" y="200" color="#00000000"/>
        <zone name="knob" w="100" h="100" x="200" y="-200"/>
      </view>
    </upviews>
  </canvas>
  <canvas name="Veil" order="15">
    <zone name="veil" w="640" h="1136" active="0"/>
    <img name="curtain" w="100" h="100" x="-200" y="200" color="#000000" active="0"/>
  </canvas>
)";

// The item box of three cells both rooms end with.
constexpr const char* kItemBoxCanvas = R"(  <canvas name="Items" order="20">
    <img name="アイテムボックス" c="ItemBox" w="600" h="120" y="-480">
      <for var="i" from="0" to="2">
        <button name="item{i}" c="ItemBoxCell" w="110" h="110" x="{i*120-120}">
          <img name="枠選択状態" fill="1"/>
          <img name="枠通常" fill="1"/>
          <img name="アイテム画像" fill="1" drawn="0"/>
        </button>
      </for>
    </img>
  </canvas>
)";

constexpr const char* kTellingWalls = R"xml(<scene>
  <e name="GameStat" c="GameStat"/>
  <e name="AudioController" c="AudioPlayer" items="push"/>
  <canvas name="Walls" order="0">
    <views name="Views">
      <view name="壁1">
        <zone name="blink" w="100" h="100" x="-250" y="300" c="Blinker"/>
        <zone name="later" w="100" h="100" x="250" y="300" c="Later"/>
        <zone name="look" w="100" h="100" x="-250" y="-300" c="Looker"/>
        <zone name="trade" w="100" h="100" x="250" y="-300" c="Trader"/>
        <zone name="nothing" w="100" h="100" x="0" y="-300"/>
        <zone name="dial_10" w="60" h="60" x="-250" y="100"/>
        <zone name="dial_2" w="60" h="60" x="-150" y="100"/>
        <zone name="dial_1" w="60" h="60" x="-50" y="100"/>
        <img name="lamp" w="40" h="40" x="250" y="100" color="#FFFF00" hit="0">
          <text name="説明(lamp)" text="左が&#10;光った" w="40" h="20" hit="0"/>
        </img>
      </view>
      <view name="壁2"/>
    </views>
  </canvas>
  <canvas name="Close" order="10">
    <upviews name="UpViews">
      <view name="bare"><text name="説明(bare)" text="象の置物" w="100" h="40" hit="0"/></view>
    </upviews>
  </canvas>
  <canvas name="Shell" order="30">
    <button name="HELPTESTボタン" w="80" h="80" x="250" y="480"/>
  </canvas>
)xml";

constexpr const char* kNext = R"(<scene><canvas name="N"><e name="starter" c="Starter"/></canvas></scene>)";

void registerRoomTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    com::zelkora::adv::registerSceneTypes();
    SceneFile::registerComponent("Opener", [](Element& e, Attrs&) { e.addComponent<Opener>(); });
    SceneFile::registerComponent("Forever", [](Element& e, Attrs&) { e.addComponent<Forever>(); });
    SceneFile::registerComponent("AdWatcher", [](Element& e, Attrs&) { e.addComponent<AdWatcher>(); });
    SceneFile::registerComponent("Mover", [](Element& e, Attrs&) { e.addComponent<Mover>(); });
    SceneFile::registerComponent("Starter", [](Element& e, Attrs&) { e.addComponent<Starter>(); });
    SceneFile::registerComponent("Noisy", [](Element& e, Attrs&) { e.addComponent<Noisy>(); });
    SceneFile::registerComponent("Hush", [](Element& e, Attrs&) { e.addComponent<Hush>(); });
    SceneFile::registerComponent("Blinker", [](Element& e, Attrs&) { e.addComponent<Blinker>(); });
    SceneFile::registerComponent("Later", [](Element& e, Attrs&) { e.addComponent<Later>(); });
    SceneFile::registerComponent("Looker", [](Element& e, Attrs&) { e.addComponent<Looker>(); });
    SceneFile::registerComponent("Trader", [](Element& e, Attrs&) { e.addComponent<Trader>(); });
    AudioPlayer::registerSceneType();
}

using testsupport::TempFolder;

// The little room loaded the way the player loads the game: through the build list.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerRoomTypes();
        g_trail.clear();
        Log::clear();
        IronSourceSdk::reset();
        nend::NendSdk::reset();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        engine.setSceneBuilder([this](Scene& s, const SceneEntry& e) {
            SceneFile::build(s, e.name == "room" ? roomXml() : std::string(kNext), e.name + ".xml");
            return true;
        });
        engine.setBuildList({{"room", "room", -1}, {"next", "next", -1}});
        IronSourceSdk::init("KEY", {"rewardedvideo"});
        engine.loadScene("room");
        player.settle(0);
        GameViews::Find("Views")->show("壁1");
    }
    void TearDown() override {
        IronSourceSdk::reset();
        nend::NendSdk::reset();
        Prefs::close();
        Paths::setDataFolder({});
    }

    // The room's scene: its walls and close-ups, then the item box.
    virtual std::string roomXml() const { return std::string(kRoomWalls) + kItemBoxCanvas + "</scene>"; }

    // Runs one line; the failure reason, or "" when it was done.
    std::string run(const std::string& line) {
        std::string error;
        auto c = parseCommand(line, error);
        if (!c) return "parse: " + error;
        std::ostringstream out;
        Outcome o = player.run(*c, out);
        printed = out.str();
        return o.ok ? "" : o.reason;
    }

    void putItems() {
        auto* box = ItemBox::Find("アイテムボックス");
        box->boxCells[0]->アイテム名 = "z_itm_key";
        box->boxCells[1]->アイテム名 = "z_itm_coin";
    }

    TempFolder data;
    Engine engine;
    Player player{engine};
    std::string printed;
};

TEST_F(PlayerTest, ATapRunsUntilWhatItStartedHasEnded) {
    const double before = engine.time();
    EXPECT_EQ(run("tap opener"), "");
    EXPECT_EQ(g_trail, std::vector<std::string>{"opened"});
    EXPECT_EQ(GameViews::Find("Views")->現在のview名, "壁2");
    // Two seconds and a few frames, not the cap.
    EXPECT_GE(engine.time() - before, 2.0 - 1e-6);
    EXPECT_LT(engine.time() - before, 2.5);
}

TEST_F(PlayerTest, APressLeavesWhatItStartedRunning) {
    const double before = engine.time();
    EXPECT_EQ(run("press opener"), "");
    EXPECT_LT(engine.time() - before, 0.5);  // one frame, not the two seconds the tap started
    EXPECT_NE(GameViews::Find("Views")->現在のview名, "壁2");
    EXPECT_EQ(run("wait 3"), "");  // what the press started goes on by itself
    EXPECT_EQ(GameViews::Find("Views")->現在のview名, "壁2");
    EXPECT_EQ(run("press nowhere"), "cannot tap nowhere: no such object");
}

TEST_F(PlayerTest, ASceneLoadedByATapGetsItsFirstFramesToo) {
    EXPECT_EQ(run("tap go"), "");
    EXPECT_EQ(g_trail, std::vector<std::string>{"started"});
    EXPECT_TRUE(engine.sceneByName("next"));
    EXPECT_EQ(run("expect scene next"), "");
    EXPECT_EQ(run("expect scene room"), "scene room is not loaded (loaded: next)");
}

TEST_F(PlayerTest, ASequenceThatNeverEndsStopsAtTheCap) {
    player.settleCapSeconds = 5;
    const double before = engine.time();
    EXPECT_EQ(run("tap forever"), "still running after 5 s of game time: forever");
    EXPECT_GE(engine.time() - before, 5.0 - 1e-6);
    EXPECT_LT(engine.time() - before, 5.5);
    // What an earlier command started does not hold up the next one.
    EXPECT_EQ(run("tap opener"), "");
    EXPECT_EQ(printed, "");
}

TEST_F(PlayerTest, TapsAreRefusedWithTheHitTestsReason) {
    EXPECT_EQ(run("tap nothing"), "cannot tap nothing: no such object");
    EXPECT_EQ(run("tap dial"), "cannot tap dial: not on screen: its close-up lock1 is not open");
    GameViewsForFront::Find("UpViews")->showTop("lock1");
    EXPECT_EQ(run("tap opener"), "cannot tap opener: covered by lock1");
    EXPECT_TRUE(g_trail.empty());
    EXPECT_EQ(run("tap dial"), "");
}

TEST_F(PlayerTest, OfObjectsSharingANameTheOneAPressReachesIsTapped) {
    GameViews::Find("Views")->show("壁2");  // the first "shared" in the hierarchy is now off the canvas
    EXPECT_EQ(run("tap shared"), "");
    EXPECT_EQ(run("expect tappable shared"), "");
}

TEST_F(PlayerTest, SelectTapsTheCellHoldingTheItem) {
    putItems();
    EXPECT_EQ(run("select coin"), "");
    EXPECT_EQ(ItemBox::Find("アイテムボックス")->選択中アイテム名, "z_itm_coin");
    EXPECT_EQ(run("select z_itm_key"), "");
    EXPECT_EQ(run("expect selected key"), "");
    EXPECT_EQ(run("select map"), "no item map in the item box (it holds: z_itm_key, z_itm_coin)");
    GameViewsForFront::Find("UpViews")->showTop("lock1");
    engine.findActive("Items")->setActive(false);
    EXPECT_EQ(run("select key"), "no item box (\"アイテムボックス\") is shown");
}

TEST_F(PlayerTest, TheScreenListsEachPartThatExists) {
    putItems();
    auto* box = ItemBox::Find("アイテムボックス");
    box->onClick(*box->boxCells[0].get());
    GameViewsForFront::Find("UpViews")->showTop("lock1");
    EXPECT_EQ(run("screen"), "");
    for (const char* line : {"scenes: room\n", "view: 壁1\n", "closeups: lock1\n", "tappable: dial, item0, item1, item2\n",
                             "items: z_itm_key (selected), z_itm_coin\n", "selected: z_itm_key\n", "text label:\n  扉が\n  ある\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "in:\n" << printed;
    EXPECT_EQ(printed.find("front:"), std::string::npos) << "no front layer in this room";
}

TEST_F(PlayerTest, TheCloseUpShownIsTheOneOnScreenWhetherStackedOrNot) {
    auto* ups = GameViewsForFront::Find("UpViews");
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* line;   // as screen lists it
        const char* shown;  // as expect closeup names it
    };
    const Case cases[] = {
        {"shown outright, no stack", [&] { ups->show("lock2"); }, "closeups: lock2\n", "lock2"},
        {"stacked", [&] { ups->showTop("lock1"); }, "closeups: lock1\n", "lock1"},
        {"stacked twice", [&] { ups->showTop("lock2"); }, "closeups: lock1 > lock2\n", "lock2"},
        {"the top closed", [&] { ups->hide(); }, "closeups: lock1\n", "lock1"},
        {"all closed", [&] { ups->hide_force(); }, "closeups: (none)\n", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(run("screen"), "");
        EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
        EXPECT_EQ(run(std::string("expect closeup ") + c.shown), "");
    }
    ups->show("lock2");
    EXPECT_EQ(run("expect closeup lock1"), "the close-up shown is lock2, not lock1");
    EXPECT_EQ(run("expect closeup none"), "") << "none: nothing stacked, as scripts have had it";
    ups->showTop("lock1");
    ups->showTop("lock2");
    EXPECT_EQ(run("expect closeup none"), "the close-ups stacked are lock1 > lock2, not none");
}

TEST_F(PlayerTest, TheScreenListsThePicturesOfTheWallAndTheCloseUpInDrawOrder) {
    EXPECT_EQ(run("screen"), "");
    // The panel's own picture first; zones and see-through pictures show nothing.
    EXPECT_NE(printed.find("pictures on the wall 壁1: 壁1, lamp\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("pictures on the close-up"), std::string::npos) << printed;
    GameViewsForFront::Find("UpViews")->show("lock2");
    EXPECT_EQ(run("screen"), "");
    EXPECT_NE(printed.find("pictures on the wall 壁1: 壁1, lamp\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("pictures on the close-up lock2: lock2, lid\n"), std::string::npos) << printed;
    engine.findActive("lid")->getComponent<Image>()->setEnabled(false);
    GameViews::Find("Views")->show("壁2");
    EXPECT_EQ(run("screen"), "");
    EXPECT_NE(printed.find("pictures on the wall 壁2: 壁2\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("pictures on the close-up lock2: lock2\n"), std::string::npos) << printed;
}

TEST_F(PlayerTest, TheScreenShowsTheStagesHintId) {
    EXPECT_EQ(run("screen"), "");
    EXPECT_EQ(printed.find("hint:"), std::string::npos) << "no stage, no hint id";
    auto& stage = engine.findActive("GameStat")->addComponent<HintOnly>();
    stage.help_str = "1003";
    EXPECT_EQ(run("screen"), "");
    EXPECT_NE(printed.find("hint: 1003\n"), std::string::npos) << printed;
    EXPECT_EQ(run("expect hint 1003"), "");
    EXPECT_EQ(run("expect hint 1004"), "the hint id is 1003, not 1004");
    stage.help_str.clear();
    EXPECT_EQ(run("expect hint 1003"), "the hint id is none, not 1003");
}

TEST_F(PlayerTest, EachCommandTellsTheSoundsAndMusicSinceTheLastOne) {
    EXPECT_EQ(run("tap noisy"), "");
    EXPECT_EQ(printed, "sounds: push, beep (not in the catalogue)\nmusic: started bgm\n");
    EXPECT_EQ(run("screen"), "");
    EXPECT_EQ(printed.find("sounds:"), std::string::npos) << "heard once only: " << printed;
    EXPECT_EQ(printed.find("music:"), std::string::npos) << printed;
    EXPECT_EQ(run("tap hush"), "");
    EXPECT_EQ(printed, "music: stopped bgm\n");
    Audio::player()->clearCalls();
    EXPECT_EQ(run("tap noisy"), "");
    EXPECT_EQ(printed, "sounds: push, beep (not in the catalogue)\nmusic: started bgm\n") << "a cleared record starts again";
}

TEST_F(PlayerTest, ScriptsCheckTheSoundsOfTheLastCommandAndTheMusicPlaying) {
    EXPECT_EQ(run("expect music none"), "");
    EXPECT_EQ(run("expect sounds none"), "");
    EXPECT_EQ(run("tap noisy"), "");
    struct Case {
        const char* line;
        const char* failure;  // "" when it holds
    };
    const Case afterNoisy[] = {
        {"expect sound push", ""},
        {"expect sound beep", ""},
        {"expect sound ok", "no sound ok played (sounds: push, beep)"},
        {"expect no-sound ok", ""},
        {"expect no-sound push", "the sound push played (sounds: push, beep)"},
        {"expect sounds push beep", ""},
        {"expect sounds beep push", "the sounds were push, beep, not beep, push"},
        {"expect sounds push", "the sounds were push, beep, not push"},
        {"expect sounds none", "the sounds were push, beep, not (none)"},
        {"expect music bgm", ""},
        {"expect music none", "the music playing is bgm, not none"},
        {"expect music push", "the music playing is bgm, not push"},
        {"screen", ""},  // looking runs nothing: the checks still ask about the tap
        {"expect sound push", ""},
    };
    for (const Case& c : afterNoisy) EXPECT_EQ(run(c.line), c.failure) << c.line;
    // A second loop left on beside it (another room's music) is no match for either.
    Audio::player()->playLooped("push");
    EXPECT_EQ(run("expect music bgm"), "the music playing is bgm, push, not bgm");
    EXPECT_EQ(run("expect music push"), "the music playing is bgm, push, not push");
    Audio::player()->stop("push");
    EXPECT_EQ(run("tap hush"), "");
    const Case afterHush[] = {
        {"expect sounds none", ""},
        {"expect no-sound push", ""},
        {"expect music none", ""},
        {"expect music bgm", "the music playing is none, not bgm"},
    };
    for (const Case& c : afterHush) EXPECT_EQ(run(c.line), c.failure) << c.line;
    EXPECT_EQ(run("expect sounds"), "parse: expect sounds needs the NAMEs in order (or none)");
}

TEST_F(PlayerTest, OnlyAGraphicWithColourInFrontCoversWhatIsSeen) {
    GameViewsForFront::Find("UpViews")->showTop("lock2");
    // A transparent picture over the lid, then a full-screen tap zone over the whole close-up.
    EXPECT_EQ(run("expect shown lid"), "");
    engine.findAny("veil")->setActive(true);
    struct Case {
        const char* line;
        const char* failure;
    };
    const Case veiled[] = {
        {"expect shown lid", ""},
        {"expect shown knob", ""},
        {"expect untappable knob", ""},
        {"expect hidden lid", "lid is shown"},
        {"expect tappable knob", "knob cannot be tapped: covered by veil"},
        {"expect tappable veil", ""},
    };
    for (const Case& c : veiled) EXPECT_EQ(run(c.line), c.failure) << c.line;
    EXPECT_EQ(run("tap knob"), "cannot tap knob: covered by veil") << "the zone still takes the press";
    engine.findAny("curtain")->setActive(true);  // an opaque picture over the lid, under the zone
    const Case curtained[] = {
        {"expect shown lid", "no lid is shown: covered by curtain"},
        {"expect hidden lid", ""},
        {"expect shown knob", ""},
    };
    for (const Case& c : curtained) EXPECT_EQ(run(c.line), c.failure) << c.line;
}

TEST_F(PlayerTest, ReasonsNameTheViewThatIsNotShown) {
    struct Case {
        const char* line;
        const char* failure;
    };
    const Case cases[] = {
        {"tap knob", "cannot tap knob: not on screen: its close-up lock2 is not open"},
        {"tap window", "cannot tap window: not on screen: its wall 壁2 is not shown"},
        {"expect tappable window", "window cannot be tapped: not on screen: its wall 壁2 is not shown"},
        {"expect hidden window", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.failure) << c.line;
    // A shown panel is no reason: what is left is the hit test's own.
    GameViewsForFront::Find("UpViews")->show("lock2");
    engine.findActive("knob")->getComponent<RectLayout>()->anchoredPosition = {5000, 0};
    EXPECT_EQ(run("tap knob"), "cannot tap knob: off the canvas");
}

TEST_F(PlayerTest, SelectingTheSelectedItemAgainOpensItsCloseUp) {
    putItems();
    auto* box = ItemBox::Find("アイテムボックス");
    std::vector<std::string> opened;
    box->onShowCallKicker = [&](const std::string& name) { opened.push_back(name); };
    EXPECT_EQ(run("select key"), "");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(run("select key"), "");
    EXPECT_EQ(opened, std::vector<std::string>{"z_itm_key"});
    EXPECT_EQ(run("expect selected key"), "");
    EXPECT_NE(std::string(helpText()).find("selecting the selected item again opens"), std::string::npos);
}

TEST_F(PlayerTest, ATerminalPromptsAndListsWhatCanBeTappedAfterEachCommand) {
    std::istringstream in("tap opener\nscreen\nexpect view 壁9\n");
    std::ostringstream out;
    EXPECT_EQ(runInteractive(player, in, out, true), 0);
    const std::string shown = out.str();
    const std::string walls1 = "tappable: opener, forever, watch, go, shared, noisy, hush, item0, item1, item2\n";
    const std::string walls2 = "tappable: shared, window, item0, item1, item2\n";
    EXPECT_EQ(shown.substr(0, walls1.size()), walls1) << "before the first command: " << shown;
    EXPECT_NE(shown.find("rumowana> " + walls2 + "rumowana> scenes: room\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("rumowana> error: the view of Views is 壁2, not 壁9\n" + walls2 + "rumowana> "), std::string::npos) << shown;
}

TEST(Completion, OffersCommandsAndTheNamesTheyTake) {
    const std::vector<std::string> taps{"透明_bg01_1", "透明_bg01_2", "btn_op"}, items{"z_itm_key"};
    struct Case {
        const char* before;
        const char* word;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"", "s", {"screen", "screenshot", "select", "set", "start"}},
        {"", "a", {"ad", "allow"}},
        {"  ", "qu", {"quit"}},
        {"tap ", "透明_", {"透明_bg01_1", "透明_bg01_2"}},
        {"press ", "b", {"btn_op"}},
        {"tap ", "x", {}},
        {"select ", "", {"z_itm_key"}},
        {"expect ", "no-", {"no-item", "no-log-contains", "no-sound", "no-text"}},
        {"expect tappable ", "btn", {"btn_op"}},
        {"expect item ", "z", {"z_itm_key"}},
        {"expect text ", "", {}},
        {"ad ", "", {"complete", "error", "none", "skip"}},
        {"set ", "p", {"pref"}},
        {"set ", "st", {"state", "story"}},
        {"tap btn_op ", "", {}},
        {"wait ", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(completions(c.before, c.word, taps, items), c.offered) << "'" << c.before << "' '" << c.word << "'";
}

TEST_F(PlayerTest, Expectations) {
    putItems();
    Prefs::setString("adenable", "off");
    Prefs::setInt("count", 3);
    GameStat::set値("最終クリア", "2");
    Log::info("hello world");
    engine.findActive("枠通常")->getComponent<Image>()->sprite = Sprite{"Images/Stage/ui/btn_hint_1", {}, {}};
    player.reports = [] {
        return std::vector<tools::HouseReport>{{"/tollen/i.php", "os=android&u=1", {}}, {"/tollen/stage.php", "st=1", {}}};
    };
    struct Case {
        const char* line;
        const char* failure;  // "" when it holds
    };
    const Case cases[] = {
        {"expect view 壁1", ""},
        {"expect view 壁2", "the view of Views is 壁1, not 壁2"},
        {"expect closeup none", ""},
        {"expect closeup lock1", "the close-up shown is none, not lock1"},
        {"expect front menu", "no views \"UIViews\" are shown"},
        {"expect item key", ""},
        {"expect item z_itm_coin", ""},
        {"expect item map", "the item box does not hold map (it holds: z_itm_key, z_itm_coin)"},
        {"expect no-item map", ""},
        {"expect no-item key", "the item box holds key (it holds: z_itm_key, z_itm_coin)"},
        {"expect items key coin", ""},
        {"expect items z_itm_key z_itm_coin", ""},
        {"expect items coin key", "the item box holds z_itm_key, z_itm_coin, not coin, key"},
        {"expect items key", "the item box holds z_itm_key, z_itm_coin, not key"},
        {"expect items none", "the item box holds z_itm_key, z_itm_coin, not (none)"},
        {"expect selected none", ""},
        {"expect selected key", "the selected item is none, not key"},
        {"expect tappable opener", ""},
        {"expect tappable dial", "dial cannot be tapped: not on screen: its close-up lock1 is not open"},
        {"expect hidden dial", ""},
        {"expect hidden nothing", ""},
        {"expect hidden opener", "opener can be tapped"},
        {"expect hidden label", "label is shown"},
        {"expect text 扉が", ""},
        {"expect text 窓", "no text shown holds 窓 (shown: 扉が\\nある)"},
        {"expect text 扉が\\nある", ""},
        {"expect no-text 窓", ""},
        {"expect no-text ある", "a text shown holds ある: label: 扉が\\nある"},
        {"expect untappable label", ""},
        {"expect untappable opener", "opener can be tapped"},
        {"expect untappable dial", "no dial is shown: not on screen: its close-up lock1 is not open"},
        {"expect shown label", ""},
        {"expect shown opener", ""},
        {"expect shown dial", "no dial is shown: not on screen: its close-up lock1 is not open"},
        {"expect shown window", "no window is shown: not on screen: its wall 壁2 is not shown"},
        {"expect shown nothing", "no nothing is shown: no such object"},
        {"expect picture 枠通常 Images/Stage/ui/btn_hint_1", ""},
        {"expect picture 枠通常 Images/Stage/ui/btn_hint_2", "枠通常 shows Images/Stage/ui/btn_hint_1, not Images/Stage/ui/btn_hint_2"},
        {"expect picture label Images/Stage/ui/btn_hint_1", "label shows no picture, not Images/Stage/ui/btn_hint_1"},
        {"expect picture アイテム画像 x", "アイテム画像 shows no picture, not x"},
        {"expect picture nothing x", "no active nothing: no such object"},
        {"expect view none", "the view of Views is 壁1, not none"},
        {"expect state 最終クリア 2", ""},
        {"expect state 最終クリア 3", "state 最終クリア is \"2\", not \"3\""},
        {"expect state ヒント", ""},
        {"expect state ヒント yes", "state ヒント is absent, not \"yes\""},
        {"expect pref adenable off", ""},
        {"expect pref count 3", ""},
        {"expect pref adenable", "pref adenable is \"off\", not absent"},
        {"expect log hello world", ""},
        {"expect log hello", "no log line is hello"},
        {"expect log-contains lo wo", ""},
        {"expect no-log-contains lo wo", "a log line holds lo wo: hello world"},
        {"expect no-log-contains goodbye", ""},
        {"expect logs 1 hello world", ""},
        {"expect logs 0 goodbye", ""},
        {"expect logs 2 hello world", "1 log lines are hello world, not 2"},
        {"expect report /tollen/i.php", ""},
        {"expect report /tollen/i.php?os=android&u=1", ""},
        {"expect report /tollen/i.php?os=ios", "0 reports of /tollen/i.php?os=ios (reports: /tollen/i.php?os=android&u=1, /tollen/stage.php?st=1)"},
        {"expect reports 1 /tollen/stage.php", ""},
        {"expect reports 2 /tollen/stage.php", "1 reports of /tollen/stage.php, not 2 (reports: /tollen/i.php?os=android&u=1, /tollen/stage.php?st=1)"},
    };
    const double before = engine.time();
    for (const Case& c : cases) EXPECT_EQ(run(c.line), c.failure) << c.line;
    EXPECT_EQ(engine.time(), before) << "looking moves no frame";
    player.reports = {};
    EXPECT_EQ(run("expect report /tollen/i.php"), "reports are known only for the house server the player starts itself");
}

TEST_F(PlayerTest, AnAdAnsweredNoneWaitsOnThePlayerUntilAnswered) {
    EXPECT_EQ(run("ad none"), "");
    const double before = engine.time();
    EXPECT_EQ(run("tap watch"), "");
    EXPECT_LT(engine.time() - before, 1.0) << "the wait for the answer is the player's, not the cap";
    EXPECT_NE(printed.find("(the IronSource rewarded video awaits an answer)"), std::string::npos) << printed;
    EXPECT_TRUE(g_trail.empty());
    EXPECT_EQ(run("ad complete"), "");
    EXPECT_EQ(g_trail, std::vector<std::string>{"rewarded"});
    EXPECT_FALSE(player.ads().awaiting());
}

TEST_F(PlayerTest, AnArmedAnswerIsTakenByTheNextShowOnly) {
    EXPECT_EQ(run("ad skip"), "");
    EXPECT_EQ(run("tap watch"), "");
    EXPECT_EQ(run("tap watch"), "");  // unarmed again: the stand-in's own answer
    EXPECT_EQ(g_trail, (std::vector<std::string>{"skipped", "rewarded"}));
}

TEST_F(PlayerTest, AdsShownAreCountedByKindWhateverTheyAnswer) {
    EXPECT_EQ(run("expect ads-shown 0 video"), "");
    EXPECT_EQ(run("ad skip"), "");
    EXPECT_EQ(run("tap watch"), "");
    EXPECT_EQ(run("tap watch"), "");
    IronSourceSdk::showInterstitial();
    EXPECT_EQ(run("frames 1"), "");
    EXPECT_EQ(run("expect ads-shown 2 video"), "");
    EXPECT_EQ(run("expect ads-shown 1 interstitial"), "");
    EXPECT_EQ(run("expect ads-shown 1 incentive"), "0 incentive ads were shown, not 1");
}

TEST_F(PlayerTest, SetWritesTheSavedStateAndThePreferencesThrough) {
    EXPECT_EQ(run("set state 最終クリア 4"), "");
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "4");
    EXPECT_EQ(run("set pref 広告報酬発生 yes"), "");
    // What is on the device, not only in memory.
    PrefsStore disk(data.path() / "playerprefs.xml");
    EXPECT_EQ(disk.getString("広告報酬発生"), "yes");
    EXPECT_TRUE(disk.hasKey(GameStat::stateKey(0)));

    engine.destroy(*engine.findActive("GameStat"));
    engine.step();
    EXPECT_EQ(run("set state 最終クリア 5"), "no saved state (GameStat) is loaded");
}

TEST_F(PlayerTest, OpenLoadsAdditivelyAndMoveReplaces) {
    EXPECT_EQ(run("open st0"), "no scene st0 in the build list");
    EXPECT_EQ(run("open next"), "");
    EXPECT_EQ(g_trail, std::vector<std::string>{"started"}) << "the opened scene's first frames ran";
    EXPECT_TRUE(engine.sceneByName("room"));
    EXPECT_TRUE(engine.sceneByName("next"));
    EXPECT_EQ(run("move room"), "");
    EXPECT_TRUE(engine.sceneByName("room"));
    EXPECT_FALSE(engine.sceneByName("next"));
}

// The saved state is cleared only for a room that can be entered (the walkthrough st0-start begins one).
TEST_F(PlayerTest, StartNeedsARegisteredRoomInTheBuildList) {
    GameStat::set状態("最終クリア", true);
    EXPECT_EQ(run("start st16"), "no room st16");
    EXPECT_EQ(run("start st0 3"), "no scene st0 in the build list");
    EXPECT_EQ(run("start st9"), "no scene st9 in the build list");
    EXPECT_TRUE(GameStat::get状態("最終クリア", false));
}

TEST_F(PlayerTest, ARestartHandsTheRestOfTheScriptToTheNewPlayer) {
    Player relaunched{engine};
    relaunched.reports = [] { return std::vector<tools::HouseReport>{{"/tollen/i.php", "", {}}}; };
    int restarts = 0;
    Restarter restart = [&](std::ostream&) {
        ++restarts;
        return &relaunched;
    };
    std::ostringstream out, err;
    std::istringstream script("restart\nexpect report /tollen/i.php\n");
    EXPECT_EQ(runScript(player, script, "walk.txt", out, err, restart), 0) << err.str();
    EXPECT_EQ(restarts, 1);

    Restarter broken = [](std::ostream& why) -> Player* {
        why << "the start scene could not be loaded";
        return nullptr;
    };
    std::istringstream again("restart\nscreen\n");
    EXPECT_EQ(runScript(player, again, "walk.txt", out, err, broken), 1);
    EXPECT_EQ(err.str(), "walk.txt:1: restart: the start scene could not be loaded\n");

    err.str("");
    std::istringstream alone("restart\n");
    EXPECT_EQ(runScript(player, alone, "walk.txt", out, err), 1);
    EXPECT_EQ(err.str(), "walk.txt:1: restart: restart is not available here\n");
}

TEST_F(PlayerTest, PageMessagesGoToTheShownPage) {
    EXPECT_EQ(run("page action=borvuad_close"), "no web page is shown");
    WebView page;
    std::vector<std::string> got;
    page.onMessage = [&](const std::string& m) { got.push_back(m); };
    page.setVisible(true);
    EXPECT_EQ(run("page action=borvuad_close"), "");
    EXPECT_EQ(got, std::vector<std::string>{"action=borvuad_close"});
}

TEST_F(PlayerTest, WaitAndFramesMoveTheClock) {
    const uint64_t frames = engine.frameCount();
    EXPECT_EQ(run("frames 7"), "");
    EXPECT_EQ(engine.frameCount(), frames + 7);
    const double before = engine.time();
    EXPECT_EQ(run("wait 1.5"), "");
    EXPECT_GE(engine.time() - before, 1.5 - 1e-6);
    EXPECT_LT(engine.time() - before, 1.7);
}

TEST_F(PlayerTest, ScriptsStopAtTheFirstCommandThatCannotBeDone) {
    std::istringstream script(
        "# the room\n"
        "\n"
        "expect view 壁1\n"
        "expect view 壁9\n"
        "tap opener\n");
    std::ostringstream out, err;
    EXPECT_EQ(runScript(player, script, "walk.txt", out, err), 1);
    EXPECT_EQ(err.str(), "walk.txt:4: expect view 壁9: the view of Views is 壁1, not 壁9\n");
    EXPECT_EQ(out.str(), "> expect view 壁1\n> expect view 壁9\n");
    EXPECT_TRUE(g_trail.empty()) << "nothing after the failure ran";
}

TEST_F(PlayerTest, ScriptsNameTheLineThatIsNoCommandAndEndAtQuit) {
    std::ostringstream out, err;
    std::istringstream bad("screen\njump high\ntap opener\n");
    EXPECT_EQ(runScript(player, bad, "bad.txt", out, err), 1);
    EXPECT_EQ(err.str(), "bad.txt:2: unknown command 'jump' (help lists them)\n");
    std::istringstream quits("quit\ntap opener\n");
    EXPECT_EQ(runScript(player, quits, "q.txt", out, err), 0);
    EXPECT_TRUE(g_trail.empty());
}

TEST_F(PlayerTest, TheTerminalReportsAFailureAndReadsOn) {
    std::istringstream in("tap nothing\ntap opener\n");
    std::ostringstream out;
    EXPECT_EQ(runInteractive(player, in, out, false), 0);
    EXPECT_EQ(out.str(), "error: cannot tap nothing: no such object\n");
    EXPECT_EQ(g_trail, std::vector<std::string>{"opened"});
}

// A room of its own with the player telling what each command changed, as the program's player does.
class PlayerTells : public PlayerTest {
protected:
    std::string roomXml() const override { return std::string(kTellingWalls) + kItemBoxCanvas + "</scene>"; }
    void SetUp() override {
        PlayerTest::SetUp();
        player.tellChanges = true;
        ItemBox::Find("アイテムボックス")->boxCells[1]->アイテム名 = "z_itm_coin";
    }
};

TEST_F(PlayerTells, WhatEachCommandChangedIsToldAfterIt) {
    auto& stage = engine.findActive("GameStat")->addComponent<HintOnly>();
    stage.help_str = "1001";
    struct Case {
        const char* line;
        const char* told;
    };
    const Case cases[] = {
        // The pictures a timed sequence shows and hides, in order, a shown one with its caption.
        {"tap blink", "hidden: lamp\nshown: lamp (左が 光った)\nhidden: lamp\n"},
        // A move the game makes by itself while the command settles.
        {"tap later", "view: moved to 壁2\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), "") << c.line;
        EXPECT_EQ(printed, c.told) << c.line;
        if (std::string(c.line) == "tap later") GameViews::Find("Views")->show("壁1");
    }
}

TEST_F(PlayerTells, ItemsHintsAndCloseUpsAreToldAsTheyChange) {
    auto& stage = engine.findActive("GameStat")->addComponent<HintOnly>();
    stage.help_str = "1001";
    EXPECT_EQ(run("tap trade"), "");
    EXPECT_EQ(printed, "items: gained z_itm_key\nitems: spent z_itm_coin\nhint: 1001 -> 1002\n");
    EXPECT_EQ(run("select key"), "");
    EXPECT_EQ(printed, "selected: z_itm_key\n");
    // A close-up that holds only a picture says what it shows and that nothing in it can be tapped.
    EXPECT_EQ(run("tap look"), "");
    EXPECT_EQ(printed, "closeups: opened bare: 象の置物 (nothing to tap here)\n");
    EXPECT_EQ(run("screen"), "");
    EXPECT_NE(printed.find("closeup bare: nothing to tap here\n"), std::string::npos) << printed;
}

TEST_F(PlayerTells, ATapThatChangesNothingSaysSoAndNamesTheItemThatDidNotFit) {
    EXPECT_EQ(run("tap nothing"), "");
    EXPECT_EQ(printed, "nothing happened\n");
    EXPECT_EQ(run("select coin"), "");
    EXPECT_EQ(run("tap nothing"), "");
    EXPECT_EQ(printed, "nothing happened: the selected item z_itm_coin did not fit\n");
    // Only taps: a command that is no tap and changes nothing tells nothing.
    EXPECT_EQ(run("wait 0.1"), "");
    EXPECT_EQ(printed, "");
}

TEST_F(PlayerTells, AWaitingAdSaysWhichCommandsAnswerIt) {
    IronSourceSdk::showRewardedVideo();
    EXPECT_EQ(run("ad none"), "");
    EXPECT_EQ(run("frames 1"), "");
    EXPECT_NE(printed.find("answer it with: ad complete|skip|error\n"), std::string::npos) << printed;
    EXPECT_EQ(run("ad complete"), "");
    EXPECT_EQ(printed.find("answer it with"), std::string::npos) << printed;
}

TEST_F(PlayerTells, NamesKeepTheOrderAPersonReadsThem) {
    // Members of a family in reading order among their places; the rest in draw order.
    const auto taps = player.tappableNames();
    std::vector<std::string> dials;
    for (const std::string& n : taps)
        if (n.starts_with("dial_")) dials.push_back(n);
    EXPECT_EQ(dials, (std::vector<std::string>{"dial_1", "dial_2", "dial_10"}));
    EXPECT_EQ(taps.front(), "blink");
    EXPECT_EQ(inReadingOrder({"b", "透明_input_10_10", "a", "透明_input_10_2", "透明_input_10_1"}),
              (std::vector<std::string>{"b", "透明_input_10_1", "a", "透明_input_10_2", "透明_input_10_10"}));
    struct Case {
        const char *a, *b;
        bool less;
    };
    for (const Case& c : {Case{"10_2", "10_10", true}, Case{"10_10", "10_2", false}, Case{"a9", "a10", true},
                          Case{"a01", "a1", false}, Case{"a1", "a1", false}, Case{"x", "x1", true}, Case{"b", "a2", false}})
        EXPECT_EQ(readingLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    EXPECT_EQ(completions("tap ", "dial", taps, {}), (std::vector<std::string>{"dial_1", "dial_2", "dial_10"}));
}

TEST_F(PlayerTells, TheShellsButtonsSayTheirRoles) {
    EXPECT_EQ(run("screen"), "");
    EXPECT_NE(printed.find("buttons: HELPTESTボタン: the hint screen\n"), std::string::npos) << printed;
    EXPECT_EQ(run("help"), "");
    for (const char* line : {"  HELPボタン: the menu\n", "  リトライ: retry this stage\n", "  リトライ_2: retry from stage 1\n",
                             "  DEBUGボタン: debug: the saved flags\n", "  ホームボタン*: home: the title\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line;
    EXPECT_EQ(shellButtonRole("ホームボタンinメニュー"), "home: the title");
    EXPECT_EQ(shellButtonRole("透明_bg01_1"), "");
}

}  // namespace
