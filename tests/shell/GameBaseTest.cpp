/*
 * Runs the stage base, the shared scenes and the front layer in an engine that is stepped by hand,
 * and checks what the player would see, what is saved and what is sent. The fixture points saved
 * data and pictures at temporary folders and builds scenes from XML. Most tests call startUp,
 * which marks the environment ready by hand, then enterStage, which steps frames until the small
 * test stage's callback has run, and then tap objects by name. Two tests load the stage directly
 * instead, so that it has to bring up the environment itself, once with a local configuration
 * server and once with none. Much of the state involved is static and outlives a scene or a test,
 * so the fixture resets it on the way in and out.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "ads/Ad.h"
#include "ads/Attach.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/net/Crypt.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/TextArea.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/front/FrontTypes.h"
#include "shell/front/gamefront.h"
#include "shell/stage/SharedItems.h"
#include "shell/stage/StageTypes.h"
#include "shell/stage/gamebase.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::ad::Ad;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;

namespace {

// Settings gets this pair in SetUp and ConfigServer enciphers with it. Both sides must use the
// same two values, or the served configuration can't be read.
const char* const kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
const char* const kIv = "543210ZYXWVUTSRQPONMLKJIHGFEDCBA";
// The picture paths must match the list written in SetUp, where directory and name are joined:
// "Images/Stage/test/" plus "itm_key" gives this one.
const char* const kKeyPicture = "Images/Stage/test/itm_key";
const char* const kCoinPicture = "Images/Stage/test/itm_coin";

// A stage script as small as one can be: adds the base, shows its first wall, binds its zones.
class テストステージ : public Component {
public:
    // The stage that woke last, or null when it is gone; the fixture's base() goes through it.
    static inline テストステージ* last = nullptr;
    // Counts set-ups over all stage scenes of a test, so a test can tell that a stage was set up
    // once and not again in later frames.
    static inline int setups = 0;
    gamebase* 基礎 = nullptr;

    void awake() override {
        last = this;
        基礎 = &element().addComponent<gamebase>();
        // Only registers the callback. The base calls it when its own set-up is through, so
        // setup() may use Views, UpViews and itembox, which are still empty during awake.
        基礎->set設定終了([this] { setup(); });
    }
    void onDestroy() override {
        // When one stage replaces another, the new one may already have put itself here. Clearing
        // without this check would lose it.
        if (last == this) last = nullptr;
    }
    void setup() {
        ++setups;
        基礎->Views->show("bg_01");
        bindShowTop("透明_up_a", "up_a");
        bindShowTop("透明_up_b", "up_b");
        if (auto* key = SceneObject::Find("透明_key"))
            key->onClick([this](SceneObject&) { 基礎->itembox->setitem("z_itm_key", kKeyPicture); });
    }
    // The view name is taken by value and copied into the handler, because the handler runs long
    // after this call has returned.
    void bindShowTop(const char* zone, std::string view) {
        if (auto* z = SceneObject::Find(zone)) z->onClick([this, view](SceneObject&) { 基礎->UpViews->showTop(view); });
    }
};

// A banner that only remembers whether it was last shown or hidden.
class FakeBanner : public com::zelkora::ad::IBannerAttach {
public:
    // Three states matter: none means that neither show nor hide was called, which a plain bool
    // could not tell from hidden. Tests reset it to look at one step alone.
    std::optional<bool> shown;  // none until asked
    void setparam(const std::string&, const std::string&) override {}
    void settype(const std::string&) override {}
    void setposition(const std::string&) override {}
    void build() override {}
    void show() override { shown = true; }
    void hide() override { shown = false; }
    int getheight() override { return 50; }
};

using testsupport::TempFolder;

// The shipped environment, front layer, item box and shell buttons over the test stage.
class GameBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The component types have to be registered before a scene is loaded, since the scene
        // builder below creates components from the XML.
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();
        registerFrontShellTypes();
        SceneFile::registerComponent("テストステージ", [](Element& e, Attrs&) { e.getOrAddComponent<テストステージ>(); });
        // The log and the list of issued requests are static and would still hold entries from the
        // test before.
        Log::clear();
        HttpRequest::clearIssued();
        テストステージ::setups = 0;
        gamebase::現在のフッター = "normal";

        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Resources::reload below therefore reads a complete list.
        std::ofstream(assets.path() / "pictures.xml")
            << "<pictures><dir path=\"Images/Stage/test/\"><p name=\"itm_key\" w=\"80\" h=\"80\"/>"
               "<p name=\"itm_coin\" w=\"80\" h=\"80\"/></dir>"
               "<dir path=\"Images/Stage/01_diner/\"><p name=\"itm_sponge\" w=\"80\" h=\"80\"/></dir></pictures>";
        Paths::setAssetsFolder(assets.path());
        Resources::reload();
        Settings::set("cipher_key", kKey);
        Settings::set("cipher_iv", kIv);
        Settings::set("server", "http://127.0.0.1:1/");  // nobody listens: reports fail at once

        engine.setBuildList({{"gameenv", "MyGameAsset/Scene/gameenv", 0},
                             {"teststage", "teststage", 1},
                             {"gamefront", "MyGameAsset/Scene/gamefront", 2},
                             {"commonitems", "MyGameAsset/Scene/commonitems", 3},
                             {"ui", "MyGameAsset/Scene/ui", 4},
                             {"title", "title", 5},
                             {"select", "select", 6}});
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            // These two scenes only need to exist as places to go, so a single bare root stands in
            // for their content.
            if (e.name == "title" || e.name == "select") {
                s.createRoot(e.name + "の代わり");
                return true;
            }
            // The test stage comes from the test assets and the rest from the shipped ones, by
            // path and not by name: "ui" is read from scenes/MyGameAsset/Scene/ui.xml.
            const fs::path file = e.name == "teststage" ? fs::path(RUMOWANA_TEST_ASSETS) / "scenes" / "teststage.xml"
                                                        : fs::path(RUMOWANA_ASSETS_DIR) / "scenes" / (e.path + ".xml");
            SceneFile::buildFile(s, file);
            return true;
        });
        // From here on, names that a lookup fails to find are collected; the first test expects
        // that list to be empty.
        SceneObject::見つからない名前を記録(true);
    }
    void TearDown() override {
        SceneObject::見つからない名前を記録(false);
        // The callback is static and would otherwise be carried into the next test, after the
        // objects it was set for are gone.
        GameEnv::onアプリ再開 = {};
        gamebase::現在のフッター = "normal";
        Settings::clearOverrides();
    }
    ~GameBaseTest() override {
        // The members, engine included, are destroyed after this body. The object cache is
        // switched off and emptied first, so that no entry points into scenes that are about to
        // go.
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        Prefs::close();
        Paths::setAssetsFolder({});
        Paths::setDataFolder({});
        // Reloading after the asset folder is unset drops the temporary picture list, which a
        // later test must not see.
        Resources::reload();
    }

    // As after a successful start-up: the environment is there and set up, the banners made.
    void startUp() {
        engine.loadScene("gameenv");
        // The load takes effect in a frame, so one step is needed before the instances can be
        // checked.
        engine.step();
        ASSERT_NE(GameEnv::instance, nullptr);
        ASSERT_NE(Ad::instance, nullptr);
        // Set by hand in place of fetching a configuration, which would fail here because the
        // server address has no listener.
        GameEnv::設定完了しているか = true;
        // The list gets pointers to fixture members, not copies, so the tests can read from the
        // same objects what the game asked for.
        Ad::instance->作成バナー一覧.add("フッター", &footer);
        Ad::instance->作成バナー一覧.add("フッターアップ", &footerUp);
        Ad::instance->作成バナー一覧.add("レクタングル", &rectangle);
    }
    // Moves to the test stage and runs frames until its own set-up has run.
    void enterStage(const std::function<void()>& beforeSetup = {}) {
        // Compared with the count at entry and not with zero, because a test may enter the stage
        // several times.
        const int before = テストステージ::setups;
        GameEnv::シーン移動("teststage");
        // Ten frames are the limit; a stage that is not set up by then fails the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 10 && テストステージ::setups == before; ++i) {
            // The hook runs while the new scene's objects exist but the base has not filled Views
            // yet, so it can change a design value before the base reads it. A stage being left
            // already has Views and doesn't match. The condition can hold for more than one frame,
            // so the hook must bear repeating.
            if (beforeSetup && SceneObject::Find("閉じるボタン") && base() && !base()->Views) beforeSetup();
            engine.step();
        }
        ASSERT_EQ(テストステージ::setups, before + 1);
    }
    // Null before the first stage wakes and after the last one is destroyed.
    gamebase* base() const { return テストステージ::last ? テストステージ::last->基礎 : nullptr; }
    bool active(const std::string& name) const {
        // Find also returns inactive objects, so their state has to be asked for. A name that
        // isn't in any scene counts as not active, too.
        auto* so = SceneObject::Find(name);
        return so && so->getアクティブ();
    }
    std::string upNow() const { return base()->UpViews->現在のview名; }
    std::string frontNow() const { return base()->front->UIViews->現在のview名; }
    float closeY() { return SceneObject::Find("閉じるボタン")->rectTransform().anchoredPosition->y; }
    // Names of the sounds in the order they were played, empty when there is no player. Tests that
    // use back() need at least one sound to have been played.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        if (auto* p = Audio::player())
            for (auto& c : p->calls()) out.push_back(c.name);
        return out;
    }

    // Destruction runs from the bottom up: the engine goes first, while the banners it may still
    // refer to and the folders are there.
    TempFolder data, assets;
    FakeBanner footer, footerUp, rectangle;
    Engine engine;
};

// ---------------------------------------------------------------- set-up

TEST_F(GameBaseTest, SetUpFindsEveryPartOfTheSharedScenesAndRunsTheStageOnce) {
    startUp();
    enterStage();
    gamebase* b = base();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Views);
    EXPECT_TRUE(b->UpViews);
    EXPECT_TRUE(b->itembox);
    EXPECT_TRUE(b->front);
    EXPECT_EQ(b->itembox->boxCells.size(), 18u);
    EXPECT_EQ(b->Views->現在のview名, "bg_01");
    EXPECT_TRUE(b->front->onゲーム画面復帰);
    // Every name the base and the item box looked up is in the scenes.
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    // More frames must not set the stage up a second time.
    engine.stepFrames(3);
    EXPECT_EQ(テストステージ::setups, 1);
    // The footer that the process-wide choice names; nothing closes yet.
    EXPECT_EQ(footer.shown, true);
    // Expecting false and not none means that the other footer was told to hide, not merely left
    // alone.
    EXPECT_EQ(footerUp.shown, false);
    EXPECT_FALSE(active("閉じるボタン"));
    // The shared scenes lie where the hit test needs them: walls, close-ups, items, front layer.
    EXPECT_TRUE(engine.tap("透明_up_a"));
    // The tap before opened up_a, so the key on the wall now lies beneath a close-up. The reason
    // shows that the hit test found the key and saw what covers it.
    EXPECT_EQ(engine.tap("透明_key").reason, "covered by up_a");
}

// The server's margin moves the close button once per stage scene, from its design y truncated.
TEST_F(GameBaseTest, TheCloseButtonGetsTheServersMarginOncePerStage) {
    startUp();
    struct Case {
        const char* margin;  // nullptr: absent
        float designY, y;
        bool warned;
    };
    // The design y is cut toward zero before the margin is added: -40.7 becomes -40, and with 12
    // gives -28, where rounding or flooring would give -29. Blanks around the number are accepted.
    // Text that is no integer, the empty one included, counts as 0 and is logged, but the cut
    // still happens: -40.7 ends at -40. An absent margin is not logged.
    const Case cases[] = {{nullptr, 215, 215, false}, {"12", 215, 227, false}, {"12", -40.7f, -28, false},
                          {" -5 ", 215, 210, false},  {"1.5", 215, 215, true},  {"", -40.7f, -40, true},
                          {"abc", 215, 215, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("margin ") + (c.margin ? "'" + std::string(c.margin) + "'" : "absent") + ", design " +
                     std::to_string(c.designY));
        // Saved values last from case to case, so the absent case has to delete the key.
        if (c.margin) Prefs::setString("広告とボタンの余白", c.margin);
        else Prefs::deleteKey("広告とボタンの余白");
        Log::clear();
        // Each case enters a new stage, whose button starts from its design position, so margins
        // don't add up over the loop.
        enterStage([&] { SceneObject::Find("閉じるボタン")->setY(c.designY); });
        EXPECT_FLOAT_EQ(closeY(), c.y);
        EXPECT_EQ(Log::contains("広告とボタンの余白"), c.warned);
    }
}

// ---------------------------------------------------------------- close-ups

TEST_F(GameBaseTest, CloseUpsStackAndTheCloseButtonClosesOneAtATime) {
    startUp();
    enterStage();
    ASSERT_TRUE(engine.tap("透明_up_a"));
    EXPECT_EQ(upNow(), "up_a");
    EXPECT_TRUE(active("閉じるボタン"));
    ASSERT_TRUE(engine.tap("透明_up_b"));
    EXPECT_EQ(upNow(), "up_b");

    ASSERT_TRUE(engine.tap("閉じるボタン"));
    EXPECT_EQ(upNow(), "up_a");  // the one beneath comes back, and with it the close button
    EXPECT_TRUE(active("閉じるボタン"));
    ASSERT_TRUE(engine.tap("閉じるボタン"));
    EXPECT_EQ(upNow(), "");
    EXPECT_FALSE(base()->UpViews->表示中か);
    EXPECT_FALSE(active("閉じるボタン"));
    // A tap by name on an inactive button is refused with a reason, and so can't close anything by
    // accident.
    EXPECT_EQ(engine.tap("閉じるボタン").reason, "hidden");
    EXPECT_TRUE(engine.check(*engine.findActive("透明_up_a")));  // the wall takes presses again

    // With nothing open, the stages' own call only hides the button and asks for the normal footer.
    SceneObject::Find("閉じるボタン")->setアクティブ(true);
    // Set to "up" first, so that "normal" below is a real change and not the value SetUp left.
    base()->フッター入換("up");
    base()->onTap閉じるボタン(nullptr);
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_EQ(gamebase::現在のフッター, "normal");
    EXPECT_EQ(footer.shown, true);
    EXPECT_EQ(upNow(), "");
    EXPECT_EQ(base()->Views->現在のview名, "bg_01");
}

TEST_F(GameBaseTest, TheSelectedItemTappedAgainOpensItsCloseUpWithTheUpperFooter) {
    startUp();
    enterStage();
    // Tapping the key on the wall puts it into the box; it moves to the second cell when the coin
    // is added.
    ASSERT_TRUE(engine.tap("透明_key"));
    base()->itembox->setitem("z_itm_coin", kCoinPicture);  // coin first cell, key second
    ASSERT_TRUE(engine.tap("透明_up_a"));                   // a room close-up under the item's

    ASSERT_TRUE(engine.tap("アイテムセル2"));
    EXPECT_EQ(base()->itembox->選択中アイテム名, "z_itm_key");
    EXPECT_EQ(upNow(), "up_a");  // a first tap only selects
    ASSERT_TRUE(engine.tap("アイテムセル2"));
    EXPECT_EQ(upNow(), "z_itm_key");
    EXPECT_TRUE(base()->アイテムアップ中);
    EXPECT_EQ(gamebase::現在のフッター, "up");
    EXPECT_EQ(footer.shown, false);
    EXPECT_EQ(footerUp.shown, true);
    EXPECT_TRUE(active("閉じるボタン"));

    // Another item's close-up replaces the one open instead of stacking on it.
    ASSERT_TRUE(engine.tap("アイテムセル1"));
    // The key is still the selected item, so the coin needs two taps as well: one to select it,
    // one to open it.
    ASSERT_TRUE(engine.tap("アイテムセル1"));
    EXPECT_EQ(upNow(), "z_itm_coin");
    // Stacking would have given three: up_a, the key and the coin.
    EXPECT_EQ(base()->UpViews->views数(), 2);  // up_a beneath it

    // One press removes the item's close-up and with it the item state and the upper footer. The
    // room close-up beneath stays open.
    ASSERT_TRUE(engine.tap("閉じるボタン"));
    EXPECT_EQ(upNow(), "up_a");
    EXPECT_FALSE(base()->アイテムアップ中);
    EXPECT_EQ(gamebase::現在のフッター, "normal");
    EXPECT_EQ(footer.shown, true);
    EXPECT_EQ(footerUp.shown, false);
}

// The footer choice outlives the stage scene; the menu hides both and closing it brings one back.
TEST_F(GameBaseTest, TheFooterChoiceCarriesIntoTheNextStageAndTheMenuHidesIt) {
    startUp();
    enterStage();
    ASSERT_TRUE(engine.tap("透明_key"));
    // The key is the only item, so it lies in the first cell; the second tap opens its close-up
    // and turns the choice to "up".
    ASSERT_TRUE(engine.tap("アイテムセル1"));
    ASSERT_TRUE(engine.tap("アイテムセル1"));
    ASSERT_EQ(gamebase::現在のフッター, "up");
    // Forgetting what was asked so far makes the checks below speak for the new stage alone.
    footer.shown.reset();
    footerUp.shown.reset();
    enterStage();
    EXPECT_EQ(footer.shown, false);
    EXPECT_EQ(footerUp.shown, true);

    ASSERT_TRUE(engine.tap("HELPボタン"));
    EXPECT_EQ(footer.shown, false);
    EXPECT_EQ(footerUp.shown, false);
    // The banners are checked right after the tap, but the menu view only after two more frames.
    engine.stepFrames(2);
    EXPECT_EQ(frontNow(), "メニューview");
    EXPECT_EQ(sounds().back(), "ok");
    ASSERT_TRUE(engine.tap("閉じるボタンinメニュー"));
    EXPECT_EQ(frontNow(), "");
    EXPECT_EQ(footerUp.shown, true);  // still the upper one: the choice was "up"
    EXPECT_EQ(footer.shown, false);
}

TEST_F(GameBaseTest, ThePageArrowsPlayTheirSoundAndSlideTheBox) {
    startUp();
    enterStage();
    // The names differ by a number because the box refuses an item it already holds. Seven items
    // need a second page but no third: after one step the right arrow is hidden.
    for (int i = 0; i < 7; ++i) base()->itembox->setitem("z_itm_key" + std::to_string(i), kKeyPicture);
    ASSERT_TRUE(engine.tap("アイテム右ボタン"));
    EXPECT_EQ(base()->itembox->アイテムpos, 1);
    EXPECT_EQ(sounds().back(), "ok");
    // The box slides over several frames. After these it must rest exactly one page to the left,
    // at x = -790.
    engine.stepFrames(15);
    EXPECT_EQ(base()->itembox->element().getComponent<RectLayout>()->anchoredPosition->x, -790.0f);
    EXPECT_EQ(engine.tap("アイテム右ボタン").reason, "hidden");
    ASSERT_TRUE(engine.tap("アイテム左ボタン"));
    EXPECT_EQ(base()->itembox->アイテムpos, 0);
}

TEST_F(GameBaseTest, TheDebugButtonShowsTheSavedFlagsAndASecondTapMovesThemAway) {
    startUp();
    enterStage();
    GameStat::set値("ステージ", "1");
    // The panel lists one entry per line as name[value], in the order they were saved here, with a
    // state written as true or false.
    GameStat::set状態("itm_a", true);
    auto* panel = engine.findActive("DEBUGスクロール");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(engine.tap("DEBUGボタン"));
    EXPECT_EQ(panel->getComponent<RectLayout>()->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(TextArea::Find("DEBUGフラグリスト")->textbody->text, "ステージ[1]\nitm_a[true]\n");
    ASSERT_TRUE(engine.tap("DEBUGボタン"));  // still over the panel it opened
    // The panel is moved aside by 1000 and not deactivated, so the pointer found above remains
    // usable.
    EXPECT_EQ(panel->getComponent<RectLayout>()->anchoredPosition, (Vec2{1000, 0}));
    EXPECT_FALSE(base()->スクロール表示中);
}

// ---------------------------------------------------------------- clears

TEST_F(GameBaseTest, AClearRaisesTheLastClearOnlyUpwardAndIsAlwaysReported) {
    startUp();
    enterStage();
    struct Case {
        const char* stage;  // nullptr: absent
        const char* last;
        const char* lastAfter;  // nullptr: still absent
        const char* reported;   // nullptr: no report
        const char* logged;
    };
    // The last clear rises only if the stage is higher: 4 over 3 gives 4, while 2 under 5 leaves 5
    // and still reports 2. An absent number counts as -1, so stage 3 with no last clear saves 3,
    // and with both absent nothing is saved but -1 is reported. A stage that is no integer ends in
    // an error with no report. The order matters, since the check after the loop expects the "2"
    // of the final case.
    const Case cases[] = {
        {"3", nullptr, "3", "3", "hhoyuji=3/saigo=-1"},  {"2", "5", "5", "2", "hhoyuji=2/saigo=5"},
        {"4", "3", "4", "4", "hhoyuji=4/saigo=3"},       {"3", "3", "3", "3", "hhoyuji=3/saigo=3"},
        {nullptr, nullptr, nullptr, "-1", "hhoyuji=-1/saigo=-1"},
        // Never written so by the game: a damaged value is kept, not overwritten.
        {"3", "x", "x", "3", "hhoyuji=3/saigo=x"},       {"abc", "2", "2", nullptr, nullptr}};
    const std::string id = GameEnv::get固有ID();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ステージ ") + (c.stage ? c.stage : "absent") + ", 最終クリア " + (c.last ? c.last : "absent"));
        // Starts from an empty record, so that absent really means absent and not a value from the
        // case before.
        GameStat::allclear();
        if (c.stage) GameStat::set値("ステージ", c.stage);
        if (c.last) GameStat::set値("最終クリア", c.last);
        Log::clear();
        HttpRequest::clearIssued();
        base()->クリア記録();
        EXPECT_EQ(GameStat::get値("最終クリア", "<absent>"), c.lastAfter ? c.lastAfter : "<absent>");
        // The record is written through at once.
        EXPECT_NE(Prefs::getString(GameStat::stateKey(0)), "");
        if (!c.reported) {
            EXPECT_TRUE(HttpRequest::issued().empty());
            EXPECT_TRUE(Log::contains("ステージが整数ではありません"));
            continue;
        }
        EXPECT_TRUE(Log::has(LogLevel::Info, c.logged));
        const std::string url = "http://127.0.0.1:1/tollen/stage.php?os=android&version=100&aid=10046&u=" + id +
                                "&last_clear_stage=" + c.reported;
        // Comparing the whole list also proves that one clear sends one request.
        EXPECT_EQ(HttpRequest::issued(), (std::vector<std::string>{url}));
        EXPECT_TRUE(Log::has(LogLevel::Info, "urlllll=" + url));
    }
    // A report that fails changes nothing of the record. Nobody listens at its port, so it ends at
    // once; the deadline is there for a hung request alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The reports of the loop run as sequences on the base's element, and no frame was stepped
    // since they were issued. This waits for all of them; the short sleep gives the network real
    // time between frames.
    while (engine.runningSequencesOf(base()->element()) > 0 && std::chrono::steady_clock::now() < deadline) {
        engine.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine.runningSequencesOf(base()->element()), 0u);
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "2");
    // The log was last cleared in the final case, which sends nothing, so this message comes from
    // the reports that ended during the wait.
    EXPECT_TRUE(Log::has(LogLevel::Info, "cannt load confstring")) << "a report that got no reply says so";
}

// Each end screen records the clear (the all-clear only after it shows), hides both footers and
// shows its view of the front layer.
TEST_F(GameBaseTest, TheThreeEndScreens) {
    startUp();
    struct Case {
        void (gamebase::*show)();
        const char* view;
        bool recordedBeforeShown;
        bool rectangle;
    };
    // The two joint screens save the clear before their view shows and the all-clear screen after
    // it. Only the second joint screen brings up the rectangle banner.
    const Case cases[] = {{&gamebase::ジョイント表示, "ジョイント待ちview", true, false},
                          {&gamebase::ジョイント表示_2, "ジョイントview_2", true, true},
                          {&gamebase::オールクリア表示, "オールクリアview", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // A new stage for each screen, so that the front layer starts with no view open.
        enterStage();
        GameStat::set値("ステージ", "7");
        GameStat::set値("最終クリア", "2");
        // Two of the screens must not touch this banner at all, which can be seen only if it
        // starts from none.
        rectangle.shown.reset();
        std::optional<std::string> lastWhenShown;
        // Reads the record at the very moment the view shows. With stage 7 over last clear 2 it
        // finds "7" if the clear was saved before and "2" if it is saved afterwards.
        base()->front->UIViews->onShow = [&](const std::string&) { lastWhenShown = GameStat::get値("最終クリア", ""); };
        HttpRequest::clearIssued();
        (base()->*c.show)();
        EXPECT_EQ(frontNow(), c.view);
        ASSERT_TRUE(lastWhenShown);
        EXPECT_EQ(*lastWhenShown, c.recordedBeforeShown ? "7" : "2");
        EXPECT_EQ(GameStat::get値("最終クリア", ""), "7");
        EXPECT_EQ(HttpRequest::issued().size(), 1u);
        EXPECT_EQ(footer.shown, false);
        EXPECT_EQ(footerUp.shown, false);
        EXPECT_EQ(rectangle.shown, c.rectangle ? std::optional<bool>(true) : std::nullopt);
    }
}

// ---------------------------------------------------------------- dialogue state the stages rely on

TEST_F(GameBaseTest, ClosingADialogueLineBringsTheCloseButtonBackAndDoesNothingWithoutOne) {
    startUp();
    enterStage();
    base()->セリフ閉じる();  // no line shows: nothing changes
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
    EXPECT_FALSE(active("タッチ不可カバー"));

    // The state of an open line is put together by hand, so this covers closing alone and not how
    // a line is opened.
    base()->セリフ表示中 = true;
    SceneObject::Find("セリフ")->set表示可(true);
    SceneObject::Find("セリフ閉じるボタン")->setアクティブ(true);
    base()->セリフ閉じる();
    EXPECT_FALSE(base()->セリフ表示中);
    EXPECT_FALSE(SceneObject::Find("セリフ")->get表示可());
    EXPECT_FALSE(active("セリフ閉じるボタン"));
    EXPECT_TRUE(active("閉じるボタン"));
}

// ---------------------------------------------------------------- a stage started on its own

// Serves one enciphered configuration, the way the house server does.
class ConfigServer {
public:
    // Returns only when the server is running, so a test can use baseUrl() at once. The text is
    // enciphered a single time and the handler keeps its own copy.
    explicit ConfigServer(const std::string& xml) {
        const std::string body = com::zelkora::Crypt::encrypt(xml, kKey, kIv);
        server_.Get("/tollen/c.php", [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "text/plain");
        });
        // The system picks a free port, and it is bound before the thread starts, so port_ is set
        // once and the thread does not touch it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop() is called and therefore needs its own thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ConfigServer() {
        // Stopping must come before joining, because the thread returns from listening only then.
        server_.stop();
        thread_.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(GameBaseTest, AStageStartedOnItsOwnSetsTheEnvironmentUpItself) {
    ConfigServer server(R"(<config><conf name="広告とボタンの余白" value="5"/></config>)");
    // Replaces the dead address from SetUp, and must do so before the scene is loaded and the
    // configuration asked for.
    Settings::set("server", server.baseUrl());
    // startUp is left out on purpose: the environment is neither loaded nor marked ready, and no
    // banners are registered.
    engine.loadScene("teststage");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits by clock and not by frame count, because the answer comes over a real connection.
    while (テストステージ::setups == 0 && std::chrono::steady_clock::now() < deadline) {
        engine.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(テストステージ::setups, 1);
    EXPECT_TRUE(GameEnv::is設定完了());
    EXPECT_EQ(Prefs::getString("広告とボタンの余白"), "5");
    // The served margin is already used in this first stage: design y 215 plus 5 gives 220.
    EXPECT_FLOAT_EQ(closeY(), 220);
    EXPECT_TRUE(base()->front);
    EXPECT_TRUE(base()->itembox);
    EXPECT_FALSE(Log::contains("GameEnvがシーンに存在しない"));
    engine.stepFrames(3);
    EXPECT_EQ(テストステージ::setups, 1);
}

TEST_F(GameBaseTest, AStageStartedOnItsOwnWithoutTheServerIsNeverSetUp) {
    engine.loadScene("teststage");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The address from SetUp still applies here, so the configuration can't be fetched and the
    // failure message ends the wait.
    while (!Log::contains("GAMEENV失敗") && std::chrono::steady_clock::now() < deadline) {
        engine.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few frames past the failure, to show that the stage doesn't carry on later and that the
    // error isn't logged again.
    engine.stepFrames(5);
    EXPECT_TRUE(Log::has(LogLevel::Error, "初期化に失敗しました"));
    EXPECT_EQ(Log::count("初期化に失敗しました"), 1u);
    EXPECT_EQ(テストステージ::setups, 0);
    // The stage gives up before the shared scenes are brought in.
    EXPECT_EQ(engine.sceneByName("ui"), nullptr);
    EXPECT_FALSE(Log::contains("GameEnvがシーンに存在しない"));
}

// ---------------------------------------------------------------- shared-item handlers

// All twelve, as the take handlers' table has them: object, handler, and from the object's name the
// item and close-up ("アップ" + name) and the saved flag (name + "_取得").
TEST_F(GameBaseTest, EverySharedItemIsTakenRecordedAndShownWhenItsHandlersAreBound) {
    using Handler = void (commonItems::*)(SceneObject&);
    struct Case {
        const char* object;
        Handler handler;
    };
    const Case cases[] = {
        {"コイン", &commonItems::onTapコイン},
        {"見取り図", &commonItems::onTap見取り図},
        {"トランプの模様", &commonItems::onTapトランプの模様},
        {"文字の書かれた紙", &commonItems::onTap文字の書かれた紙},
        {"ドライバー", &commonItems::onTapドライバー},
        {"数字の書かれたメモ", &commonItems::onTap数字の書かれたメモ},
        {"缶切り", &commonItems::onTap缶切り},
        {"電球", &commonItems::onTap電球},
        {"ロッカールームの鍵", &commonItems::onTapロッカールームの鍵},
        {"カラーシート", &commonItems::onTapカラーシート},
        {"割引チケット", &commonItems::onTap割引チケット},
        {"DINERの鍵", &commonItems::onTapDINERの鍵},
    };
    startUp();
    enterStage();
    // The objects would come from scene data this build does not ship; make them here.
    for (const Case& c : cases) engine.activeScene()->createRoot(c.object).addComponent<SceneObject>();
    auto& items = engine.activeScene()->createRoot("commonItems").addComponent<commonItems>();
    EXPECT_EQ(commonItems::instance, &items);
    // Binds the handlers to the objects by name, so the objects had to be created first.
    items.アイテム初期設定(*base());

    // Number of items taken before this round, and so also the index to which the first item, the
    // coin, has moved.
    int cell = 0;
    for (const Case& c : cases) {
        const std::string name = c.object;
        const std::string item = "アップ" + name;
        SCOPED_TRACE(name);
        if (auto* p = Audio::player()) p->clearCalls();
        Log::clear();
        SceneObject* so = SceneObject::Find(name);
        ASSERT_TRUE(so && so->getOnClick()) << "not bound";
        so->getOnClick()();  // the tap reaches the object's own handler
        EXPECT_EQ(sounds(), std::vector<std::string>{"get"});
        // The newest item comes first; the ones before move one cell on.
        ASSERT_LT(cell, static_cast<int>(base()->itembox->boxCells.size()));
        EXPECT_EQ(base()->itembox->boxCells[0]->アイテム名, item);
        // All twelve share one picture, which is why SetUp lists it.
        EXPECT_EQ(base()->itembox->boxCells[0]->アイテム画像パス, "Images/Stage/01_diner/itm_sponge");
        // The coin was taken first and is pushed on by each later item: in the third round cell is
        // 2 and the coin lies at index 2.
        EXPECT_EQ(base()->itembox->boxCells[cell]->アイテム名, "アップコイン");
        EXPECT_TRUE(GameStat::get状態(name + "_取得", false));
        // The close-ups of earlier rounds stay open, so the stack grows by one per item.
        EXPECT_EQ(base()->UpViews->views数(), cell + 1);
        EXPECT_EQ(base()->UpViews->views.back(), item);  // no view of that name in the test stage
        EXPECT_TRUE(Log::has(LogLevel::Info, "存在しないGameViewを呼びました name=" + item));

        // The handler itself again: the box refuses the copy, the rest happens again.
        Log::clear();
        (items.*c.handler)(*so);
        EXPECT_TRUE(Log::has(LogLevel::Error, "エラー：同一アイテムがsetitemされました。name=" + item));
        // The repeated call opens the same close-up once more, although the box refused the item.
        EXPECT_EQ(base()->UpViews->views数(), cell + 2);
        // Takes away that second close-up, so the next round again starts with one open view for
        // each item taken.
        base()->UpViews->hide();
        ++cell;
    }
}

}  // namespace
