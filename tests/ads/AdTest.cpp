/*
 * Drives the Ad manager from the hand-over of a frame table, through the weighted draw, to the
 * component that ends up on a child element. Most tests inject the drawn number, create a frame by
 * name, then compare the stored attachment, the child's name and the log lines. Ad::instance, the
 * hand-over function in GameEnv, the draw's number source, the network SDK state and the log are
 * shared between tests. The fixture therefore resets them around each test, and tests that loop
 * over draws use a new engine for each case.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "ads/Factories.h"
#include "ads/iron/IronInterstatialAttach.h"
#include "ads/iron/IronMovieAttach.h"
#include "ads/nend/NendBannerAttach.h"
#include "ads/nend/NendInterstatialAttach.h"
#include "ads/nend/NendMovieAttach.h"
#include "ads/web/WebBannerAttach.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/env/GameEnv.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/sdk/IronSourceSdk.h"
#include "platform/sdk/NendSdk.h"

using namespace platform;
using namespace com::zelkora::ad;
using com::zelkora::GameEnv;

namespace {

// Draws by r: フッター 0..39 nend, 40..69 iron, 70..89 imobile, 90..99 none; the same split for the
// interstitial and the rewarded video ("zoq" there).
constexpr const char* kFrames = R"(<config><conf name="adenable" value="on"/>
  <waku name="フッター" type="banner320x50" anchor="bottom" margin="20">
    <asp name="nend" rate="40"><param name="apikey" value="test-nend-key-0001"/><param name="spotid" value="3172"/></asp>
    <asp name="iron" rate="30"><param name="param" value="ft"/></asp>
    <asp name="imobile" rate="20"/>
  </waku>
  <waku name="レクタングル" type="banner300x250" anchor="center"><asp name="house" rate="100"/></waku>
  <waku name="型違いバナー" type="interstitial"><asp name="nend" rate="100"/></waku>
  <waku name="起動後インターステシャル" type="interstitial">
    <asp name="nend" rate="40"><param name="apikey" value="test-nend-key-0002"/><param name="spotid" value="3173"/></asp>
    <asp name="iron" rate="30"><param name="appKey" value="test-iron-key-0003"/></asp>
    <asp name="imobile" rate="20"/>
  </waku>
  <waku name="型違いインター" type="Interstitial"><asp name="iron" rate="100"/></waku>
  <waku name="ヒント動画" type="movie">
    <asp name="nend" rate="40"><param name="apikey" value="test-nend-key-0004"/><param name="spotid" value="802"/></asp>
    <asp name="iron" rate="30"><param name="appKey" value="test-iron-key-0005"/></asp>
    <asp name="zoq" rate="20"/>
  </waku>
  <waku name="型違い動画" type="banner320x50"><asp name="nend" rate="100"/></waku>
  <waku name="鍵なし動画" type="movie"><asp name="iron" rate="100"><param name="appKey" value="k"/></asp></waku>
  <waku name="インセンティブ広告" type="movie" anchor="top">
    <asp name="nend" rate="60"><param name="url" value="http://127.0.0.1/tollen/webview/zoq.php"/><param name="spotid" value="1"/></asp>
  </waku>
</config>)";

// The IronSetuped flags and the SDK state are static and outlive an engine and its components.
// They are reset together, so that a flag does not claim a setup that the fresh SDK state no
// longer has.
void resetNetworks() {
    IronSourceSdk::reset();
    nend::NendSdk::reset();
    NendMovieAttach::clearActions();
    IronInterstatialAttach::IronSetuped = false;
    IronMovieAttach::IronSetuped = false;
}

class AdTest : public ::testing::Test {
protected:
    // TearDown empties the hand-over function, so install() has to run again before each test. The
    // log is cleared last, which keeps lines from the setup itself out of the checks.
    void SetUp() override {
        install();
        resetNetworks();
        Log::clear();
    }
    // This runs before the fixture's engine is destroyed, so neither function can be called
    // between tests.
    void TearDown() override {
        GameEnv::広告設定の受け渡し = {};
        枠情報::抽選の乱数 = {};
    }
    // A manager as the scenes carry it, with the test frames handed over.
    Ad& managerWithFrames() {
        {
            // The inner block closes the batch before the hand-over, which throws when there is no
            // manager yet.
            AwakeBatch batch;
            SceneFile::build(scene, R"(<scene><e name="AdManager" c="Ad"/></scene>)", "start.xml");
        }
        // This local document hides the fixture member of the same name and is gone when the
        // function returns, so the manager has to live on its own table.
        pugi::xml_document doc;
        doc.load_string(kFrames);
        GameEnv::広告設定の受け渡し(doc);
        return *Ad::instance;
    }
    // The lines the manager and the factories write, in order.
    static std::vector<std::string> managerLogs() {
        // Only lines that begin with one of the four prefixes are kept; others, such as "Nend
        // Build Start", are skipped. No prefix is the start of another, so a line cannot be added
        // twice.
        std::vector<std::string> out;
        for (auto& r : Log::records())
            for (const char* p : {"バナーの", "広告抽選", "動画広告の", "nend param="})
                if (r.text.rfind(p, 0) == 0) out.push_back(r.text);
        return out;
    }

    // The scene reference is initialised from the engine, so the engine must stay declared before
    // it.
    Engine engine;
    Scene& scene = engine.createScene("start");
    pugi::xml_document doc;
};

// The stored pointer decides between "null" and a real attachment; the component serves only for
// the type tests. Callers get it by casting the attachment interface to Component, so an
// attachment that is no Component would come out as "other".
std::string kindOf(const void* stored, Component* c) {
    if (!stored) return "null";
    if (dynamic_cast<NendBannerAttach*>(c)) return "NendBannerAttach";
    if (dynamic_cast<WebBannerAttach*>(c)) return "WebBannerAttach";
    if (dynamic_cast<NendInterstatialAttach*>(c)) return "NendInterstatialAttach";
    if (dynamic_cast<IronInterstatialAttach*>(c)) return "IronInterstatialAttach";
    if (dynamic_cast<NendMovieAttach*>(c)) return "NendMovieAttach";
    if (dynamic_cast<IronMovieAttach*>(c)) return "IronMovieAttach";
    return "other";
}

TEST_F(AdTest, TheHandOverFailsClearlyWithoutAManager) {
    ASSERT_TRUE(GameEnv::広告設定の受け渡し);
    // The function itself is set, so a failure must come from the missing manager and say so. An
    // exception of a type other than std::runtime_error is not caught here and fails the test.
    try {
        GameEnv::広告設定の受け渡し(doc);
        FAIL() << "handed over to nobody";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no ad manager"), std::string::npos) << e.what();
    }
}

TEST_F(AdTest, TheManagerFromTheSceneTakesEachNewTableAndSurvivesSceneMoves) {
    {
        AwakeBatch batch;
        // The component sits on a child on purpose: what has to survive a scene change is the root
        // above it.
        SceneFile::build(scene, R"(<scene><e name="Root"><e name="Ad" c="Ad"/></e></scene>)", "start.xml");
    }
    ASSERT_NE(Ad::instance, nullptr);
    EXPECT_TRUE(Ad::instance->element().root()->survives());
    EXPECT_FALSE(Ad::instance->広告設定の塊);
    EXPECT_EQ(Ad::instance->ToString(), "null");
    // This table holds a frame that the test document lacks, so a merge would leave it visible
    // after the hand-over.
    AdWakuVars earlier;
    earlier.枠リスト["古い枠"].枠名 = "古い枠";
    Ad::instance->setup(earlier);
    doc.load_string(kFrames);
    GameEnv::広告設定の受け渡し(doc);
    ASSERT_TRUE(Ad::instance->広告設定の塊);
    EXPECT_EQ(Ad::instance->広告設定の塊->枠リスト.count("古い枠"), 0u);  // replaced, not merged
    EXPECT_EQ(Ad::instance->広告設定の塊->枠リスト.keys().front(), "フッター");

    // A bad document changes nothing: the earlier table stays.
    pugi::xml_document bad;
    bad.load_string(R"(<config><waku name="a"/><waku name="a"/></config>)");
    // The table has to be read completely before the old one is given up, otherwise the exception
    // would leave the manager with nothing or with half a table.
    EXPECT_THROW(GameEnv::広告設定の受け渡し(bad), DuplicateKeyError);
    EXPECT_TRUE(Ad::instance->広告設定の塊->枠リスト.contains("フッター"));

    // A second manager (the scene loaded again) leaves the first in charge.
    Ad* first = Ad::instance;
    scene.createRoot("again").addComponent<Ad>();
    EXPECT_EQ(Ad::instance, first);
    // The surplus manager's element is gone once the engine has stepped, so the check comes after
    // the step.
    engine.step();
    EXPECT_EQ(engine.findAny("again"), nullptr);

    // Destroying the manager must also clear the static pointer, or the static getters would go on
    // using a dead object.
    engine.destroy(Ad::instance->element());
    engine.step();
    EXPECT_EQ(Ad::instance, nullptr);
}

// Which attachment each frame and draw gives, where it is stored, how its element is named and
// what the manager and factories log.
TEST_F(AdTest, CreationPicksTheAttachmentByTypeAndNetwork) {
    enum Op { Banner, Inter, Movie };
    struct Case {
        Op op;
        std::string frame;
        int r;
        std::string made;  // "-": nothing stored, "null": stored without attachment
        std::string element;  // the child made for it, "" when none
        std::vector<std::string> logs;
    };
    // The number picks the network: in フッター 39 is still nend, 40 is iron and 70 is imobile. An
    // iron banner becomes a WebBannerAttach. A network without an attachment, or a wrong type,
    // stores null and leaves an unnamed child behind; a missing frame or a failed draw stores
    // nothing. Types are matched by case, so Interstitial is refused. The ヒント動画 row for 40 logs
    // nend parameters although iron was drawn, because the second instance comes from the first
    // entry.
    const std::vector<Case> cases{
        {Banner, "フッター", 0, "NendBannerAttach", "nend[banner320x50](フッター)", {}},
        {Banner, "フッター", 39, "NendBannerAttach", "nend[banner320x50](フッター)", {}},
        {Banner, "フッター", 40, "WebBannerAttach", "iron[banner320x50](フッター)", {}},
        {Banner, "フッター", 70, "null", "New Game Object", {}},
        {Banner, "フッター", 90, "-", "", {"広告抽選に失敗しました name=フッター"}},
        {Banner, "レクタングル", 99, "WebBannerAttach", "house[banner300x250](レクタングル)", {}},
        {Banner, "型違いバナー", 0, "null", "New Game Object", {"バナーの広告タイプが不正です name=[interstitial]"}},
        {Banner, "ない枠", 0, "-", "", {"バナーの情報がありませんでした name=ない枠"}},
        {Inter, "起動後インターステシャル", 0, "NendInterstatialAttach", "nend[interstitial](起動後インターステシャル)", {}},
        {Inter, "起動後インターステシャル", 40, "IronInterstatialAttach", "iron[interstitial](起動後インターステシャル)", {}},
        {Inter, "起動後インターステシャル", 70, "null", "New Game Object", {}},
        {Inter, "起動後インターステシャル", 95, "-", "", {"広告抽選に失敗しました name=起動後インターステシャル"}},
        {Inter, "型違いインター", 0, "null", "New Game Object", {"バナーの広告タイプが不正です name=[Interstitial]"}},
        {Inter, "ない枠", 0, "-", "", {"バナーの情報がありませんでした name=ない枠"}},
        {Movie, "ヒント動画", 0, "NendMovieAttach", "nend[movie](ヒント動画)",
         {"nend param=apikey/****0004", "nend param=spotid/802"}},
        {Movie, "ヒント動画", 40, "IronMovieAttach", "iron[movie](ヒント動画)",
         {"nend param=apikey/****0004", "nend param=spotid/802"}},
        {Movie, "ヒント動画", 70, "null", "New Game Object", {}},
        {Movie, "ヒント動画", 90, "-", "", {"広告抽選に失敗しました name=ヒント動画"}},
        {Movie, "型違い動画", 0, "null", "New Game Object", {"バナーの広告タイプが不正です name=[banner320x50]"}},
        {Movie, "ない枠", 0, "-", "", {"動画広告の情報がありませんでした name=ない枠"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame + " r=" + std::to_string(c.r));
        // Each case needs a manager that becomes Ad::instance, as the static getters look there.
        // The engine ends with the loop body, which makes room for the next manager; a second one
        // beside it would not take over.
        Engine caseEngine;
        Scene& s = caseEngine.createScene("start");
        resetNetworks();
        Ad& ad = s.createRoot("AdManager").addComponent<Ad>();
        // Loading again replaces what the document held, so one fixture document serves all the
        // cases.
        doc.load_string(kFrames);
        ad.setup(AdWakuVars::fromDocument(doc));
        枠情報::抽選の乱数 = [r = c.r] { return r; };
        // Cleared after the setup, so that only lines written by the creation are compared.
        Log::clear();

        const void* stored = nullptr;
        Component* comp = nullptr;
        // The entry and its value are kept apart because a null attachment can be stored: stored
        // alone could not tell "-" from "null".
        bool present = false;
        switch (c.op) {
            case Banner:
                ad.バナー作成(c.frame);
                present = ad.作成バナー一覧.contains(c.frame);
                if (present) stored = *ad.作成バナー一覧.find(c.frame);
                comp = dynamic_cast<Component*>(Ad::getバナー(c.frame));
                // The getter answers null both for a frame that was not created and for one stored
                // without an attachment.
                EXPECT_EQ(Ad::getバナー(c.frame), present ? *ad.作成バナー一覧.find(c.frame) : nullptr);
                break;
            case Inter: {
                IInterstitialAttach* got = ad.インターステシャル作成(c.frame);
                present = ad.作成インターステシャル一覧.contains(c.frame);
                if (present) stored = *ad.作成インターステシャル一覧.find(c.frame);
                // Both sides come from the same interface pointer type. The Component pointer of
                // the same object may have a different address, so it is kept separately in comp.
                EXPECT_EQ(got, stored);
                EXPECT_EQ(Ad::getインターステシャル(c.frame), got);
                comp = dynamic_cast<Component*>(got);
                break;
            }
            case Movie: {
                IMovieAttach* got = ad.動画広告作成(c.frame);
                present = ad.作成動画広告一覧.contains(c.frame);
                if (present) stored = *ad.作成動画広告一覧.find(c.frame);
                EXPECT_EQ(got, stored);
                EXPECT_EQ(Ad::get動画広告(c.frame), got);
                comp = dynamic_cast<Component*>(got);
                break;
            }
        }
        // A missing entry gives "-", a stored null gives "null", and anything else is named by its
        // type.
        EXPECT_EQ(present ? kindOf(stored, comp) : "-", c.made);
        const auto& kids = ad.element().children();
        EXPECT_EQ(kids.empty() ? "" : kids.back()->name(), c.element);
        EXPECT_LE(kids.size(), 1u);
        if (comp) {
            EXPECT_EQ(&comp->element(), kids.back().get());  // the attachment sits on that child
        }
        EXPECT_EQ(managerLogs(), c.logs);
    }
}

TEST_F(AdTest, ARewardedVideoAlwaysBringsANendSecondInstanceFromTheFirstEntry) {
    Ad& ad = managerWithFrames();
    // In ヒント動画 the nend entry holds 0 to 39, so 40 is the first number that draws iron.
    枠情報::抽選の乱数 = [] { return 40; };  // iron
    auto* iron = dynamic_cast<IronMovieAttach*>(ad.動画広告作成("ヒント動画"));
    ASSERT_NE(iron, nullptr);
    // The second instance is a component on the same element as the drawn one, not on a child of
    // its own. Its parameters are those of the frame's first entry, while the iron one keeps the
    // parameters of the entry that was drawn.
    auto nends = iron->element().getComponents<NendMovieAttach>();
    ASSERT_EQ(nends.size(), 1u);
    EXPECT_EQ(iron->movieSecond, nends[0]);
    EXPECT_EQ(nends[0]->plist.at("spotid"), "802");
    EXPECT_EQ(nends[0]->plist.at("apikey"), "test-nend-key-0004");
    EXPECT_EQ(iron->plist.at("appKey"), "test-iron-key-0005");
    // The second instance is built before the first: Nend asks for its video before IronSource starts.
    const auto& recs = Log::records();
    // A missing line gives recs.size(). The check that the Iron line lies below that size,
    // together with the one that the Nend line comes earlier, proves that both were written.
    auto at = [&](const std::string& t) {
        for (size_t i = 0; i < recs.size(); ++i)
            if (recs[i].text == t) return i;
        return recs.size();
    };
    EXPECT_LT(at("Nend Build Start"), at("Iron Build Start"));
    EXPECT_LT(at("Iron Build Start"), recs.size());

    // Drawn nend: the first is a Nend video too, holding a second one of its own.
    Engine other;
    Scene& s = other.createScene("start");
    // The first manager is still alive and stays in charge, so this one is used directly and
    // through its return values, not through the static getters.
    Ad& ad2 = s.createRoot("AdManager").addComponent<Ad>();
    ad2.setup(*ad.広告設定の塊);
    枠情報::抽選の乱数 = [] { return 0; };
    auto* first = dynamic_cast<NendMovieAttach*>(ad2.動画広告作成("ヒント動画"));
    ASSERT_NE(first, nullptr);
    auto both = first->element().getComponents<NendMovieAttach>();
    // Components come back in the order they were added: the drawn video is first on the element
    // and its second instance follows.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], first);
    EXPECT_EQ(first->movieSecond, both[1]);
}

TEST_F(AdTest, ABuildFailureReachesTheCallerAndStoresNothing) {
    Ad& ad = managerWithFrames();
    // The second instance comes from an iron entry: no spot id that reads as a number.
    EXPECT_ANY_THROW(ad.動画広告作成("鍵なし動画"));
    // The exception has to come before the entry is written, so a failed frame leaves neither an
    // attachment nor a null under its name.
    EXPECT_FALSE(ad.作成動画広告一覧.contains("鍵なし動画"));
    EXPECT_EQ(Ad::get動画広告("鍵なし動画"), nullptr);
}

TEST_F(AdTest, AFrameIsCreatedOnceAndTheGettersNeverCrash) {
    // With no manager at all, each static getter answers null instead of following the empty
    // instance pointer.
    EXPECT_EQ(Ad::getバナー("フッター"), nullptr);  // no manager
    EXPECT_EQ(Ad::getインターステシャル("起動後インターステシャル"), nullptr);
    EXPECT_EQ(Ad::get動画広告("ヒント動画"), nullptr);
    EXPECT_EQ(Ad::getインセンティブ広告(), nullptr);

    Ad& ad = managerWithFrames();
    枠情報::抽選の乱数 = [] { return 0; };
    ad.バナー作成("フッター");
    IBannerAttach* first = Ad::getバナー("フッター");
    ASSERT_NE(first, nullptr);
    // The refusal comes from storing under a name already taken, after the new child and
    // attachment were made. The first attachment stays registered, but the extra child remains
    // under the manager, which the count of 2 below confirms.
    EXPECT_THROW(ad.バナー作成("フッター"), DuplicateKeyError);
    EXPECT_EQ(Ad::getバナー("フッター"), first);
    EXPECT_EQ(ad.element().children().size(), 2u);  // the second was built before the refusal
    // This frame is in the table but has not been created; the getters look only at what was
    // created.
    EXPECT_EQ(Ad::getバナー("レクタングル"), nullptr);
    EXPECT_EQ(Ad::getバナー(""), nullptr);

    // Without a frame table the creations only log.
    Engine bare;
    // The manager made above keeps the instance pointer, so this bare one is called directly.
    Ad& empty = bare.createScene("s").createRoot("AdManager").addComponent<Ad>();
    empty.バナー作成("フッター");
    EXPECT_EQ(empty.動画広告作成("ヒント動画"), nullptr);
    empty.インセンティブ広告作成();
    EXPECT_TRUE(Log::has("バナーの情報がありませんでした name=フッター"));
    EXPECT_TRUE(Log::has("動画広告の情報がありませんでした name=インセンティブ広告"));
}

TEST_F(AdTest, TheIncentiveFrameAlwaysBecomesTheWebIncentiveAd) {
    Ad& ad = managerWithFrames();
    // The frame's only network has weight 60 and so holds 0 to 59; 59 is the last number that
    // draws it, and 60 below is the first that draws nothing.
    枠情報::抽選の乱数 = [] { return 59; };  // nend, type movie: neither is looked at
    ad.インセンティブ広告作成();
    ZOQIncentiveAttach* zoq = Ad::getインセンティブ広告();
    ASSERT_NE(zoq, nullptr);
    EXPECT_EQ(zoq->element().name(), "ZOQ[成果報酬広告]");
    EXPECT_EQ(zoq->element().parent(), &ad.element());
    EXPECT_EQ(zoq->url, "http://127.0.0.1/tollen/webview/zoq.php");
    EXPECT_EQ(zoq->plist.at("url"), "http://127.0.0.1/tollen/webview/zoq.php");
    // No "nend param=" line appears, although the drawn entry is named nend and has parameters.
    EXPECT_TRUE(managerLogs().empty());

    // Created again: the new one replaces the old in the manager; the old element stays.
    ad.インセンティブ広告作成();
    // The old element is still a child of the manager, so the two objects exist side by side and
    // different addresses really mean different objects.
    EXPECT_NE(Ad::getインセンティブ広告(), zoq);
    EXPECT_EQ(ad.element().children().size(), 2u);

    枠情報::抽選の乱数 = [] { return 60; };
    Log::clear();
    ad.インセンティブ広告作成();
    // A failed draw is only logged: no child is added, so the count stays at 2.
    EXPECT_EQ(managerLogs(), (std::vector<std::string>{"広告抽選に失敗しました name=インセンティブ広告"}));
    EXPECT_EQ(ad.element().children().size(), 2u);
}

// The document the house server ships: every frame of the start-up is created, whatever is drawn.
TEST_F(AdTest, TheShippedFramesCreateForEveryDraw) {
    pugi::xml_document shipped;
    // The path is joined to the directory macro at compile time, so the macro must expand to a
    // string literal. Loading is an ASSERT, since an empty document would only make every later
    // check fail confusingly.
    ASSERT_TRUE(shipped.load_file(RUMOWANA_ASSETS_DIR "/server/c.xml"));
    const AdWakuVars frames = AdWakuVars::fromDocument(shipped);
    struct Case {
        int r;
        std::string banner, inter, movie;
    };
    // The numbers are the two ends of each half: 0 and 49 must give the first network, 50 and 99
    // the second, for every frame created here.
    for (const Case& c : std::vector<Case>{{0, "NendBannerAttach", "NendInterstatialAttach", "NendMovieAttach"},
                                           {49, "NendBannerAttach", "NendInterstatialAttach", "NendMovieAttach"},
                                           {50, "WebBannerAttach", "IronInterstatialAttach", "IronMovieAttach"},
                                           {99, "WebBannerAttach", "IronInterstatialAttach", "IronMovieAttach"}}) {
        SCOPED_TRACE("r=" + std::to_string(c.r));
        Engine caseEngine;
        resetNetworks();
        Ad& ad = caseEngine.createScene("start").createRoot("AdManager").addComponent<Ad>();
        ad.setup(frames);
        枠情報::抽選の乱数 = [r = c.r] { return r; };
        Log::clear();
        // The commas in the list of names sit inside the parentheses of the for, so the macro
        // still sees one argument. A comma outside parentheses would split it.
        ASSERT_NO_THROW({
            for (const char* b : {"フッター", "フッターアップ", "レクタングル"}) ad.バナー作成(b);
            ad.インターステシャル作成("起動後インターステシャル");
            ad.動画広告作成("ヒント動画");
            ad.インセンティブ広告作成();
        });
        for (const char* b : {"フッター", "フッターアップ", "レクタングル"}) {
            IBannerAttach* banner = Ad::getバナー(b);
            EXPECT_EQ(kindOf(banner, dynamic_cast<Component*>(banner)), c.banner) << b;
        }
        IInterstitialAttach* inter = Ad::getインターステシャル("起動後インターステシャル");
        EXPECT_EQ(kindOf(inter, dynamic_cast<Component*>(inter)), c.inter);
        IMovieAttach* movie = Ad::get動画広告("ヒント動画");
        EXPECT_EQ(kindOf(movie, dynamic_cast<Component*>(movie)), c.movie);
        ASSERT_NE(Ad::getインセンティブ広告(), nullptr);
        EXPECT_EQ(Ad::getインセンティブ広告()->url, "tollen/webview/zoq.php");
        // The same two lines are expected for each draw, because the video's second instance reads
        // the first entry even when iron is drawn. The incentive frame adds none.
        EXPECT_EQ(managerLogs(), (std::vector<std::string>{"nend param=apikey/****0005", "nend param=spotid/100005"}));
        // Two frames are run so that whatever the new components write while stepping is in the
        // log before the keys are searched for.
        caseEngine.stepFrames(2);
        EXPECT_FALSE(Log::contains("test-nend-key") || Log::contains("test-iron-key"));
    }
}

TEST_F(AdTest, KeysNeverReachTheLogWhole) {
    Ad& ad = managerWithFrames();
    枠情報::抽選の乱数 = [] { return 40; };  // iron for the interstitial and the video
    ad.インターステシャル作成("起動後インターステシャル");
    ad.動画広告作成("ヒント動画");
    // The dump writes the whole table, including frames that this test does not create, so their
    // keys are put to the test too.
    ad.dump();
    engine.step();
    // The last entry, "key-000", is the part that all these keys share just before their final
    // digit. The masked form keeps four characters, such as 0001, so finding it would mean that
    // more than the tail got out.
    for (const char* key : {"test-nend-key-0001", "test-nend-key-0002", "test-iron-key-0003", "test-nend-key-0004",
                            "test-iron-key-0005", "key-000"})
        EXPECT_FALSE(Log::contains(key)) << key;
    EXPECT_TRUE(Log::contains("appKey=****0003"));
    // This line belongs to フッター, which is not created here; it comes from the table's text form,
    // with the key masked and the spot id whole.
    EXPECT_TRUE(Log::contains("  [nend](40%)  apikey=****0001/spotid=3172/\n"));
}

}  // namespace
