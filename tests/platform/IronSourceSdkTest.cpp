#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/sdk/IronSourceSdk.h"

using namespace platform;

namespace {

class IronSourceSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        IronSourceSdk::reset();
        heard.clear();
        // Walks the enum from 0 to RewardedVideoAdClicked, so it relies on that being the last
        // value; an event added behind it would go unheard here.
        for (int e = 0; e <= static_cast<int>(IronSourceEvent::RewardedVideoAdClicked); ++e) {
            const auto ev = static_cast<IronSourceEvent>(e);
            // The handler holds a pointer to the fixture, so it must not outlive it; the reset in
            // TearDown drops the subscription.
            IronSourceSdk::subscribe(ev, [this, ev](const IronSourceEventData& d) {
                std::string s = eventName(ev);
                if (ev == IronSourceEvent::RewardedVideoAvailabilityChanged) s += d.available ? "(true)" : "(false)";
                // Code 0 means no error and adds nothing; a failed show with code 520 becomes
                // "RewardedVideoAdShowFailed(520)".
                if (d.error.code) s += "(" + std::to_string(d.error.code) + ")";
                if (ev == IronSourceEvent::RewardedVideoAdRewarded) s += "(" + d.placement.rewardName + ")";
                heard.push_back(s);
            });
        }
        // Comes last, so that calls() lists only what the test itself does.
        IronSourceSdk::clearCalls();
    }
    void TearDown() override { IronSourceSdk::reset(); }
    std::vector<std::string> heard;
};

// Runs each scripted answer once for a video and once for an interstitial. A video closed early
// brings neither the ended nor the rewarded event, while an interstitial sends the same three
// events as for a full view.
TEST_F(IronSourceSdkTest, EachShowAnswerSendsItsEvents) {
    struct Case {
        const char* what;
        IronSourceShowAnswer answer;
        std::vector<std::string> video;         // after a load that answered
        std::vector<std::string> interstitial;  // likewise
    };
    using S = IronSourceShowAnswer;
    const std::string changedOff = "RewardedVideoAvailabilityChanged(false)";
    const std::string changedOn = "RewardedVideoAvailabilityChanged(true)";
    // A new video is announced by changedOn only after a close or a failed show; the two answers
    // that do neither end without it.
    const std::vector<Case> cases{
        {"completes", S::Completes,
         {changedOff, "RewardedVideoAdOpened", "RewardedVideoAdStarted", "RewardedVideoAdEnded",
          "RewardedVideoAdRewarded(Virtual Item)", "RewardedVideoAdClosed", changedOn},
         {"InterstitialAdOpened", "InterstitialAdShowSucceeded", "InterstitialAdClosed"}},
        {"closed early", S::ClosedEarly,
         {changedOff, "RewardedVideoAdOpened", "RewardedVideoAdStarted", "RewardedVideoAdClosed", changedOn},
         {"InterstitialAdOpened", "InterstitialAdShowSucceeded", "InterstitialAdClosed"}},
        {"rewarded without close", S::RewardedWithoutClose,
         {changedOff, "RewardedVideoAdOpened", "RewardedVideoAdStarted", "RewardedVideoAdEnded",
          "RewardedVideoAdRewarded(Virtual Item)"},
         {"InterstitialAdOpened", "InterstitialAdShowSucceeded"}},
        {"fails to play", S::FailsToPlay, {changedOff, "RewardedVideoAdShowFailed(520)", changedOn},
         {"InterstitialAdShowFailed(520)"}},
        {"never answers", S::NeverAnswers, {changedOff}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest calls SetUp once per test, not per row, so it is repeated here to give every case
        // a fresh SDK, fresh handlers and an empty list.
        SetUp();
        IronSourceSdk::init("k", {"interstitial", "rewardedvideo"});
        IronSourceSdk::loadInterstitial();
        // Two events: init loads the rewarded video by itself, while the interstitial needs its
        // own load call.
        EXPECT_EQ(IronSourceSdk::deliver(), 2u);
        EXPECT_EQ(heard, (std::vector<std::string>{changedOn, "InterstitialAdReady"}));
        ASSERT_TRUE(IronSourceSdk::isRewardedVideoAvailable());
        ASSERT_TRUE(IronSourceSdk::isInterstitialReady());

        // Must come before the show calls, which take their answer from the script.
        IronSourceSdk::scriptShow(IronSourceUnit::RewardedVideo, c.answer);
        IronSourceSdk::scriptShow(IronSourceUnit::Interstitial, c.answer);
        heard.clear();
        IronSourceSdk::showRewardedVideo();
        EXPECT_FALSE(IronSourceSdk::isRewardedVideoAvailable());  // one load, one show
        EXPECT_TRUE(heard.empty());                               // nothing inside the call
        IronSourceSdk::deliver();
        EXPECT_EQ(heard, c.video);
        heard.clear();
        IronSourceSdk::showInterstitial();
        IronSourceSdk::deliver();
        EXPECT_EQ(heard, c.interstitial);
        // As with the video, a shown interstitial is used up, whatever the answer was, and here
        // nothing loads the next one.
        EXPECT_FALSE(IronSourceSdk::isInterstitialReady());
    }
}

// Two failures are queued, so a clear that removed just one would still make the show fail. The
// default answer plays to the end and gives the reward.
TEST_F(IronSourceSdkTest, ClearedShowScriptsLeaveTheDefaultAnswer) {
    IronSourceSdk::init("k", {"interstitial", "rewardedvideo"});
    IronSourceSdk::deliver();
    IronSourceSdk::scriptShow(IronSourceUnit::RewardedVideo, IronSourceShowAnswer::FailsToPlay);
    IronSourceSdk::scriptShow(IronSourceUnit::RewardedVideo, IronSourceShowAnswer::FailsToPlay);
    IronSourceSdk::clearShowScripts();
    heard.clear();
    IronSourceSdk::showRewardedVideo();
    IronSourceSdk::deliver();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "RewardedVideoAdRewarded(Virtual Item)"), heard.end());
}

