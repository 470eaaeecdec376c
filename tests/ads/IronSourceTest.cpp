/*
 * Checks how the interstitial and the rewarded video attachments talk to the ironSource SDK: which
 * calls a build makes and in what order, what a show does with and without a loaded ad, and which
 * SDK event runs which action. The SDK records its calls as text and takes scripted answers, which
 * arrive when the engine steps, so the tests mostly script, build, step, show, step again and
 * compare calls, log and a trail of actions. The set-up flags and the video's actions are static,
 * shared by all instances, so the fixture puts them back before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ads/iron/IronInterstatialAttach.h"
#include "ads/iron/IronMovieAttach.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdk/IronSourceSdk.h"

using namespace platform;
using namespace com::zelkora::ad;

namespace {

constexpr const char* kAlreadySetUp = "Ironのセットアップはすでに行われています。buildはキャンセルされました";

class IronSourceTest : public ::testing::Test {
protected:
    // Some tests call this by hand inside a loop, since gtest runs it only once per test. It
    // resets the SDK, the static flags and actions and the log, but not the scene or the trail, so
    // a loop that checks the trail has to clear it itself.
    void SetUp() override {
        IronSourceSdk::reset();
        IronSourceSdk::setAdvertiserId("8f14e45f-ceea-467f-a0e6-fa1f0000beef");
        // A build sets the SDK up only while its class's flag is false. A flag left true by an
        // earlier test would reduce the next build to a single log line.
        IronInterstatialAttach::IronSetuped = false;
        IronMovieAttach::IronSetuped = false;
        // The fields are assigned directly because the setters ignore an empty action and so
        // cannot clear one.
        IronMovieAttach::onstart = {};
        IronMovieAttach::onerror = {};
        IronMovieAttach::onfinish = {};
        Log::clear();
    }
    void TearDown() override { IronSourceSdk::reset(); }

    IronInterstatialAttach& interstitial(const std::string& key = "test-iron-key-0003") {
        auto& a = scene.createRoot("iron[interstitial](起動後インターステシャル)").addComponent<IronInterstatialAttach>();
        a.setparam("appKey", key);
        a.build();
        return a;
    }
    // A rewarded video whose three actions write to the trail.
    IronMovieAttach& movie(const std::string& key = "test-iron-key-0005") {
        auto& m = scene.createRoot("iron[movie](ヒント動画)").addComponent<IronMovieAttach>();
        m.setparam("appKey", key);
        m.setparam("apikey", "ignored");
        m.setOnStart([this] { trail.push_back("start"); });
        m.setOnFinish([this](bool skipped) { trail.push_back(skipped ? "finish(true)" : "finish(false)"); });
        m.setOnError([this] { trail.push_back("error"); });
        m.build();
        return m;
    }
    // Matches the whole recorded text, arguments included, so an init call is only counted with
    // the right key and ad unit. Each comparison adds 0 or 1 to the sum.
    static size_t countCalls(const std::string& call) {
        size_t n = 0;
        for (auto& c : IronSourceSdk::calls()) n += c == call;
        return n;
    }

    Engine engine;
    Scene& scene = engine.createScene("start");
    std::vector<std::string> trail;
};

// Each class sets the SDK up in its own order: the interstitial asks for its first ad, the
// rewarded video leaves loading to the SDK.
TEST_F(IronSourceTest, EachClassSetsUpTheSdkInItsOrder) {
    // The build is held as a function so that SetUp can run first, and the flag as a pointer so
    // that it is read after the build.
    struct Case {
        const char* what;
        std::function<void()> build;
        std::vector<std::string> calls;
        const bool* flag;
    };
    const std::vector<Case> cases{
        {"interstitial", [this] { interstitial(); },
         {"setClientSideCallbacks(true)", "getAdvertiserId()", "validateIntegration()", "subscribe(InterstitialAdReady)",
          "subscribe(InterstitialAdLoadFailed)", "subscribe(InterstitialAdShowSucceeded)",
          "subscribe(InterstitialAdShowFailed)", "subscribe(InterstitialAdClicked)", "subscribe(InterstitialAdOpened)",
          "subscribe(InterstitialAdClosed)", "init(test-iron-key-0003,interstitial)", "loadInterstitial()"},
         &IronInterstatialAttach::IronSetuped},
        {"rewarded video", [this] { movie(); },
         {"setClientSideCallbacks(true)", "validateIntegration()", "subscribe(RewardedVideoAdOpened)",
          "subscribe(RewardedVideoAdClosed)", "subscribe(RewardedVideoAvailabilityChanged)",
          "subscribe(RewardedVideoAdStarted)", "subscribe(RewardedVideoAdEnded)", "subscribe(RewardedVideoAdRewarded)",
          "subscribe(RewardedVideoAdShowFailed)", "subscribe(RewardedVideoAdClicked)",
          "init(test-iron-key-0005,rewardedvideo)"},
         &IronMovieAttach::IronSetuped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.build();
        // Whole-list equality fixes the order as well as the calls: the subscriptions come before
        // init, so an event that init brings about finds its handler, and only the interstitial
        // ends with a load request.
        EXPECT_EQ(IronSourceSdk::calls(), c.calls);
        EXPECT_TRUE(*c.flag);
        ASSERT_FALSE(Log::records().empty());
        EXPECT_EQ(Log::records().front().text, "Iron Build Start");
        EXPECT_TRUE(Log::contains("****000"));  // the key shows only its tail
        EXPECT_FALSE(Log::contains("test-iron-key"));
    }
    // The interstitial logs the advertiser id, masked as well.
    EXPECT_EQ(interstitial().plist, (std::map<std::string, std::string>{{"appKey", "test-iron-key-0003"}}));
    SetUp();
    interstitial();
    EXPECT_TRUE(Log::contains("****beef"));
    EXPECT_FALSE(Log::contains("8f14e45f"));
}

// Per class the first build sets the SDK up; any later build only logs. The two flags are apart.
TEST_F(IronSourceTest, ASecondBuildOfTheSameClassOnlyLogs) {
    struct Case {
        const char* what;
        std::function<void()> first, second;
        std::function<void()> other;  // the other class still sets up in full
        std::string otherInit;
    };
    const std::vector<Case> cases{
        {"interstitial", [this] { interstitial(); }, [this] { interstitial("another-key-9999"); },
         [this] { movie(); }, "init(test-iron-key-0005,rewardedvideo)"},
        {"rewarded video", [this] { movie(); }, [this] { movie("another-key-9999"); }, [this] { interstitial(); },
         "init(test-iron-key-0003,interstitial)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.first();
        // A copy, so that it still holds the state before the second build when the two are
        // compared.
        const auto calls = IronSourceSdk::calls();
        Log::clear();
        c.second();
        EXPECT_EQ(IronSourceSdk::calls(), calls);  // no second initialisation or subscription
        ASSERT_EQ(Log::records().size(), 1u);
        EXPECT_EQ(Log::records()[0].text, kAlreadySetUp);
        c.other();
        EXPECT_EQ(countCalls(c.otherInit), 1u);
        // One call from each class's set-up. A flag shared by both would leave the second class
        // without its own and the count at 1.
        EXPECT_EQ(countCalls("validateIntegration()"), 2u);
    }
}

TEST_F(IronSourceTest, TheInterstitialShowsWhenReadyAndAsksForTheNextOneBeforeLoggingTheClose) {
    IronInterstatialAttach& a = interstitial();
    a.show();  // the load has not answered yet
    EXPECT_EQ(countCalls("showInterstitial()"), 0u);
    EXPECT_TRUE(Log::has("Iron interstitial not ready: nothing shown"));

    engine.step();  // ready
    EXPECT_TRUE(Log::has("Iron InterstitialAdReadyEvent"));
    std::vector<std::string> atCloseLog;
    // The sink runs at the moment a line is logged, which makes the order visible: it notes the
    // last SDK call when the close is logged. If the log came first, the last call would not be a
    // load, since the show came after the first one.
    Log::setSink([&](const LogRecord& r) {
        if (r.text == "Iron InterstitialAdClosedEvent") atCloseLog.push_back(IronSourceSdk::calls().back());
    });
    a.show();
    EXPECT_EQ(countCalls("showInterstitial()"), 1u);
    engine.step();
    // The sink refers to a local vector, so it has to go before the test ends.
    Log::setSink({});
    for (const char* t : {"Iron InterstitialAdOpenedEvent", "Iron InterstitialAdShowSucceededEvent"})
        EXPECT_TRUE(Log::has(t)) << t;
    EXPECT_EQ(atCloseLog, (std::vector<std::string>{"loadInterstitial()"}));
    EXPECT_EQ(countCalls("loadInterstitial()"), 2u);
    engine.step();
    EXPECT_EQ(Log::count("Iron InterstitialAdReadyEvent"), 2u);

    // A failed load is logged and not retried.
    IronSourceSdk::scriptLoad(IronSourceUnit::Interstitial, IronSourceLoadAnswer::FailsToLoad);
    // This shows the ad that is already loaded. The scripted failure meets the load asked for at
    // its close: the first step brings the show's events, the second the failed answer.
    a.show();
    engine.step();
    engine.step();
    EXPECT_TRUE(Log::contains("Iron InterstitialAdLoadFailedEvent code=510"));
    EXPECT_EQ(countCalls("loadInterstitial()"), 3u);
    engine.stepFrames(3);
    EXPECT_EQ(countCalls("loadInterstitial()"), 3u);
}

// How the next video answers decides which actions run; the SDK reloads by itself after a close.
TEST_F(IronSourceTest, RewardedVideoScripts) {
    struct Case {
        const char* what;
        std::vector<IronSourceLoadAnswer> loads;
        IronSourceShowAnswer show;
        std::vector<std::string> trail;
        bool showsIt;       // the SDK was asked to show
        bool availableAfter;  // loaded again by the SDK afterwards
    };
    using L = IronSourceLoadAnswer;
    using S = IronSourceShowAnswer;
    // The finish action hangs on the reward and not on the close, so a video closed early runs
    // neither finish nor error, and a reward without a close still finishes. When nothing was
    // loaded, the single error comes from show, which then does not ask the SDK to play.
    const std::vector<Case> cases{
        {"watched to the end", {}, S::Completes, {"start", "finish(false)"}, true, true},
        {"closed before the reward", {}, S::ClosedEarly, {"start"}, true, true},
        {"rewarded, close never comes", {}, S::RewardedWithoutClose, {"start", "finish(false)"}, true, false},
        {"fails to play", {}, S::FailsToPlay, {"error"}, true, true},
        {"never answers", {}, S::NeverAnswers, {}, true, false},
        {"failed to load", {L::FailsToLoad}, S::Completes, {"error"}, false, false},
        {"load never answered", {L::NeverAnswers}, S::Completes, {"error"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        trail.clear();
        // Scripts go in before the build, because init inside it sets off the SDK's own loading.
        for (auto l : c.loads) IronSourceSdk::scriptLoad(IronSourceUnit::RewardedVideo, l);
        IronSourceSdk::scriptShow(IronSourceUnit::RewardedVideo, c.show);
        IronMovieAttach& m = movie();
        EXPECT_EQ(countCalls("loadInterstitial()"), 0u);  // no explicit load: the SDK loads by itself
        engine.step();
        m.show();
        engine.step();
        EXPECT_EQ(trail, c.trail);
        EXPECT_EQ(countCalls("showRewardedVideo()"), c.showsIt ? 1u : 0u);
        EXPECT_EQ(IronSourceSdk::isRewardedVideoAvailable(), c.availableAfter);
    }
}

// Only the opened event starts and only the rewarded event gives the reward, never skipped.
TEST_F(IronSourceTest, EachEventRunsOnlyTheActionItNames) {
    struct Case {
        IronSourceEvent event;
        std::vector<std::string> trail;
        std::string log;
    };
    // The same data goes with all the events, though only the rewarded and clicked lines print the
    // placement. They use its second and third values, the name ヒント and the amount 3; the other
    // fields keep their defaults, hence available=false, code=0 and the empty description.
    IronSourceEventData withReward;
    withReward.placement = {"Hint", "ヒント", 3};
    const std::vector<Case> cases{
        {IronSourceEvent::RewardedVideoAvailabilityChanged, {}, "Iron RewardedVideoAvailabilityChangedEvent available=false"},
        {IronSourceEvent::RewardedVideoAdOpened, {"start"}, "Iron RewardedVideoAdOpenedEvent"},
        {IronSourceEvent::RewardedVideoAdStarted, {}, "Iron RewardedVideoAdStartedEvent"},
        {IronSourceEvent::RewardedVideoAdEnded, {}, "Iron RewardedVideoAdEndedEvent"},
        {IronSourceEvent::RewardedVideoAdRewarded, {"finish(false)"}, "Iron RewardedVideoAdRewardedEvent amount=3 name=ヒント"},
        {IronSourceEvent::RewardedVideoAdClosed, {}, "Iron RewardedVideoAdClosedEvent"},
        {IronSourceEvent::RewardedVideoAdShowFailed, {"error"}, "Iron RewardedVideoAdShowFailedEvent code=0 description="},
        {IronSourceEvent::RewardedVideoAdClicked, {}, "Iron RewardedVideoAdClickedEvent reward=ヒント"},
    };
    movie();
    IronSourceSdk::deliver();
    for (const auto& c : cases) {
        SCOPED_TRACE(eventName(c.event));
        trail.clear();
        Log::clear();
        IronSourceSdk::fire(c.event, withReward);
        EXPECT_EQ(trail, c.trail);
        EXPECT_TRUE(Log::has(c.log));
    }
}

TEST_F(IronSourceTest, TheActionsAreClassWideAndAnEmptyOneKeepsTheEarlier) {
    IronMovieAttach& m = movie();
    // Never built, so it subscribes to nothing itself. Its finish action still runs, as the fields
    // are static and the events reach the first attachment's handlers.
    auto& other = scene.createRoot("other").addComponent<IronMovieAttach>();
    other.setOnFinish([this](bool) { trail.push_back("other finish"); });  // the last setter wins for both
    m.setOnFinish({});
    m.setOnStart({});
    other.setOnError(nullptr);
    IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdOpened);
    IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdRewarded);
    m.show();  // nothing available yet: the error action, once
    EXPECT_EQ(trail, (std::vector<std::string>{"start", "other finish", "error"}));
    EXPECT_EQ(countCalls("showRewardedVideo()"), 0u);
    m.setSecondInstance(&other);
    EXPECT_EQ(m.movieSecond, &other);

    // With no actions at all a failed show does nothing further.
    IronMovieAttach::onerror = {};
    IronMovieAttach::onfinish = {};
    trail.clear();
    m.show();
    IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdShowFailed);
    IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdRewarded);
    EXPECT_TRUE(trail.empty());
}

TEST_F(IronSourceTest, TheVideoPassesBackgroundAndForegroundToTheSdk) {
    movie();
    IronSourceSdk::clearCalls();
    engine.setPaused(true);
    engine.setPaused(false);
    EXPECT_EQ(IronSourceSdk::calls(), (std::vector<std::string>{"onApplicationPause(true)", "onApplicationPause(false)"}));
    EXPECT_TRUE(Log::has("Iron onApplicationPause paused=true"));
}

TEST_F(IronSourceTest, EventsForAGoneAttachmentGoNowhere) {
    IronMovieAttach& m = movie();
    engine.destroy(m.element());
    engine.step();
    // The static start action is still set at this point, so the empty trail proves that the
    // handler went with the attachment and not that there was nothing to run.
    trail.clear();
    IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdOpened);
    EXPECT_FALSE(Log::has("Iron RewardedVideoAdOpenedEvent"));
    EXPECT_TRUE(trail.empty());
}

}  // namespace
