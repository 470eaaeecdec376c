/*
 * Tests the Nend rewarded video, banner and interstitial attachments against an SDK that records
 * its calls per ad object and answers from scripts. Answers arrive on a later engine step, not
 * inside the call that asks, so the tests script first, then build or show, step, and compare the
 * actions run, the log and the recorded calls. The video's actions are static and serve all its
 * instances. The attachments differ in when they parse the spot id: video and banner do it at
 * build, the interstitial at show.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ads/nend/NendBannerAttach.h"
#include "ads/nend/NendInterstatialAttach.h"
#include "ads/nend/NendMovieAttach.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdk/NendSdk.h"

using namespace platform;
using namespace platform::nend;
using com::zelkora::ad::NendBannerAttach;
using com::zelkora::ad::NendInterstatialAttach;
using com::zelkora::ad::NendMovieAttach;
using Lines = std::vector<std::string>;

namespace {

const std::string kKey = "nendKEY-0123456789abcdef";
const std::string kMaskedKey = "****cdef";
// Built from the masked key defined just above, which works because globals of one file are
// initialised in the order of their definition. The masked form is four stars and the last four
// characters of the key, here cdef.
const std::string kVideoText = "NendAdRewardedVideo(spotId=802555, apiKey=" + kMaskedKey + ")";

Lines logTexts() {
    Lines out;
    for (auto& r : Log::records()) out.push_back(r.text);
    return out;
}

Lines opsOf(const std::string& object) {
    Lines out;
    for (auto& c : NendSdk::callsOf(object)) out.push_back(c.op);
    return out;
}

class NendTest : public ::testing::Test {
protected:
    void SetUp() override {
        NendSdk::reset();
        NendMovieAttach::clearActions();
        Log::clear();
    }
    void TearDown() override {
        // The actions capture the fixture and are static, so they are removed while it still
        // exists; the next test must not call into a dead one.
        NendMovieAttach::clearActions();
        NendSdk::reset();
    }

    NendMovieAttach& video(Element& on, const std::string& spotid = "802555") {
        auto& m = on.addComponent<NendMovieAttach>();
        m.setparam("apikey", kKey);
        m.setparam("spotid", spotid);
        return m;
    }
    // The hint screen's actions, as a trace.
    void traceActions(NendMovieAttach& m) {
        m.setOnStart([this] { trace.push_back("start"); });
        m.setOnFinish([this](bool skipped) { trace.push_back(skipped ? "finish(true)" : "finish(false)"); });
        m.setOnError([this] { trace.push_back("error"); });
    }

    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& host = scene.createRoot("nend[movie](ヒント動画)");
    Lines trace;
};

// ---------------------------------------------------------------- rewarded video

TEST_F(NendTest, RewardedVideoRunsItsActionsOnlyOnTheNamedEvents) {
    struct Case {
        const char* name;
        VideoScript load;
        VideoScript shown;
        Lines actions;
        Lines logs;  // everything logged from build to the reload's answer
        Lines ops;   // what the ad object was asked
    };
    const std::string failPlay = "Nend動画でエラーが発生しました。 reason=AdFailedToPlay" + kVideoText;
    // The parts of the message follow each other without a separator, so 204 runs straight into
    // reason; the comparison is exact and depends on it.
    const std::string failLoad = "Nend動画でエラーが発生しました。 errorcode=204reason=AdFailedToLoad" + kVideoText;
    // Finish hangs on the completed event: a reward on its own logs the currency but runs no
    // finish action. A close leads to a reload, a failed play does not. A failed load gives two
    // errors, one from the load's answer and one from show, which finds nothing to play and asks
    // for a new load; a load that never answers gives only the one from show.
    const Case cases[] = {
        {"watched to the end", answers::videoLoads(), answers::videoCompletes(), {"start", "finish(false)"},
         {"Nend Build Start", "Nend動画:AdLoaded", "Nend動画:AdShown", "Nend動画:AdStarted", "Nend setOnStart action",
          "Nend動画:AdCompleted", "Nend onfinish action", "CurrencyName = coin", "CurrencyAmount = 1",
          "Nend動画:AdClosed", "Nend動画:AdLoaded"},
         {"create", "load", "show", "load"}},
        {"closed early", answers::videoLoads(), answers::videoClosedEarly(), {"start"},
         {"Nend Build Start", "Nend動画:AdLoaded", "Nend動画:AdShown", "Nend動画:AdStarted", "Nend setOnStart action",
          "Nend動画:AdStopped", "Nend動画:AdClosed", "Nend動画:AdLoaded"},
         {"create", "load", "show", "load"}},
        {"rewarded alone", answers::videoLoads(), answers::videoRewardOnly(), {"start"},
         {"Nend Build Start", "Nend動画:AdLoaded", "Nend動画:AdShown", "Nend動画:AdStarted", "Nend setOnStart action",
          "CurrencyName = coin", "CurrencyAmount = 1", "Nend動画:AdClosed", "Nend動画:AdLoaded"},
         {"create", "load", "show", "load"}},
        {"fails to play", answers::videoLoads(), answers::videoFailsToPlay(), {"error"},
         {"Nend Build Start", "Nend動画:AdLoaded", failPlay, "Nend setOnError action"},
         {"create", "load", "show"}},
        {"fails to load", answers::videoFailsToLoad(204), answers::videoCompletes(), {"error", "error"},
         {"Nend Build Start", failLoad, "Nend setOnError action", "NEND動画の再生ができません", "Nend setOnError action",
          "Nend動画:AdLoaded"},
         {"create", "load", "load"}},
        {"load never answers", answers::never(), answers::videoCompletes(), {"error"},
         {"Nend Build Start", "NEND動画の再生ができません", "Nend setOnError action", "Nend動画:AdLoaded"},
         {"create", "load", "load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NendSdk::reset();
        Log::clear();
        trace.clear();
        auto& owner = scene.createRoot(c.name);
        // Each script serves a single request. The later reload gets the default answer, which is
        // why the rows with a failed or unanswered load still end with AdLoaded.
        NendSdk::answerNextVideoLoad(c.load);
        NendSdk::answerNextVideoShow(c.shown);
        auto& m = video(owner);
        traceActions(m);
        Log::clear();  // the wrappers are set; from here on only the video speaks

        m.build();
        EXPECT_EQ(opsOf(m.m_RewardedVideoAd->callName()), (Lines{"create", "load"}));
        EXPECT_TRUE(trace.empty()) << "nothing answers inside the call";
        engine.step();
        m.show();
        engine.step();  // the show's events
        engine.step();  // the reload's answer
        EXPECT_EQ(trace, c.actions);
        EXPECT_EQ(logTexts(), c.logs);
        EXPECT_EQ(opsOf(m.m_RewardedVideoAd->callName()), c.ops);
        engine.destroy(owner);
        engine.step();
    }
}

TEST_F(NendTest, BothInstancesReportThroughOneSetOfActionsButOnlyTheShownOneReloads) {
    auto& first = video(host);
    auto& second = video(host, "700001");
    traceActions(second);
    first.setOnError([this] { trace.push_back("error via first"); });  // last setter wins, for every instance
    first.setOnFinish(nullptr);                                       // keeps the finish action
    // The factory builds the second instance first.
    NendSdk::answerNextVideoLoad(answers::videoFailsToLoad(5));
    // The answers are used up in the order of the builds, so the failure goes to the second
    // instance and the success to the first. Building in the other order would swap them.
    NendSdk::answerNextVideoLoad(answers::videoLoads());
    second.build();
    first.setSecondInstance(&second);
    first.build();
    EXPECT_EQ(first.movieSecond, &second);
    engine.step();
    EXPECT_EQ(trace, Lines{"error via first"}) << "the second instance's failed load";

    trace.clear();
    first.show();
    engine.stepFrames(2);
    EXPECT_EQ(trace, (Lines{"start", "finish(false)"}));
    EXPECT_EQ(opsOf(first.m_RewardedVideoAd->callName()), (Lines{"create", "load", "show", "load"}));
    // Neither its own failed load nor the other instance's show makes it load again; just the
    // instance that was shown reloads.
    EXPECT_EQ(opsOf(second.m_RewardedVideoAd->callName()), (Lines{"create", "load"}));
}

TEST_F(NendTest, ShowBeforeBuildReportsTheErrorWithoutCrashing) {
    auto& m = video(host);
    traceActions(m);
    // There is no ad object yet, so unlike a show after a failed load this one reports the error
    // without asking the SDK for anything.
    m.show();
    EXPECT_EQ(trace, Lines{"error"});
    EXPECT_TRUE(Log::has("NEND動画の再生ができません"));
    EXPECT_TRUE(NendSdk::calls().empty());
}

// ---------------------------------------------------------------- spot ids

TEST_F(NendTest, ASpotIdThatIsNotADecimalIntegerFailsBuildClearly) {
    // Refused are the empty text, letters, a trailing x, a fraction, a doubled sign, a hex prefix,
    // a number beyond the 32-bit int range and full-width digits.
    for (std::string bad : {"", "abc", "12x", "1.5", "+-5", "0x10", "99999999999", "１２"}) {
        SCOPED_TRACE("spotid \"" + bad + "\"");
        NendSdk::reset();
        auto& owner = scene.createRoot("bad " + bad);

        auto& m = video(owner, bad);
        try {
            m.build();
            ADD_FAILURE() << "video built";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("nend spotid"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("\"" + bad + "\""), std::string::npos) << e.what();
        }
        EXPECT_FALSE(m.m_RewardedVideoAd);

        auto& b = owner.addComponent<NendBannerAttach>();
        b.setparam("spotid", bad);
        // A type the banner takes, so that the spot id is what the build fails on.
        b.settype("banner320x50");
        EXPECT_THROW(b.build(), std::invalid_argument);

        // The interstitial does not read it at build; each show fails instead.
        auto& i = owner.addComponent<NendInterstatialAttach>();
        i.setparam("spotid", bad);
        EXPECT_NO_THROW(i.build());
        // Lets the load of the next frame go by; it passes the id on as text, so a bad one first
        // shows up in show. Throwing twice in a row proves that one failure does not let the next
        // show through.
        engine.stepFrames(2);
        EXPECT_THROW(i.show(), std::invalid_argument);
        EXPECT_THROW(i.show(), std::invalid_argument);
        // The interstitial may have recorded a load, so the check is for created objects: a bad id
        // must not yield a video or a banner.
        for (auto& c : NendSdk::calls()) EXPECT_NE(c.op, "create") << c.object;
        engine.destroy(owner);
        engine.step();
    }
    // Blanks around the number and one leading sign are accepted, so " 42 " gives 42 and +7 gives
    // 7.
    for (auto [text, value] : {std::pair{"802555", 802555}, {" 42 ", 42}, {"+7", 7}, {"-3", -3}}) {
        NendSdk::reset();
        auto& m = video(host, text);
        ASSERT_NO_THROW(m.build()) << text;
        EXPECT_EQ(m.m_RewardedVideoAd->spotId(), value) << text;
    }
}

// ---------------------------------------------------------------- banner

TEST_F(NendTest, BannerIsCreatedHiddenWithTheSettingsOfItsFrame) {
    struct Case {
        const char* type;
        const char* anchor;
        const char* size;
        const char* gravity;
        int height;
    };
    // Anchors are compared with their case: only top and bottom have a gravity of their own, and
    // center, an empty anchor and Top all end up with the same one, 32,16. The type alone sets the
    // size code and the height, 50 or 250.
    for (Case c : {Case{"banner320x50", "top", "size=0", "gravity=32,2", 50},
                   Case{"banner300x250", "bottom", "size=3", "gravity=32,8", 250},
                   Case{"banner320x50", "center", "size=0", "gravity=32,16", 50},
                   Case{"banner300x250", "", "size=3", "gravity=32,16", 250},
                   Case{"banner320x50", "Top", "size=0", "gravity=32,16", 50}}) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.anchor);
        NendSdk::reset();
        auto& owner = scene.createRoot("banner");
        auto& b = owner.addComponent<NendBannerAttach>();
        b.settype(c.type);
        b.setposition(c.anchor);
        b.setparam("apikey", kKey);
        b.setparam("spotid", "3172");
        b.setparam("spotId", "9");  // not a name it takes
        EXPECT_EQ(b.getheight(), 0);
        b.build();
        EXPECT_EQ(b.getheight(), c.height);
        ASSERT_TRUE(b.nend);
        const auto calls = NendSdk::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, "create");
        EXPECT_EQ(calls[0].args, (Lines{"apiKey=" + kKey, "spotId=3172", c.size, c.gravity, "margin=0,0,0,0",
                                        "automaticDisplay=false", "adjustSize=true", "outputLog=true"}));
        engine.stepFrames(2);
        EXPECT_FALSE(b.nend->shown()) << "no automatic display";
        EXPECT_FALSE(b.表示中);
        b.show();
        EXPECT_TRUE(b.nend->shown());
        EXPECT_TRUE(b.表示中);
        b.hide();
        EXPECT_FALSE(b.nend->shown());
        EXPECT_FALSE(b.表示中);
        engine.destroy(owner);
        engine.step();
    }
}

TEST_F(NendTest, BannerTypeOutsideTheTwoSizesIsRefusedAndKept) {
    auto& b = host.addComponent<NendBannerAttach>();
    b.settype("banner300x250");
    b.settype("banner728x90");
    b.settype("Banner320x50");
    // The first type stays: a refused one does not clear it, and the differing capital in
    // Banner320x50 is enough for refusal.
    EXPECT_EQ(b.広告タイプ, "banner300x250");
    EXPECT_EQ(Log::count("NEND 不正なサイズ指定"), 2u);
}

TEST_F(NendTest, BannerEventsAreLogged) {
    auto& b = host.addComponent<NendBannerAttach>();
    b.settype("banner320x50");
    b.setparam("spotid", "3172");
    NendSdk::answerNextBanner(answers::bannerFails("no fill"));
    b.build();
    engine.step();
    auto* sdk = b.nend.get();
    for (auto kind : {BannerEvent::Loaded, BannerEvent::Received, BannerEvent::Clicked, BannerEvent::Backed})
        sdk->post({kind, ""});
    engine.step();
    EXPECT_EQ(logTexts(), (Lines{"NEND バナー広告の受信に失敗しました。エラーメッセージ: no fill",
                                 "NEND バナー広告のロードが完了しました。", "NEND バナー広告の受信に成功しました。",
                                 "NEND バナー広告がクリックされました。", "NEND バナー広告が画面上に復帰しました。"}));
}

// ---------------------------------------------------------------- interstitial

TEST_F(NendTest, InterstitialLoadsOneFrameAfterBuildAndShowsWithTheSpotIdAsANumber) {
    auto& i = host.addComponent<NendInterstatialAttach>();
    i.setparam("apikey", kKey);
    i.setparam("spotid", "0213");
    i.build();
    // Build creates the SDK's single interstitial but calls nothing yet; the load follows on the
    // next frame.
    auto* sdk = NendAdInterstitial::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(sdk->element().parent(), nullptr) << "an element of its own";
    EXPECT_TRUE(sdk->element().survives());
    EXPECT_TRUE(NendSdk::calls().empty());
    engine.step();
    ASSERT_EQ(NendSdk::calls().size(), 1u);
    // The load passes the id as the text 0213, zero included, while show below passes the number
    // 213.
    EXPECT_EQ(NendSdk::calls()[0], (Call{sdk->callName(), "load", {kKey, "0213"}}));
    engine.step();
    EXPECT_TRUE(Log::has("広告のロード完了イベントを受け取りました。"));

    NendSdk::answerNextInterstitialShow({{InterstitialEvent::Shown}, {InterstitialEvent::Clicked}});
    i.show();
    EXPECT_EQ(NendSdk::calls().back(), (Call{sdk->callName(), "show", {"213"}}));
    engine.step();
    EXPECT_EQ(logTexts(), (Lines{"広告のロード完了イベントを受け取りました。", "広告の表示イベントを受け取りました。",
                                 "広告のクリックイベントを受け取りました。"}));
}

// ---------------------------------------------------------------- keys

TEST_F(NendTest, TheApiKeyNeverReachesTheLogWhole) {
    auto& b = host.addComponent<NendBannerAttach>();
    b.settype("banner320x50");
    b.setparam("apikey", kKey);
    b.setparam("spotid", "1");
    b.build();
    auto& i = host.addComponent<NendInterstatialAttach>();
    i.setparam("apikey", kKey);
    i.setparam("spotid", "2");
    i.build();
    NendSdk::answerNextVideoLoad(answers::videoFailsToLoad(3));
    auto& m = video(host);
    m.build();
    engine.stepFrames(3);
    // Nothing is loaded after the failure, so this show only asks for a new load. That one
    // succeeds during the two frames, and the second show then meets the scripted play failure.
    m.show();
    NendSdk::answerNextVideoShow(answers::videoFailsToPlay());
    engine.stepFrames(2);
    m.show();
    engine.stepFrames(2);

    EXPECT_TRUE(Log::contains("reason=AdFailedToLoad" + kVideoText));
    EXPECT_TRUE(Log::contains("reason=AdFailedToPlay" + kVideoText));
    // Looks for the middle of the key, which the tail left after masking cannot contain; the check
    // covers the lines of all three attachments.
    for (auto& r : Log::records()) EXPECT_EQ(r.text.find("0123456789"), std::string::npos) << r.text;
}

}  // namespace
