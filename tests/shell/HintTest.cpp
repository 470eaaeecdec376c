/*
 * Checks the hint texts, read from an XML document by id, and the hint screen, which unlocks three
 * hints in order in return for ads. The document tests feed XML strings straight to a lone hint
 * component. The screen tests add the front layer, an ad manager with a video and a web incentive
 * ad, and a random source set by the test. They open the screen for an id, tap a hint button,
 * supply the ad's answer and step the engine, because the answer is acted on a frame later. An
 * unlock is a preference whose key joins id and hint, such as 9001ヒント1, and the tests read it back
 * directly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ads/Ad.h"
#include "ads/AdWakuVars.h"
#include "ads/Attach.h"
#include "ads/nend/NendMovieAttach.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/SceneTypes.h"
#include "framework/state/GameStat.h"
#include "framework/view/TextArea.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "platform/WebView.h"
#include "platform/sdk/NendSdk.h"
#include "shell/front/FrontTypes.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"
#include "shell/hint/hint.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::ad::Ad;
using com::zelkora::adv::GameStat;

namespace {

constexpr const char* kFront = "MyGameAsset/Scene/gamefront";
// The hint getters return this text when the id is unknown, when nothing has been read yet, and
// when no hint component exists.
constexpr const char* kRestart = "ヒントの取得で問題が発生しています。\n再起動をお願いします。";

using testsupport::TempFolder;

// ASSERT cannot be used in a function that returns a value, so malformed XML is reported with its
// source and the document is returned as it stands.
pugi::xml_document parse(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml)) << xml;
    return doc;
}

// ---------------------------------------------------------------- the hint document

class HintDocument : public ::testing::Test {
protected:
    // The log is cleared before the component starts, so the failure of its download is kept for
    // the test that looks for it.
    void SetUp() override {
        Log::clear();
        Settings::clearOverrides();
        h = &engine.createScene("s").createRoot("hint").addComponent<hint>();
        engine.step();  // starts it; with no server the download only logs its failure
    }
    Engine engine;
    // Owned by the engine, so the pointer is dead once the element is destroyed.
    hint* h = nullptr;
};

TEST_F(HintDocument, ARepeatedIdKeepsTheFirstEntryAndLaterHintsAreStillRead) {
    ASSERT_EQ(hint::instance, h);
    // The second 1001 is dropped with a warning and the entry without an id is logged and skipped;
    // neither ends the reading. 1002 sits one level deeper inside a group and must still be found.
    h->ヒント作成(parse(R"(<hints>
        <ヒント 場所="部屋" 項目="1001" ヒント1="最初" ヒント2="b" ヒント3="c"/>
        <ヒント 場所="部屋" 項目="1001" ヒント1="二度目" ヒント2="x" ヒント3="y"/>
        <ヒント 場所="名無し" ヒント1="項目がない"/>
        <group><ヒント 場所="廊下" 項目="1002" ヒント1="後の一つ目"/></group>
        </hints>)"));
    EXPECT_EQ(hint::getヒント1("1001"), "最初");
    EXPECT_EQ(hint::getヒント2("1001"), "b");
    EXPECT_EQ(hint::getヒント1("1002"), "後の一つ目");
    EXPECT_EQ(hint::getヒント2("1002"), "") << "an absent attribute reads as empty text";
    // Ids are listed in document order, with the repeated one listed once.
    EXPECT_EQ(h->ヒントタイトルリスト, (std::vector<std::string>{"1001", "1002"}));
    ASSERT_NE(hint::getヒントリスト(), nullptr);
    EXPECT_TRUE(Log::has(LogLevel::Warning, "ヒントの項目が重複しています。最初のヒントを使います 項目=1001"));
    EXPECT_TRUE(Log::contains("場所=名無し"));
    EXPECT_EQ(h->ToString(),
              "1001\n[場所=部屋/タイトル=1001/ヒント１=最初/ヒント２=b/ヒント3=c]\n\n"
              "1002\n[場所=廊下/タイトル=1002/ヒント１=後の一つ目/ヒント２=/ヒント3=]\n\n");
}

TEST_F(HintDocument, HintTextsTurnBackslashNIntoLineBreaksAndLoseOuterSpace) {
    struct Case {
        const char* written;
        const char* shown;
    };
    // In the raw literals a backslash and an n are two characters, while the expected texts hold
    // real line breaks. The fourth case fixes the order of work: the marks at both ends must count
    // as line breaks before the trimming, or they would stay. Breaks inside the text are kept,
    // even doubled, and the full-width space is trimmed like an ordinary one.
    const Case cases[] = {
        {R"(扉を\n調べる)", "扉を\n調べる"},
        {"  前後の空白  ", "前後の空白"},
        {"\xE3\x80\x80全角の空白\xE3\x80\x80", "全角の空白"},
        {R"(\n 改行だけの端 \n)", "改行だけの端"},
        {R"(一\n\n二)", "一\n\n二"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hint::ヒント文整形(c.written), c.shown) << c.written;
}

TEST_F(HintDocument, AnIdNotInTheDocumentOrNoHintAtAllGivesTheRestartText) {
    h->ヒント作成(parse(R"(<hints><ヒント 項目="1001" ヒント1="a" ヒント2="b" ヒント3="c"/></hints>)"));
    EXPECT_EQ(hint::getヒント1("1999"), kRestart);
    EXPECT_EQ(hint::getヒント3("1999"), kRestart);
    // Once the element is gone, the static instance has to be null and the static getters must
    // still answer, with the restart text or a null list, instead of using the destroyed
    // component.
    engine.destroy(h->element());
    engine.step();
    EXPECT_EQ(hint::instance, nullptr);
    EXPECT_EQ(hint::getヒント1("1001"), kRestart);
    EXPECT_EQ(hint::getヒントリスト(), nullptr);
}

TEST_F(HintDocument, AFailedDownloadIsLoggedAndLeavesTheRestartText) {
    // The failure may arrive some frames after the start, so the loop waits for it, up to ten
    // frames, so that a missing message fails the test instead of hanging it.
    for (int i = 0; i < 10 && !Log::has("ヒントの取得でエラーが発生しました"); ++i) engine.step();
    EXPECT_TRUE(Log::has(LogLevel::Info, "ヒントの取得でエラーが発生しました"));
    EXPECT_EQ(hint::getヒント2("1001"), kRestart);
}

// ---------------------------------------------------------------- the hint screen

// A video attachment that reports whatever the test asks, skipped included.
struct ScriptedVideo : com::zelkora::ad::IMovieAttach {
    // Filled through setOnFinish and setOnError, then called by the test in place of a real ad;
    // true means the video was skipped. Calling either before it is set would throw, so a scripted
    // answer has to follow the tap.
    std::function<void(bool)> finish;
    std::function<void()> error;
    int shows = 0;
    void setparam(const std::string&, const std::string&) override {}
    void build() override {}
    void show() override { ++shows; }
    void setOnStart(std::function<void()>) override {}
    void setOnFinish(std::function<void(bool)> a) override { finish = std::move(a); }
    void setOnError(std::function<void()> a) override { error = std::move(a); }
    void setSecondInstance(com::zelkora::ad::IMovieAttach*) override {}
};

// The shipped front layer with the hints of two ids, a Nend rewarded video for "ヒント動画" and
// the web incentive ad; random numbers come from the test.
class HintScreen : public ::testing::Test {
public:
    // Public like the other members, because the drive functions in FlowCase act on the fixture
    // from outside it.
    void SetUp() override {
        registerFrontShellTypes();
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Log::clear();
        nend::NendSdk::reset();
        // These callbacks are static and outlast a fixture, so they are cleared here and in
        // TearDown; one left behind could call into a screen whose engine is gone.
        com::zelkora::ad::NendMovieAttach::clearActions();
        com::zelkora::ad::ZOQIncentiveAttach::onfinish = nullptr;
        // Ignores the requested range and returns the member, so a test can choose the draw just
        // before a tap.
        Random::setSource([this](int, int) { return nextRandom; });

        engine.setBuildList({{kFront, kFront, 0}});
        Scene& env = engine.createScene("env");
        env.createRoot("GameStat").addComponent<GameStat>();
        audio = &env.createRoot("AudioController").addComponent<AudioPlayer>();
        // The ad manager sits in "env", apart from the front scene, so an ad can still answer
        // after the front layer is unloaded.
        Ad& ad = env.createRoot("Ad").addComponent<Ad>();
        pugi::xml_document frames = parse(R"(<config>
            <waku name="ヒント動画" type="movie">
              <asp name="nend" rate="100"><param name="apikey" value="k"/><param name="spotid" value="1"/></asp>
            </waku>
            <waku name="インセンティブ広告" type="movie">
              <asp name="web" rate="100"><param name="url" value="https://example.com/zoq"/></asp>
            </waku></config>)");
        ad.setup(com::zelkora::ad::AdWakuVars::fromDocument(frames));
        ad.動画広告作成("ヒント動画");
        ad.インセンティブ広告作成();

        engine.loadScene(kFront, LoadMode::Additive);
        engine.stepFrames(3);  // the scene, the hint download's start, the video's load answer
        front = engine.findActive("gamefront")->getComponent<gamefront>();
        screen = front->ヒント画面;
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(hint::instance, nullptr);
        // Filled by hand because no server answers the download. Two ids with different texts let
        // a test tell whose hint is on the screen.
        hint::instance->ヒント作成(parse(R"(<hints>
            <ヒント 場所="部屋" 項目="9001" ヒント1="一つ目" ヒント2="二つ目" ヒント3="三つ目"/>
            <ヒント 場所="部屋" 項目="9002" ヒント1="別の一つ目" ヒント2="別の二つ目" ヒント3="別の三つ目"/>
            </hints>)"));
        // Tests count log entries and check that some are absent, so messages from the setup must
        // not remain.
        Log::clear();
    }
    void TearDown() override {
        // The random source holds a pointer to this fixture, so it has to be dropped before the
        // fixture is destroyed.
        Random::setSource({});
        com::zelkora::ad::NendMovieAttach::clearActions();
        com::zelkora::ad::ZOQIncentiveAttach::onfinish = nullptr;
        Settings::clearOverrides();
        Prefs::close();
    }

    void tap(const std::string& name) {
        TapResult r = engine.tap(name);
        ASSERT_TRUE(r.ok) << name << ": " << r.reason;
    }
    std::string text() {
        TextArea* t = TextArea::Find("ヒントテキスト");
        return t && t->textbody ? t->textbody->text : "<no area>";
    }
    std::string picture(const std::string& button) {
        return engine.findActive(button)->getComponent<Image>()->picture();
    }
    std::array<std::string, 3> pictures() { return {picture("ヒントボタン"), picture("ヒントボタン2"), picture("ヒントボタン3")}; }
    // The page of the web incentive ad, once its show has reloaded it.
    void pageSays(const std::string& message) {
        engine.stepSeconds(0.6);
        ASSERT_TRUE(WebView::sendToCurrent(message)) << "the incentive page is not showing";
    }
    // Marks a hint as unlocked without an ad, using the screen's own key function. Other tests
    // spell the key out, which also fixes the stored format.
    void unlock(const std::string& id, ヒント種類 kind) {
        Prefs::setInt(gamefront_hint::開放キー(id, kind), 1);
    }
    // Puts the scripted video in place of the one the ad manager made, and sets the ratio to 0 so
    // that the video is picked. The name must already be in the list, because the entry that was
    // found is overwritten.
    void useScriptedVideo() {
        *Ad::instance->作成動画広告一覧.find("ヒント動画") = &scripted;
        Prefs::setString("広告報酬ZOQ比率", "0");
    }

    TempFolder data;
    Engine engine;
    AudioPlayer* audio = nullptr;
    gamefront* front = nullptr;
    gamefront_hint* screen = nullptr;
    ScriptedVideo scripted;
    int nextRandom = 0;
};

// Pictures of the locked state; an unlocked button uses the same path with _free at the end.
const std::array<std::string, 3> kLocked{"Images/Stage/ui/btn_hint_1", "Images/Stage/ui/btn_hint_2",
                                         "Images/Stage/ui/btn_hint_3"};

// The screen draws each button with one of these; without them every redraw keeps the old picture.
TEST(HintPictures, TheSixButtonPicturesShipInTheCatalogue) {
    for (int i = 1; i <= 3; ++i)
        for (const char* end : {"", "_free"}) {
            const std::string path = "Images/Stage/ui/btn_hint_" + std::to_string(i) + end;
            EXPECT_TRUE(Resources::hasPicture(path)) << path << " is missing from assets/pictures.xml";
        }
}

TEST_F(HintScreen, FirstOpeningShowsThreeLockedButtonsAndNoText) {
    screen->ヒント画面表示("9001");
    EXPECT_EQ(front->UIViews->現在のview名, "ヒントview");
    EXPECT_EQ(screen->表示中のヒント名, "9001");
    EXPECT_EQ(pictures(), kLocked);
    EXPECT_EQ(text(), "");
    // Locked buttons must still take a press, since the tap is what starts the ad or shows which
    // hint is needed first.
    for (const char* b : {"ヒントボタン", "ヒントボタン2", "ヒントボタン3", "閉じるボタンinヒント"}) {
        TapResult r = engine.check(*engine.findActive(b));
        EXPECT_TRUE(r.ok) << b << ": " << r.reason;
    }
}

TEST_F(HintScreen, LaterHintsAskForTheEarlierOnesAndStartNoAd) {
    struct Case {
        std::vector<ヒント種類> unlocked;
        const char* button;
        const char* message;
    };
    // Hint 3 needs both earlier ones: having hint 1 alone or hint 2 alone gives the same message
    // as having neither.
    const Case cases[] = {
        {{}, "ヒントボタン2", "ヒント1を開放してください"},
        {{}, "ヒントボタン3", "ヒント1及び、ヒント2を開放してください"},
        {{ヒント種類::ヒント1}, "ヒントボタン3", "ヒント1及び、ヒント2を開放してください"},
        {{ヒント種類::ヒント2}, "ヒントボタン3", "ヒント1及び、ヒント2を開放してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Removes the unlocks of the previous case; otherwise hint 1 from the third case would
        // still be open in the fourth, and hint 3 would start an ad.
        Prefs::deleteAll();
        for (ヒント種類 k : c.unlocked) unlock("9001", k);
        screen->ヒント画面表示("9001");
        audio->clearCalls();
        Log::clear();
        tap(c.button);
        EXPECT_EQ(text(), c.message);
        ASSERT_EQ(audio->calls().size(), 1u);
        EXPECT_EQ(audio->calls()[0].name, "ok");
        EXPECT_FALSE(Log::has("ZOQ広告報酬開始") || Log::has("動画広告報酬開始")) << "an ad was started";
        EXPECT_FALSE(screen->広告報酬実行中);
        EXPECT_FALSE(Prefs::hasKey("広告報酬発生"));
        front->UIViews->hide();
    }
}

struct FlowCase {
    // Also the suffix of the test's name, where gtest accepts only letters, digits and underscores
    // and needs each one to be unique.
    const char* name;
    const char* ratio;                       // "広告報酬ZOQ比率": "100" the web ad, "0" the video
    bool scripted;                           // the video is a stand-in that can report a skip
    std::function<void(HintScreen&)> drive;  // the ad's answer: scripted before the tap on hint 1, or sent after it
    bool unlocked;
    std::string textAfter;
    bool answersBeforeTheTap = false;
    bool lockMessageFirst = false;  // the screen shows a text before the ad, so "unchanged" can be seen
};
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class HintUnlock : public HintScreen, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(HintUnlock, OnlyARewardDueUnlocksAndTheScreenTellsThePlayer) {
    const FlowCase& c = GetParam();
    if (c.scripted) useScriptedVideo();
    Prefs::setString("広告報酬ZOQ比率", c.ratio);
    // The draw is below a ratio of 100 and not below 0, so each flow gets the ad that its ratio
    // names.
    nextRandom = 50;
    screen->ヒント画面表示("9001");
    if (c.lockMessageFirst) {
        tap("ヒントボタン2");
        ASSERT_EQ(text(), "ヒント1を開放してください");
    }
    // The SDK takes its answer when the video is shown, so it has to be lined up before the tap.
    // The web page and the scripted video can answer only once the tap has started them.
    if (c.answersBeforeTheTap) c.drive(*this);
    tap("ヒントボタン");
    // Still set directly after the tap, even when the video's answer was lined up beforehand,
    // because the result is handled on a later frame.
    EXPECT_TRUE(screen->広告報酬実行中);
    EXPECT_EQ(Prefs::getString("広告報酬発生"), "yes") << "the return from the ad must show no interstitial";
    if (!c.answersBeforeTheTap) c.drive(*this);
    engine.stepFrames(3);

    EXPECT_FALSE(screen->広告報酬実行中);
    EXPECT_EQ(Prefs::getInt("9001ヒント1", 0), c.unlocked ? 1 : 0);
    // A refused unlock must leave no key at all. Reading the value alone would not tell a stored 0
    // from a key that was never written.
    EXPECT_EQ(Prefs::hasKey("9001ヒント1"), c.unlocked);
    EXPECT_EQ(picture("ヒントボタン"), c.unlocked ? "Images/Stage/ui/btn_hint_1_free" : kLocked[0]);
    EXPECT_EQ(picture("ヒントボタン2"), kLocked[1]);
    EXPECT_EQ(text(), c.textAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, HintUnlock,
    ::testing::Values(
        FlowCase{"VideoCompletes", "0", false,
                 [](HintScreen&) { nend::NendSdk::answerNextVideoShow(nend::answers::videoCompletes()); }, true,
                 "一つ目", true},
        FlowCase{"VideoFailsToPlay", "0", false,
                 [](HintScreen&) { nend::NendSdk::answerNextVideoShow(nend::answers::videoFailsToPlay()); }, false,
                 "キャンセルされたか、動画再生でエラーが発生しました。\nネット環境が良いところで再起動後お試しください", true},
        FlowCase{"VideoSkipped", "0", true,
                 [](HintScreen& s) {
                     // Confirms that the tap really showed the scripted video before its skip is
                     // reported.
                     ASSERT_EQ(s.scripted.shows, 1);
                     s.scripted.finish(true);
                 },
                 false, "再生がキャンセルされました"},
        FlowCase{"VideoErrorReported", "0", true, [](HintScreen& s) { s.scripted.error(); },
                 false, "キャンセルされたか、動画再生でエラーが発生しました。\nネット環境が良いところで再起動後お試しください"},
        FlowCase{"PageClicked", "100", false, [](HintScreen& s) { s.pageSays("action=borvuad_clicked"); }, true,
                 "一つ目"},
        // Closed: no unlock, and the text shown before the close stays.
        FlowCase{"PageClosed", "100", false, [](HintScreen& s) { s.pageSays("action=borvuad_close"); }, false,
                 "ヒント1を開放してください", false, true}),
    [](const ::testing::TestParamInfo<FlowCase>& i) { return std::string(i.param.name); });

TEST_F(HintScreen, TheAdsAnswerReachesTheScreenOnlyOnTheNextFrame) {
    screen->ヒント画面表示("9001");
    tap("ヒントボタン");
    pageSays("action=borvuad_clicked");
    // The page's answer is parked in proc, and the next step runs it and clears it. The unlock
    // must therefore not be stored yet at this point.
    EXPECT_TRUE(screen->proc != nullptr);
    EXPECT_EQ(Prefs::getInt("9001ヒント1", 0), 0) << "unlocked inside the ad's callback";
    engine.step();
    EXPECT_EQ(screen->proc, nullptr);
    EXPECT_EQ(Prefs::getInt("9001ヒント1", 0), 1);
    EXPECT_TRUE(Log::has(LogLevel::Info, "動画DEBUG ヒント開放=9001ヒント1"));
}

TEST_F(HintScreen, WhileAnAdIsUnderWayNoSecondOneStarts) {
    screen->ヒント画面表示("9001");
    tap("ヒントボタン");
    tap("ヒントボタン");
    EXPECT_TRUE(Log::has(LogLevel::Info, "ZOQ広告DEBUG 広告報酬実行中でキャンセル"));
    // With a ratio of 0 the tap takes the video path, which has to respect the same busy flag; the
    // counts below confirm that one web ad and no video were shown.
    Prefs::setString("広告報酬ZOQ比率", "0");
    tap("ヒントボタン");
    EXPECT_TRUE(Log::has(LogLevel::Info, "動画DEBUG 広告報酬実行中でキャンセル"));
    EXPECT_EQ(Log::count("ZOQ広告DEBUG ad.show"), 1u);
    EXPECT_EQ(Log::count("動画DEBUG ad.show"), 0u);
    tap("ヒントボタン2");  // the lock messages still show
    EXPECT_EQ(text(), "ヒント1を開放してください");

    // Set back to 100 so that the ad started for hint 2 is again a web ad, which takes the count
    // from 1 to 2.
    Prefs::setString("広告報酬ZOQ比率", "100");
    pageSays("action=borvuad_clicked");
    engine.step();
    EXPECT_EQ(Prefs::getInt("9001ヒント1", 0), 1);
    tap("ヒントボタン2");  // idle again: the next hint starts its own ad
    EXPECT_EQ(Log::count("ZOQ広告DEBUG ad.show"), 2u);
}

TEST_F(HintScreen, TheUnlockIsKeptForTheRequestedIdAndSurvivesANewGameAndARestart) {
    screen->ヒント画面表示("9001");
    tap("ヒントボタン");
    // The id is fixed when the ad starts, not when it answers: the reward goes to 9001 although
    // 9002 is on the screen, and the redraw shows the hint of 9001.
    screen->ヒント画面表示("9002");  // reopened with another id before the page answers
    pageSays("action=borvuad_clicked");
    engine.step();
    EXPECT_EQ(Prefs::getInt("9001ヒント1", 0), 1);
    EXPECT_FALSE(Prefs::hasKey("9002ヒント1"));
    EXPECT_EQ(text(), "一つ目") << "the redraw shows the unlocked hint";

    GameStat::allclear();  // a new game keeps the hints
    Prefs::close();        // and so does a restart: a fresh store on the same folder
    // A separate store reads the file itself, which proves that the unlock reached the disk and
    // not just the memory of the closed store.
    EXPECT_EQ(PrefsStore(data.path() / "playerprefs.xml").getInt("9001ヒント1", 0), 1);
    Prefs::open(data.path());
    Log::clear();
    screen->ヒント画面表示("9001");
    EXPECT_EQ(picture("ヒントボタン"), "Images/Stage/ui/btn_hint_1_free");
    EXPECT_EQ(text(), "一つ目");
    tap("ヒントボタン");
    EXPECT_EQ(text(), "一つ目");
    EXPECT_FALSE(Log::has("ZOQ広告報酬開始")) << "an unlocked hint needs no ad";
    // Hint 1 is open and the earlier ad has been answered, so this tap passes both the order check
    // and the busy check. The log was cleared above, so the entry comes from this ad.
    tap("ヒントボタン2");
    EXPECT_TRUE(Log::has("ZOQ広告報酬開始")) << "hint 2 may now be unlocked";
}

TEST_F(HintScreen, TheServerRatioPicksTheAd) {
    struct Case {
        std::optional<std::string> ratio;
        int r;
        bool web;
        bool warned;
    };
    // The web ad is picked when the draw is below the ratio: at 50, a draw of 49 gives the web ad
    // and 50 the video. An absent or unreadable ratio acts as 100, since even a draw of 99 gives
    // the web ad, and the unreadable one is logged as well.
    const Case cases[] = {
        {std::nullopt, 99, true, false}, {"100", 99, true, false}, {"0", 0, false, false},
        {"50", 49, true, false},         {"50", 50, false, false}, {"abc", 99, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio.value_or("<absent>") + " r=" + std::to_string(c.r));
        Prefs::deleteAll();
        if (c.ratio) Prefs::setString("広告報酬ZOQ比率", *c.ratio);
        // No ad is answered in this loop, so the busy flag stays up after each tap and would
        // cancel the ad of the next case unless it is lowered by hand.
        screen->広告報酬実行中 = false;
        nextRandom = c.r;
        Log::clear();
        screen->ヒント画面表示("9001");
        tap("ヒントボタン");
        EXPECT_EQ(Log::has("ZOQ広告報酬開始"), c.web);
        EXPECT_EQ(Log::has("動画広告報酬開始"), !c.web);
        EXPECT_EQ(Log::contains("name=広告報酬ZOQ比率"), c.warned);
    }
}

TEST_F(HintScreen, WithoutAnAttachmentNothingStarts) {
    *Ad::instance->作成動画広告一覧.find("ヒント動画") = nullptr;
    // Both kinds of ad are removed, and the two ratios below send one tap down each path.
    Ad::instance->インセンティブ広告 = nullptr;
    screen->ヒント画面表示("9001");
    for (const char* ratio : {"0", "100"}) {
        Prefs::setString("広告報酬ZOQ比率", ratio);
        tap("ヒントボタン");
    }
    EXPECT_TRUE(Log::has(LogLevel::Info, "動画DEBUG ad=null"));
    EXPECT_TRUE(Log::has(LogLevel::Info, "ZOQ広告DEBUG ad=null"));
    // A busy flag raised without an ad would stay up, as no answer could come to lower it, and
    // would block every later hint.
    EXPECT_FALSE(screen->広告報酬実行中);
    EXPECT_FALSE(Prefs::hasKey("広告報酬発生"));
}

TEST_F(HintScreen, AnAnswerAfterTheFrontLayerIsGoneChangesNothing) {
    screen->ヒント画面表示("9001");
    tap("ヒントボタン");
    // The hint screen goes with this scene, while the callback given to the ad remains. A late
    // answer must neither touch the destroyed screen nor store an unlock.
    engine.unloadScene(kFront);
    engine.step();
    ASSERT_EQ(engine.findActive("gamefront"), nullptr);
    pageSays("action=borvuad_clicked");  // the ad lives on with the ad manager
    engine.stepFrames(2);
    EXPECT_FALSE(Prefs::hasKey("9001ヒント1"));
}

TEST_F(HintScreen, AnIdMissingFromTheDocumentStillUnlocksAndShowsTheRestartText) {
    // This id is in neither entry of the document. The unlock is stored under its key all the
    // same, and the hint lookup then supplies the restart text.
    screen->ヒント画面表示("1234");
    tap("ヒントボタン");
    pageSays("action=borvuad_clicked");
    engine.step();
    EXPECT_EQ(Prefs::getInt("1234ヒント1", 0), 1);
    EXPECT_EQ(text(), kRestart);
}

TEST_F(HintScreen, TheCloseButtonLeavesLikeTheMenu) {
    int backToGame = 0;
    // The hook belongs to the front layer, not to the hint screen, so closing the hints has to go
    // back through the front layer, as closing the menu does.
    front->onゲーム画面復帰 = [&] { ++backToGame; };
    screen->ヒント画面表示("9001");
    audio->clearCalls();
    tap("閉じるボタンinヒント");
    EXPECT_EQ(front->UIViews->現在のview名, "");
    EXPECT_EQ(backToGame, 1);
    ASSERT_EQ(audio->calls().size(), 1u);
    EXPECT_EQ(audio->calls()[0].name, "cancel");
    EXPECT_FALSE(engine.check(*engine.findActive("ヒントボタン"))) << "the hint screen stayed on the canvas";
}

}  // namespace
