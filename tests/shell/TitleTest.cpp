/*
 * Plays the two title scenes with simulated presses and checks views, save data, sounds, opened
 * links and the house page's web view. The usual path is startUp for the environment, then the
 * save or preference values, then enter to change scene and settle to let the loading fade end;
 * only then can buttons be pressed. The title is built from its shipped file, while the variant
 * comes from the text below and the stages are bare roots. Scene changes wait for the next step,
 * so tests look at immediate effects first and at the active scene after stepping.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "ads/web/WebviewWithEasyMargin.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameViews.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/OpenUrl.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "platform/WebView.h"
#include "shell/stage/StageTypes.h"
#include "shell/title/TitleTypes.h"
#include "shell/title/title.h"
#include "shell/title/title2.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::WebviewWithEasyMargin;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::SceneObject;

namespace {

// Expected addresses are made by putting a path directly behind this, so it has to end in a slash.
constexpr const char* kServer = "http://127.0.0.1:9/";  // nothing answers there

using testsupport::TempFolder;

// The title variant as a scene would carry it; it names no rectangle for the house page.
constexpr const char* kTitle2Scene = R"(<scene>
  <e name="TitleScript" c="title2"/>
  <canvas name="TitleCanvas">
    <views name="views">
      <view name="Title">
        <button name="select" w="300" h="100" y="100"/>
        <button name="newgame" w="300" h="100" y="-50"/>
        <button name="ぜるこらアプリ" w="300" h="100" y="-200"/>
      </view>
      <view name="Caution"/>
    </views>
    <button name="自社広告閉じる" c="初期状態" 表示可="0" タップ可="0" w="80" h="80" x="270" y="470"/>
    <img name="ロードフェード" fill="1"/>
  </canvas>
</scene>)";

// Each test gets its own data folder and engine, but settings, preferences, logs and the titles'
// page flags are shared by the process and are reset around it.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerStageShellTypes();  // scene objects that start hidden
        registerTitleShellTypes();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        // Has to follow clearOverrides, which would drop it again.
        Settings::set("server", kServer);
        Log::clear();
        OpenUrl::clear();
        HttpRequest::clearIssued();
        // The titles open the house page once per process, so without these resets only the first
        // test to open it would see a page.
        title::自社広告自動表示済み = false;
        title2::自社広告自動表示済み = false;

        std::vector<SceneEntry> list{{"gameenv", "MyGameAsset/Scene/gameenv", 0},
                                     {"title", "title", 1},
                                     {"title2", "title2", 2},
                                     {"select", "select", 3}};
        for (int i = 0; i <= 4; ++i) list.push_back({"st" + std::to_string(i), "st" + std::to_string(i), 4 + i});
        engine.setBuildList(list);
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            if (e.name == "gameenv") {
                Element& root = s.createRoot("GameEnv");
                root.addComponent<GameEnv>();
                root.addComponent<GameStat>();
                root.createChild("AudioController").addComponent<AudioPlayer>().items = {"ok", "cancel"};
                return true;
            }
            if (e.name == "title2") {
                SceneFile::build(s, kTitle2Scene, "title2.xml");
                return true;
            }
            // Matches st0 to st4 only. The name "select" begins with "se" and goes on to the
            // shipped file below.
            if (e.name.starts_with("st")) {
                s.createRoot(e.name + "_root");
                return true;
            }
            SceneFile::buildFile(s, SceneFile::fileOf(e.path));
            return true;
        });
    }
    // The static state goes back to its start values while the engine and the data folder still
    // exist, since both members are destroyed only after this.
    void TearDown() override {
        GameEnv::設定完了しているか = false;
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        Settings::clearOverrides();
        Prefs::close();
    }

    // As after the start-up: the environment is there and set up.
    void startUp() {
        engine.loadScene("gameenv");
        engine.step();
        ASSERT_NE(GameEnv::instance, nullptr);
        GameEnv::設定完了しているか = true;
    }
    // One step carries out the move. The fade is still up afterwards, so a test that wants to
    // press something calls settle next.
    void enter(const std::string& scene) {
        GameEnv::シーン移動(scene);
        engine.step();
    }
    // Past the first frames and the one-second fade.
    void settle() { engine.stepSeconds(1.5); }

    std::string activeScene() const { return engine.activeScene() ? engine.activeScene()->name() : ""; }
    std::string shownView() const {
        GameViews* v = GameViews::Find("views");
        // The text in brackets keeps a missing views object apart from a view with an empty name.
        return v ? v->現在のview名 : "(no views)";
    }
    bool tappable(const std::string& name) {
        Element* e = engine.findActive(name);
        return e && engine.check(*e).ok;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        // The player arrives with the gameenv scene, so before that there is none and the list is
        // empty.
        if (AudioPlayer* p = Audio::player())
            for (auto& c : p->calls()) out.push_back(c.name);
        return out;
    }
    void clearSounds() {
        if (AudioPlayer* p = Audio::player()) p->clearCalls();
    }
    static void save(const std::string& key, const std::string& value) { GameStat::set値(key, value); }
    // What the device holds, read back as a later run would.
    static std::vector<std::string> storedKeys() {
        std::vector<std::string> out;
        // Reads the stored state of slot 0 instead of asking GameStat for its current values, so a
        // change that was never written shows up. Keys come in stored order, and no stored state
        // gives an empty list.
        if (auto dict = GameStat::Load(GameStat::stateKey(0)))
            for (const auto& entry : *dict) out.push_back(entry.key);
        return out;
    }
    // The pointers belong to elements of the loaded scenes and end with them, so a test asks again
    // after each enter.
    static std::vector<WebviewWithEasyMargin*> webViews() {
        std::vector<WebviewWithEasyMargin*> out;
        Engine::current().forEachElement([&](Element& e) {
            for (auto* w : e.getComponents<WebviewWithEasyMargin>()) out.push_back(w);
        });
        return out;
    }

    TempFolder data;
    // Declared after the data folder, so the engine is destroyed before it.
    Engine engine;
};

// ---------------------------------------------------------------- new game and continue

TEST_F(TitleTest, NewGameAsksFirstAndOnlyYesEmptiesTheSave) {
    startUp();
    save("最終クリア", "3");
    save("itm_key", "true");
    enter("title");
    settle();
    ASSERT_EQ(shownView(), "Title");
    clearSounds();

    ASSERT_TRUE(engine.tap("newgame").ok);
    EXPECT_EQ(shownView(), "Caution");
    ASSERT_TRUE(engine.tap("NO").ok);
    EXPECT_EQ(shownView(), "Title");
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "3");
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{"最終クリア", "itm_key"}));
    // A step is given here because a scene change wrongly asked for by NO would only show after
    // one.
    engine.step();
    EXPECT_EQ(activeScene(), "title");

    ASSERT_TRUE(engine.tap("newgame").ok);
    ASSERT_TRUE(engine.tap("YES").ok);
    // The save is emptied within the tap itself, both in memory and on the device, before the step
    // that changes the scene.
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "0");
    EXPECT_TRUE(storedKeys().empty());
    engine.step();
    EXPECT_EQ(activeScene(), "st0");
    // In order: newgame, NO, newgame again, YES.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"ok", "cancel", "ok", "ok"}));
}

TEST_F(TitleTest, ContinueEntersTheFirstRoomWithTheSaveUntouched) {
    startUp();
    save("最終クリア", "5");
    enter("title");
    settle();
    clearSounds();
    ASSERT_TRUE(engine.tap("continue").ok);
    engine.step();
    // The first room is entered whatever the record says; 5 does not lead to st5.
    EXPECT_EQ(activeScene(), "st0");
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "5");
    EXPECT_EQ(storedKeys(), std::vector<std::string>{"最終クリア"});
    EXPECT_EQ(sounds(), std::vector<std::string>{"ok"});
}

// The fade covers the screen: nothing can be pressed until it has gone.
TEST_F(TitleTest, TheLoadingFadeHoldsPressesUntilItEnds) {
    startUp();
    enter("title");
    engine.stepFrames(3);  // the buttons are bound by now
    EXPECT_EQ(engine.tap("newgame").reason, "covered by ロードフェード");
    EXPECT_EQ(shownView(), "Title");

    // A little more than the fade's one second, to cover the frames before it starts as well.
    engine.stepSeconds(1.1);
    SceneObject* fade = SceneObject::Find("ロードフェード");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getアルファ(), 0.0f);
    EXPECT_FALSE(fade->getアクティブ());
    EXPECT_TRUE(engine.tap("newgame").ok);
    EXPECT_EQ(shownView(), "Caution");
}

// Started on its own, the title brings the environment and its configuration, and nothing more:
// ads, the frame rate and the reports belong to the start-up.
TEST_F(TitleTest, StartedOnItsOwnItFetchesOnlyTheConfiguration) {
    // startUp is left out on purpose, since it would load the environment that the title has to
    // bring by itself.
    engine.loadScene("title");
    engine.step();
    // The environment is not there after the first step; the title adds it during the next frames.
    EXPECT_EQ(GameEnv::instance, nullptr);
    engine.stepFrames(2);
    ASSERT_NE(GameEnv::instance, nullptr);
    EXPECT_NE(engine.sceneByName("gameenv"), nullptr);
    // The whole list is compared, so any further request would fail the test.
    EXPECT_EQ(HttpRequest::issued(),
              std::vector<std::string>{std::string(kServer) + "tollen/c.php?os=android&version=100&aid=10046"});
    EXPECT_EQ(engine.targetFrameRate(), 60);

    settle();  // the download fails meanwhile; the title works on
    EXPECT_EQ(shownView(), "Title");
    EXPECT_TRUE(engine.tap("continue").ok);
    engine.step();
    EXPECT_EQ(activeScene(), "st0");
}

// ---------------------------------------------------------------- the maker's links

TEST_F(TitleTest, MakerLinksOpenTheBuildsWebAddressesOnly) {
    struct Case {
        const char* button;
        const char* key;
        const char* setting;  // null: not configured
        const char* opened;   // null: nothing may open
    };
    const Case cases[] = {
        {"ぜるこらアプリ", "maker_store_url", nullptr, "https://example.com/store/developer"},
        {"ぜるこらライン", "maker_line_url", nullptr, "https://example.com/line/account"},
        {"ぜるこらTwitter", "maker_twitter_url", nullptr, "https://example.com/twitter/account"},
        {"ぜるこらアプリ", "maker_store_url", "https://shop.example.org/dev?id=7", "https://shop.example.org/dev?id=7"},
        {"ぜるこらTwitter", "maker_twitter_url", "HTTP://x.example.org/", "HTTP://x.example.org/"},
        {"ぜるこらライン", "maker_line_url", "javascript:alert(1)", nullptr},
        {"ぜるこらアプリ", "maker_store_url", "intent://scan/#Intent;end", nullptr},
        {"ぜるこらTwitter", "maker_twitter_url", "https://", nullptr},
    };
    startUp();
    enter("title");
    settle();
    clearSounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + (c.setting ? c.setting : "(default)"));
        // Drops the override of the case before, so that a row with null really uses the default.
        Settings::clearOverrides();
        if (c.setting) Settings::set(c.key, c.setting);
        OpenUrl::clear();
        Log::clear();
        ASSERT_TRUE(engine.tap(c.button).ok);
        if (c.opened) {
            EXPECT_EQ(OpenUrl::opened(), std::vector<std::string>{c.opened});
        } else {
            EXPECT_TRUE(OpenUrl::opened().empty());
            // A refused address has to be named in the log.
            EXPECT_TRUE(Log::contains(c.setting));
        }
    }
    // Sounds were cleared before the loop, so this covers all the cases: maker links are silent.
    EXPECT_TRUE(sounds().empty());
}

// ---------------------------------------------------------------- the house page

TEST_F(TitleTest, TheHousePageOpensOncePerRunOverItsRectangleAndCloses) {
    Settings::set("screen_width", "1080");
    Settings::set("screen_height", "1920");
    startUp();
    // This preference switches the page on; without it the title makes no web view.
    Prefs::setString("自社広告表示", "yes");
    enter("title");
    settle();

    auto views = webViews();
    ASSERT_EQ(views.size(), 1u);
    WebviewWithEasyMargin* page = views.front();
    EXPECT_EQ(page->element().name(), "自社広告枠");
    EXPECT_EQ(page->view().url(), std::string(kServer) + "webview/ourapp/oneapp.php?os=android&version=100&aid=10046&u=" +
                                      GameEnv::get固有ID());
    EXPECT_TRUE(page->view().visible());
    EXPECT_TRUE(page->view().margins().has_value());
    EXPECT_TRUE(tappable("自社広告閉じる"));
    clearSounds();

    ASSERT_TRUE(engine.tap("自社広告閉じる").ok);
    // Closing hides the web view but keeps it, so the pointer is still valid here.
    EXPECT_FALSE(page->view().visible());
    EXPECT_FALSE(tappable("自社広告閉じる"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"cancel"});

    // Back on the title later in the same run: no second page.
    Log::clear();
    enter("title");
    settle();
    // The preference still says yes; it is the static flag that stops the second page.
    EXPECT_TRUE(Log::has(LogLevel::Info, "すでに表示済み"));
    EXPECT_TRUE(webViews().empty());
    EXPECT_FALSE(tappable("自社広告閉じる"));
}

// The page lies over its rectangle on any screen: the canvas scales with the screen, so the
// rectangle's pixels are its points times the scale (600 x 800 points, 40 above the middle).
TEST_F(TitleTest, TheHousePageMarginsFollowTheScreen) {
    struct Case {
        int w, h;
        // In the order left, top, right, bottom.
        WebView::Margins margins;
    };
    // At 640 x 1136 the scale is 1: left and right are (640 - 600) / 2 = 20, the top is 568 - 400
    // - 40 = 128 and the bottom 568 - 400 + 40 = 208. On other screens the edges are rounded down
    // before the margins are taken. At 1080 wide, 33.75 gives 33 on the left, while 1046.25
    // becomes 1046 and leaves 34 on the right; 1702.5 becomes 1702 and leaves 218 at the top.
    const Case cases[] = {
        {640, 1136, {20, 128, 20, 208}},
        // scale 1.6875: x 33.75 .. 1046.25, y 352.5 .. 1702.5
        {1080, 1920, {33, 218, 34, 352}},
        // scale 1.171875: x 23.4375 .. 726.5625, y 245.125 .. 1182.625
        {750, 1334, {23, 152, 24, 245}},
    };
    startUp();
    Prefs::setString("自社広告表示", "yes");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Settings::set("screen_width", std::to_string(c.w));
        Settings::set("screen_height", std::to_string(c.h));
        // The environment is already running in this loop, so its screen size is set by hand along
        // with the settings.
        GameEnv::実際の画面width = c.w;
        GameEnv::実際の画面height = c.h;
        title::自社広告自動表示済み = false;
        enter("title");
        settle();
        auto views = webViews();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views.front()->view().margins(), c.margins);
    }
}

TEST_F(TitleTest, NewGameAndContinueCloseAnOpenPageFirst) {
    startUp();
    Prefs::setString("自社広告表示", "yes");
    for (const char* button : {"newgame", "continue"}) {
        SCOPED_TRACE(button);
        // The first round has used up the one automatic opening.
        title::自社広告自動表示済み = false;
        enter("title");
        settle();
        ASSERT_EQ(webViews().size(), 1u);
        WebviewWithEasyMargin* page = webViews().front();
        ASSERT_TRUE(page->view().visible());
        // The page shows over the buttons only on a device; here the press reaches the button.
        ASSERT_TRUE(engine.tap(button).ok);
        // No step has run since the tap, so the scene, and with it the page, still exists even if
        // the button asked for a move.
        EXPECT_FALSE(page->view().visible());
        EXPECT_FALSE(tappable("自社広告閉じる"));
    }
}

// The close button, and the buttons that close the page, must leave alone a web view that was never made.
TEST_F(TitleTest, NothingTouchesAWebViewThatWasNeverMade) {
    // The house page preference is not set here, so the title opens without a page.
    startUp();
    enter("title");
    settle();
    ASSERT_TRUE(webViews().empty());
    // As if the scene had shown the close button by itself.
    SceneObject::Find("自社広告閉じる")->setアクティブ(true);
    ASSERT_TRUE(engine.tap("自社広告閉じる").ok);
    EXPECT_FALSE(tappable("自社広告閉じる"));
    // The tap before has hidden the button again, so it is shown once more for newgame to close.
    SceneObject::Find("自社広告閉じる")->setアクティブ(true);
    ASSERT_TRUE(engine.tap("newgame").ok);
    EXPECT_EQ(shownView(), "Caution");
    EXPECT_TRUE(webViews().empty());

    // A title whose scene names no rectangle opens its close button but makes no web view.
    Prefs::setString("自社広告表示", "yes");
    Log::clear();
    enter("title2");
    settle();
    // The log must name what is missing: the element that gives the web view its size.
    EXPECT_TRUE(Log::contains("webviewのサイズ指定用"));
    EXPECT_TRUE(webViews().empty());
    ASSERT_TRUE(engine.tap("自社広告閉じる").ok);
    EXPECT_FALSE(tappable("自社広告閉じる"));
}

// ---------------------------------------------------------------- title2

TEST_F(TitleTest, Title2OffersTheSelectAndStartsANewGameAtOnce) {
    startUp();
    save("最終クリア", "2");
    enter("title2");
    settle();
    EXPECT_EQ(shownView(), "Title");
    clearSounds();

    ASSERT_TRUE(engine.tap("select").ok);
    engine.step();
    EXPECT_NE(engine.sceneByName("select"), nullptr);
    // The select is added over the title and does not replace it.
    EXPECT_NE(engine.sceneByName("title2"), nullptr);
    EXPECT_EQ(sounds(), std::vector<std::string>{"ok"});
    GameEnv::シーン削除("select");
    engine.stepFrames(2);

    ASSERT_TRUE(engine.tap("newgame").ok);
    engine.step();
    EXPECT_EQ(activeScene(), "st0");
    // Unlike the plain title, the variant asks nothing and leaves the record as it was.
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "2");
}

TEST_F(TitleTest, Title2ContinuesInTheSavedPlace) {
    struct Case {
        const char* place;  // null: never saved
        const char* scene;
    };
    // Having no saved place counts as the first one. 屋上 is a place the title does not know: it
    // also leads to st1, but is named in the log.
    const Case cases[] = {{nullptr, "st1"}, {"PC室", "st1"}, {"理科室", "st2"},
                          {"美術室", "st3"}, {"調理室", "st4"}, {"屋上", "st1"}};
    startUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place ? c.place : "(none)");
        if (c.place) Prefs::setString("場所", c.place);
        else Prefs::deleteKey("場所");
        enter("title2");
        settle();
        auto* t = engine.findActive("TitleScript")->getComponent<title2>();
        ASSERT_NE(t, nullptr);
        Log::clear();
        // The variant's scene has no continue button, so the handler is called directly, with
        // another button standing in as the pressed object.
        t->onTapcontinue(*SceneObject::Find("newgame"));
        engine.step();
        EXPECT_EQ(activeScene(), c.scene);
        EXPECT_EQ(Log::contains("屋上"), c.place && std::string(c.place) == "屋上");
    }
}

TEST_F(TitleTest, Title2YesRestartsFromTheFirstPlaceAndNoGoesBack) {
    startUp();
    save("最終クリア", "4");
    Prefs::setString("場所", "美術室");
    enter("title2");
    settle();
    auto* t = engine.findActive("TitleScript")->getComponent<title2>();
    ASSERT_NE(t, nullptr);
    SceneObject& me = *SceneObject::Find("newgame");
    // Shown by hand, because newgame in this variant never leads to this view and the view has no
    // buttons of its own.
    GameViews::Find("views")->show("Caution");
    clearSounds();
    t->onTapNo(me);
    EXPECT_EQ(shownView(), "Title");
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "4");
    t->onTapYes(me);
    EXPECT_TRUE(storedKeys().empty());
    // Closing and opening again makes the value come from the data folder, which proves that the
    // place was written and not only held in memory.
    Prefs::close();
    Prefs::open(data.path());
    EXPECT_EQ(Prefs::getString("場所", ""), "PC室");
    engine.step();
    EXPECT_EQ(activeScene(), "st0");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"cancel", "ok"}));
}

}  // namespace
