/*
 * Runs the front layer's scene inside a test engine, opens its screens by method call or taps its
 * buttons by name, and checks the views, texts, sounds, links and scene moves that follow. The
 * fixture sets up folders, stores, scene list and ad banner first, then loadFront() brings saved
 * state and audio before the front layer itself. Preferences, the log, opened links and the Nend
 * SDK are reached through static calls, so setup resets them for each test. Two parameterised
 * fixtures reuse this world with tables of preference values that a server would send.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ads/Ad.h"
#include "ads/AdWakuVars.h"
#include "framework/SceneTypes.h"
#include "framework/state/GameStat.h"
#include "framework/view/TextArea.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/OpenUrl.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "platform/sdk/NendSdk.h"
#include "shell/front/FrontTypes.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::ad::Ad;
using com::zelkora::adv::GameStat;

namespace {

constexpr const char* kFront = "MyGameAsset/Scene/gamefront";

using testsupport::TempFolder;

// The shipped front layer over a stand-in stage: saved state, audio player and an ad manager whose
// rectangle banner is a Nend banner. The scenes the buttons lead to are empty.
class FrontLayer : public ::testing::Test {
protected:
    // gtest builds a new fixture object per test, but the Prefs, Log, OpenUrl and Nend calls are
    // static; without the resets, a link or log entry left by one test could satisfy or break the
    // checks of the next.
    void SetUp() override {
        registerFrontShellTypes();
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Log::clear();
        OpenUrl::clear();
        nend::NendSdk::reset();
        // Lists the targets that the button cases expect. Stage 6 is often the current stage but
        // is not a destination in this file, so there is no st6 entry.
        engine.setBuildList({{kFront, kFront, 0}, {"title", "title", 1}, {"select", "select", 2},
                             {"st1", "st1", 3}, {"st7", "st7", 4}});
        // Builds the real scene file for the front layer and a single root object for the others,
        // which is enough for a test to see that a move took place.
        engine.setSceneBuilder([](Scene& s, const SceneEntry& e) {
            if (e.path != kFront) {
                s.createRoot(e.name + "の中身");
                return true;
            }
            try {
                SceneFile::buildFile(s, SceneFile::fileOf(e.path));
                return true;
            } catch (const std::exception& err) {
                // An exception from the scene file becomes a recorded failure carrying its
                // message, and the false result reports the failed build to the engine instead of
                // letting the exception pass through it.
                ADD_FAILURE() << err.what();
                return false;
            }
        });
        // The ad manager gets a scene apart from "env", because loadFront() runs again after a
        // scene move and creates state, audio and front layer anew, but no second ad manager.
        Ad& ad = engine.createScene("ads").createRoot("Ad").addComponent<Ad>();
        pugi::xml_document frames;
        ASSERT_TRUE(frames.load_string(R"(<config>
            <waku name="レクタングル" type="banner300x250" anchor="center">
              <asp name="nend" rate="100"><param name="apikey" value="k"/><param name="spotid" value="3"/></asp>
            </waku></config>)"));
        ad.setup(com::zelkora::ad::AdWakuVars::fromDocument(frames));
        ad.バナー作成("レクタングル");
        // A fatal assert inside loadFront() returns from that helper alone. This wrapper ends
        // SetUp as well, and gtest then skips the test body, which would otherwise use a null
        // front.
        ASSERT_NO_FATAL_FAILURE(loadFront());
    }
    // The saved state, the audio player and the front layer, as a stage scene brings them.
    void loadFront() {
        Scene& env = engine.createScene("env");
        env.createRoot("GameStat").addComponent<GameStat>();
        audio = &env.createRoot("AudioController").addComponent<AudioPlayer>();
        engine.loadScene(kFront, LoadMode::Additive);
        // The loaded scene needs one step before its element is looked up; the asserts below then
        // confirm the two members that tests use without checking them again.
        engine.step();
        Element* e = engine.findActive("gamefront");
        ASSERT_NE(e, nullptr);
        front = e->getComponent<gamefront>();
        ASSERT_NE(front, nullptr);
        ASSERT_NE(front->UIViews, nullptr);
        ASSERT_NE(front->ヒント画面, nullptr);
    }
    // Runs before the members are destroyed, so the preference store is closed while its folder
    // still exists.
    void TearDown() override {
        Settings::clearOverrides();
        Prefs::close();
    }

    // The assert returns from this helper, not from the calling test, so statements after a
    // refused tap still run and may report further failures.
    void tap(const std::string& name) {
        TapResult r = engine.tap(name);
        ASSERT_TRUE(r.ok) << name << ": " << r.reason;
    }
    // Judges by the last banner in the SDK's list, and reads an empty list as not shown.
    bool rectangleShown() const {
        auto banners = nend::NendAdBanner::all();
        return !banners.empty() && banners.back()->shown();
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (auto& c : audio->calls()) out.push_back(c.name);
        return out;
    }
    // What the player sees: drawn, on the canvas, and over the overlay view now shown.
    bool seen(const std::string& name) {
        Element* e = engine.findActive(name);
        if (!e) return false;
        const auto place = placementOf(*e);
        if (!place || !place->canvas->rect().contains(place->rect.center())) return false;
        const auto order = engine.drawOrder();
        // Gives the position of the element's graphic in the draw order, or -1 when it draws
        // nothing.
        auto at = [&](const Element* x) {
            for (size_t i = 0; i < order.size(); ++i)
                if (&order[i].graphic->element() == x) return static_cast<long>(i);
            return -1L;
        };
        const long mine = at(e);
        const Element* view = engine.findActive(front->UIViews->現在のview名);
        // Later in the order means drawn on top: index 7 over a view at 4 is seen, index 2 is
        // covered. With no view element found, being drawn at all is enough.
        return mine >= 0 && (!view || mine > at(view));
    }
    // A missing area gives its own marker text, so it cannot be mistaken for an area that is
    // present but empty.
    std::string text(const std::string& area) {
        TextArea* t = TextArea::Find(area);
        return t && t->textbody ? t->textbody->text : "<no area>";
    }

    // Declared before the engine and therefore destroyed after it: the scenes are gone before the
    // folder is.
    TempFolder data;
    Engine engine;
    AudioPlayer* audio = nullptr;
    gamefront* front = nullptr;
};

TEST_F(FrontLayer, EachEndScreenShowsItsViewWithItsButtonsAndTheBannerItNeeds) {
    struct Case {
        void (gamefront::*show)();
        const char* view;
        const char* button;  // one that must take a press now
        bool rectangle;
    };
    const Case cases[] = {
        {&gamefront::ジョイント待ち画面表示, "ジョイント待ちview", "ジョイント表示", false},
        {&gamefront::ジョイント待ち画面表示_2, "ジョイントview_2", "リトライ", true},
        {&gamefront::オールクリア画面表示, "オールクリアview", "レビューinオールクリア4", false},
        {&gamefront::ジョイント画面表示, "ジョイントview", "Nextinジョイント", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // Each case starts with view and banner both hidden, so what is checked afterwards comes
        // from this case's show method and not from the case before.
        front->UIViews->hide();
        front->レクタングル非表示();
        // The button is found even while its screen is hidden, so hiding leaves elements active.
        // Whether a press is accepted is what tells a hidden screen from a shown one.
        EXPECT_FALSE(engine.check(*engine.findActive(c.button))) << "a hidden screen took a press";
        (front->*c.show)();
        EXPECT_EQ(front->UIViews->現在のview名, c.view);
        TapResult r = engine.check(*engine.findActive(c.button));
        EXPECT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(rectangleShown(), c.rectangle);
    }
}

TEST_F(FrontLayer, QuizClearShowsTheStageAndNeedsOnlyTheFirstTap) {
    GameStat::set値("ステージ", "6");
    Prefs::setString("ジョイント待ち", "2");
    std::vector<double> shownAt;
    // The hook hears of other views too, so it records the time of the clear screen alone; a list
    // rather than one value lets a second showing be noticed.
    front->UIViews->onShow = [&](const std::string& name) {
        if (name == "ジョイントview") shownAt.push_back(engine.time());
    };
    front->ジョイント待ち画面表示();
    const double tappedAt = engine.time();
    tap("ジョイント表示");
    engine.stepSeconds(1);
    tap("ジョイント表示");  // still on the waiting screen: the second tap changes nothing
    // With a wait of 2 seconds, the first tap is due at 2 and a second wait begun by the tap at 1
    // would end at 3. Running on to 4 seconds gives such an extra showing time to appear, and the
    // size check below would then fail.
    engine.stepSeconds(3);
    ASSERT_EQ(shownAt.size(), 1u);
    // The small tolerance absorbs rounding in the summed frame times. The upper bound allows two
    // frames at 60 frames a second.
    EXPECT_GE(shownAt[0] - tappedAt, 2.0 - 1e-9);
    EXPECT_LT(shownAt[0] - tappedAt, 2.0 + 2.0 / 60);
    EXPECT_EQ(text("場所テキスト"), "6");
    EXPECT_TRUE(rectangleShown());
    EXPECT_TRUE(front->押した);
}

// An empty setting means the preference is not written at all, which differs from writing a bad
// value: both give one second, but the absent one is not logged.
struct WaitCase {
    std::optional<std::string> setting;
    int seconds;
    bool warned;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the type.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << (c.setting ? ::testing::PrintToString(*c.setting) : std::string("no setting"));
}

class QuizClearWait : public FrontLayer, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(QuizClearWait, TheWaitComesFromTheServerAndABadValueFallsBackToOneSecond) {
    const WaitCase& c = GetParam();
    if (c.setting) Prefs::setString("ジョイント待ち", *c.setting);
    std::optional<double> shownAt;
    front->UIViews->onShow = [&](const std::string& name) {
        if (name == "ジョイントview" && !shownAt) shownAt = engine.time();
    };
    front->ジョイント待ち画面表示();
    const double tappedAt = engine.time();
    tap("ジョイント表示");
    // Stops at the first showing, or after 300 frames, which is five seconds at 60 frames a second
    // and so beyond the longest wait in the table, 3 seconds.
    for (int i = 0; i < 5 * 60 && !shownAt; ++i) engine.step();
    ASSERT_TRUE(shownAt) << "the clear screen never came";
    EXPECT_GE(*shownAt - tappedAt, c.seconds - 1e-9);
    // One and a half frames is 0.025 seconds. For a setting of 3 the screen may come at 3.000 or
    // one frame on at 3.017, but two frames on, at 3.033, fails.
    EXPECT_LT(*shownAt - tappedAt, c.seconds + 1.5 / 60) << "shown a frame late";
    EXPECT_EQ(Log::contains("name=ジョイント待ち"), c.warned);
    EXPECT_EQ(front->UIViews->現在のview名, "ジョイントview");
}

// Outer spaces around a number are accepted, while a fraction, letters or 99999999999, which is
// above the 32-bit limit of 2147483647, fall back to 1 and are logged. Zero is a valid wait and
// must not be taken for a missing value.
INSTANTIATE_TEST_SUITE_P(Table, QuizClearWait,
                         ::testing::Values(WaitCase{std::nullopt, 1, false}, WaitCase{"0", 0, false},
                                           WaitCase{"3", 3, false}, WaitCase{" 2 ", 2, false},
                                           WaitCase{"abc", 1, true}, WaitCase{"1.5", 1, true},
                                           WaitCase{"", 1, true}, WaitCase{"99999999999", 1, true}));

TEST_F(FrontLayer, ButtonsLeadingAwayHideTheRectangleFirst) {
    struct Case {
        const char* view;
        const char* button;
        std::optional<std::string> stage;
        const char* scene;
        bool additive;
    };
    // Next goes to the current stage plus one, so 6 leads to st7. リトライ reloads the current stage,
    // 7 giving st7, and falls back to st1 without a saved stage; リトライ_2 goes to st1 even when the
    // stage is 6. The select scene is laid over the front layer, the others replace it.
    const Case cases[] = {
        {"ジョイントview", "ホームボタンinジョイント", "6", "title", false},
        {"メニューview", "ホームボタンinメニュー", "6", "title", false},
        {"メニューview", "ホームボタンinメニュー2", "6", "title", false},
        {"オールクリアview", "ホームボタンinオールクリア", "6", "title", false},
        {"メニューview", "selectinメニュー", "6", "select", true},
        {"ジョイントview", "selectinジョイント", "6", "select", true},
        {"ジョイントview", "Nextinジョイント", "6", "st7", false},
        {"ジョイントview_2", "リトライ", std::nullopt, "st1", false},
        {"ジョイントview_2", "リトライ", "7", "st7", false},
        {"ジョイントview_2", "リトライ_2", "6", "st1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.stage) GameStat::set値("ステージ", *c.stage);
        else GameStat::delete状態("ステージ");
        audio->clearCalls();
        front->UIViews->show(c.view, false);
        // The banner is put up by hand, as hiding it could not be observed if it were down
        // already.
        front->レクタングル表示();
        tap(c.button);
        // Checked before the engine steps: the banner has to be down by the end of the tap itself,
        // while the front layer that controls it is still loaded. The move shows on the next step.
        EXPECT_FALSE(rectangleShown());
        EXPECT_EQ(sounds(), std::vector<std::string>{"ok"});
        engine.step();
        Scene* target = engine.sceneByName(c.scene);
        ASSERT_NE(target, nullptr) << "no move to " << c.scene;
        EXPECT_EQ(engine.sceneByName(kFront) != nullptr, c.additive) << "the front layer should stay only under the select";
        if (c.additive) {
            // The select scene lies over a front layer that stays in use, so it is removed before
            // the next case taps a button there.
            engine.unloadScene(c.scene);
            engine.step();
            continue;
        }
        // A move replaced everything but the ad manager: the next case gets a fresh front layer.
        ASSERT_NO_FATAL_FAILURE(loadFront());
    }
}

TEST_F(FrontLayer, MenuShowsThePlaceAFrameLaterAndItsCloseButtonBringsTheGameBack) {
    struct Case {
        std::optional<std::string> place;
        const char* shown;
    };
    // The case without a place has to come first, because nothing in the loop removes the
    // preference that the second case writes.
    for (const Case& c : {Case{std::nullopt, ""}, Case{"テストの部屋", "テストの部屋"}}) {
        SCOPED_TRACE(c.shown);
        if (c.place) Prefs::setString("場所", *c.place);
        int backToGame = 0;
        front->onゲーム画面復帰 = [&] { ++backToGame; };
        audio->clearCalls();
        Log::clear();

        // The sequence runs up to its first wait inside this call, so the text is already written
        // here, while the view follows on the next step.
        front->startSequence(front->playメニュー画面表示());
        EXPECT_EQ(text("場所テキスト"), c.shown);
        EXPECT_EQ(front->UIViews->現在のview名, "") << "the menu comes a frame later";
        engine.step();
        EXPECT_EQ(front->UIViews->現在のview名, "メニューview");

        tap("閉じるボタンinメニュー");
        EXPECT_EQ(front->UIViews->現在のview名, "");
        EXPECT_EQ(backToGame, 1);
        EXPECT_EQ(sounds(), std::vector<std::string>{"cancel"});
        EXPECT_TRUE(Log::has(LogLevel::Info, "1"));
        EXPECT_FALSE(engine.check(*engine.findActive("ホームボタンinメニュー"))) << "the menu stayed on the canvas";
    }
}

// The one place area is seen with the two screens that write it, and with no other.
TEST_F(FrontLayer, ThePlaceTextShowsWithTheMenuAndTheQuizClearScreen) {
    // Place and stage get different values, so the text also tells which of the two screens wrote
    // it.
    Prefs::setString("場所", "テストの部屋");
    GameStat::set値("ステージ", "6");
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* text;  // seen, and saying this; null: not seen
    };
    const Case cases[] = {
        {"menu", [&] { front->startSequence(front->playメニュー画面表示()); }, "テストの部屋"},
        {"quiz clear", [&] { front->ジョイント画面表示(); }, "6"},
        {"all clear", [&] { front->オールクリア画面表示(); }, nullptr},
        {"hints", [&] { front->ヒント画面->ヒント画面表示("9001"); }, nullptr},
        {"game over", [&] { front->ジョイント待ち画面表示_2(); }, nullptr},
        {"nothing", [&] { front->UIViews->hide(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        // The menu comes one frame after its sequence starts and the other screens come at once;
        // two frames cover both. The text "6" is still in the area when the all clear case runs,
        // so that case checks it is out of sight rather than erased.
        engine.stepFrames(2);
        EXPECT_EQ(seen("場所テキスト"), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text("場所テキスト"), c.text);
        }
    }
}

struct LinkCase {
    const char* button;
    const char* key;
    std::optional<std::string> value;  // none: the preference is absent
    std::optional<std::string> opened;  // none: nothing may open
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.button << " " << (c.value ? ::testing::PrintToString(*c.value) : std::string("absent"));
}

class FrontLinks : public FrontLayer, public ::testing::WithParamInterface<LinkCase> {};

// The server writes these preferences: only a web page, or a mail to one plain address, may open.
TEST_P(FrontLinks, OnlySafeAddressesFromTheServerOpen) {
    const LinkCase& c = GetParam();
    if (c.value) Prefs::setString(c.key, *c.value);
    // A button takes a press only while its view is shown. The button's name decides which view
    // that is: names containing メニュー are in the menu, the others in the all clear view.
    front->UIViews->show(std::string(c.button).find("メニュー") != std::string::npos ? "メニューview" : "オールクリアview",
                         false);
    tap(c.button);
    EXPECT_EQ(sounds(), std::vector<std::string>{"ok"});
    if (c.opened) {
        EXPECT_EQ(OpenUrl::opened(), std::vector<std::string>{*c.opened});
    } else {
        // gtest evaluates the streamed part only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(OpenUrl::opened().empty()) << OpenUrl::opened().front();
        bool warned = false;
        for (auto& r : Log::records())
            warned = warned || (r.level == LogLevel::Warning && r.text.find("開きません") != std::string::npos);
        EXPECT_TRUE(warned) << "a refused link must say why";
    }
}

// Already percent-encoded, as a mailto query requires. The cases append it to the address and
// compare the whole link, so any change in the encoding shows up.
const std::string kMailSubject =
    "?subject=%E3%83%90%E3%82%B0%E5%A0%B1%E5%91%8A%5B%E3%83%AB%E3%83%A2%E3%83%AF%E3%83%8A%3Aandroid%3A100%5D";

// A missing review link falls back to the built-in one, while a missing mail address opens
// nothing. Schemes other than http and https are refused. A mail address with '?' or '&' is
// refused because those characters would add fields such as cc or body to the link, and one with a
// space is not a plain address.
INSTANTIATE_TEST_SUITE_P(
    Table, FrontLinks,
    ::testing::Values(
        LinkCase{"レビューinオールクリア", "レビューURL", std::nullopt, std::string(gamefront::デフォルトレビューURL)},
        LinkCase{"レビューinオールクリア3", "レビューURL", "https://example.com/review", "https://example.com/review"},
        LinkCase{"レビューinオールクリア4", "レビューURL", "http://example.com/r?a=1&b=2", "http://example.com/r?a=1&b=2"},
        LinkCase{"レビューinオールクリア", "レビューURL", "javascript:alert(1)", std::nullopt},
        LinkCase{"レビューinオールクリア", "レビューURL", "intent://pay#Intent;end", std::nullopt},
        LinkCase{"レビューinオールクリア", "レビューURL", "", std::nullopt},
        LinkCase{"バグ報告ボタンinオールクリア", "バグ報告アドレス", "bugs@example.com",
                 "mailto:bugs@example.com" + kMailSubject},
        LinkCase{"バグ報告ボタンinメニュー", "バグ報告アドレス", "bugs@example.com",
                 "mailto:bugs@example.com" + kMailSubject},
        LinkCase{"バグ報告ボタンinメニュー", "バグ報告アドレス", std::nullopt, std::nullopt},
        LinkCase{"バグ報告ボタンinメニュー", "バグ報告アドレス", "bugs@example.com?cc=all@example.com", std::nullopt},
        LinkCase{"バグ報告ボタンinメニュー", "バグ報告アドレス", "bugs@example.com&body=x", std::nullopt},
        LinkCase{"バグ報告ボタンinメニュー", "バグ報告アドレス", "bugs @example.com", std::nullopt}));

TEST_F(FrontLayer, NextWithABrokenStageValueStaysAndSaysSo) {
    // "six" cannot be read as a number, so there is no next stage to work out; the front layer has
    // to stay loaded and the log has to name the bad value.
    GameStat::set値("ステージ", "six");
    front->ジョイント画面表示();
    tap("Nextinジョイント");
    engine.step();
    EXPECT_NE(engine.sceneByName(kFront), nullptr);
    EXPECT_TRUE(Log::contains("ステージ=six"));
}

// Every name the front layer and the hint screen look up is in the shipped scene, in its view.
TEST_F(FrontLayer, TheSceneHoldsEveryObjectTheCodeNames) {
    using com::zelkora::adv::SceneObject;
    // Recording has to be on while the layer starts, since lookups made then would otherwise be
    // missed; hence the unload and fresh load after SetUp has already loaded it once. Opening the
    // hint screen adds the lookups of that path.
    SceneObject::見つからない名前を記録(true);
    engine.unloadScene(kFront);
    engine.step();
    ASSERT_NO_FATAL_FAILURE(loadFront());
    front->ヒント画面->ヒント画面表示("9001");
    const std::set<std::string> missing = SceneObject::見つからない名前();
    SceneObject::見つからない名前を記録(false);
    EXPECT_TRUE(missing.empty()) << *missing.begin();

    // Pairs each view with the buttons that must take a press while it is shown. howtoview has
    // none, so only its name is checked.
    const std::pair<const char*, std::vector<const char*>> views[] = {
        {"メニューview", {"閉じるボタンinメニュー", "ホームボタンinメニュー", "ホームボタンinメニュー2", "selectinメニュー",
                         "バグ報告ボタンinメニュー"}},
        {"ジョイント待ちview", {"ジョイント表示"}},
        {"ジョイントview", {"ホームボタンinジョイント", "selectinジョイント", "Nextinジョイント"}},
        {"ジョイントview_2", {"リトライ", "リトライ_2"}},
        {"オールクリアview", {"ホームボタンinオールクリア", "バグ報告ボタンinオールクリア", "レビューinオールクリア",
                             "レビューinオールクリア3", "レビューinオールクリア4"}},
        {"ヒントview", {"ヒントボタン", "ヒントボタン2", "ヒントボタン3", "閉じるボタンinヒント"}},
        {"howtoview", {}},
    };
    for (const auto& [view, buttons] : views) {
        SCOPED_TRACE(view);
        front->UIViews->show(view, false);
        EXPECT_EQ(front->UIViews->現在のview名, view) << "not a view of UIViews";
        for (const char* b : buttons) {
            Element* e = engine.findActive(b);
            ASSERT_NE(e, nullptr) << b;
            TapResult r = engine.check(*e);
            EXPECT_TRUE(r.ok) << b << ": " << r.reason;
            ASSERT_NE(e->getComponent<SceneObject>(), nullptr) << b;
            // A button can accept a press and still do nothing, so the bound handler is checked
            // separately.
            EXPECT_TRUE(e->getComponent<SceneObject>()->getOnClick()) << b << " is bound to nothing";
        }
    }
    EXPECT_NE(TextArea::Find("場所テキスト"), nullptr);
    EXPECT_NE(TextArea::Find("ヒントテキスト"), nullptr);
}

}  // namespace