// Asking before init is answered with an error event, not with silence or an exception.
TEST_F(IronSourceSdkTest, LoadsAnswerAsScriptedAndAskingTooEarlyFails) {
    IronSourceSdk::loadInterstitial();  // before init
    IronSourceSdk::showRewardedVideo();
    IronSourceSdk::deliver();
    EXPECT_EQ(heard, (std::vector<std::string>{"InterstitialAdLoadFailed(508)", "RewardedVideoAdShowFailed(509)"}));

    heard.clear();
    // Scripts are kept per unit and used in order. init takes the video's failure; the first
    // interstitial load gets no answer, the second fails with 510 and the third finds no script
    // left.
    IronSourceSdk::scriptLoad(IronSourceUnit::RewardedVideo, IronSourceLoadAnswer::FailsToLoad);
    IronSourceSdk::scriptLoad(IronSourceUnit::Interstitial, IronSourceLoadAnswer::NeverAnswers);
    IronSourceSdk::scriptLoad(IronSourceUnit::Interstitial, IronSourceLoadAnswer::FailsToLoad);
    IronSourceSdk::init("k", {"rewardedvideo", "interstitial"});
    IronSourceSdk::loadInterstitial();
    IronSourceSdk::loadInterstitial();
    IronSourceSdk::loadInterstitial();  // the script is used up: loads
    IronSourceSdk::deliver();
    EXPECT_EQ(heard, (std::vector<std::string>{"RewardedVideoAvailabilityChanged(false)", "InterstitialAdLoadFailed(510)",
                                               "InterstitialAdReady"}));
    // The log keeps the calls made before init and the units in the order they were passed.
    // Scripting and delivering leave no entry.
    EXPECT_EQ(IronSourceSdk::calls(),
              (std::vector<std::string>{"loadInterstitial()", "showRewardedVideo()", "init(k,rewardedvideo,interstitial)",
                                        "loadInterstitial()", "loadInterstitial()", "loadInterstitial()"}));
}

// No deliver() here: stepping the engine is enough to empty the queue.
TEST_F(IronSourceSdkTest, WithAnEngineTheEventsArriveAtTheNextFrame) {
    Engine engine;
    engine.createScene("s");
    IronSourceSdk::init("k", {"interstitial"});
    IronSourceSdk::loadInterstitial();
    EXPECT_TRUE(heard.empty());
    // One event only, since init was given no rewarded video and so announces nothing about it.
    EXPECT_EQ(IronSourceSdk::pending(), 1u);
    engine.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"InterstitialAdReady"}));
    EXPECT_EQ(IronSourceSdk::pending(), 0u);
    // Its events object outlives scene moves.
    Element* pump = engine.findAny("IronSourceEvents");
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(pump->survives());
}

// The first deliver() stops at the opened event and lets the exception out, but the events behind
// it stay queued. The second one sends those and does not repeat the opened event.
TEST_F(IronSourceSdkTest, AHandlerThatThrowsLosesOnlyItsOwnEvent) {
    // Adds to the fixture's handler for this event instead of replacing it; the fixture's one was
    // there first and has already noted the event when this one throws.
    IronSourceSdk::subscribe(IronSourceEvent::InterstitialAdOpened,
                             [](const IronSourceEventData&) { throw std::runtime_error("handler failed"); });
    IronSourceSdk::init("k", {"interstitial"});
    IronSourceSdk::loadInterstitial();
    IronSourceSdk::deliver();
    IronSourceSdk::showInterstitial();
    EXPECT_THROW(IronSourceSdk::deliver(), std::runtime_error);
    IronSourceSdk::deliver();
    EXPECT_EQ(heard, (std::vector<std::string>{"InterstitialAdReady", "InterstitialAdOpened", "InterstitialAdShowSucceeded",
                                               "InterstitialAdClosed"}));
}

}  // namespace
