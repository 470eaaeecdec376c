#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A stand-in for the IronSource mediation SDK: no network, no ads. It records every call in order
// and answers the way it is scripted. Events reach subscribers on the main thread: queued by the
// calls and delivered at the next engine frame (or at once by deliver()), or fired directly.

struct IronSourceError {
    int code = 0;
    std::string description;
};

struct IronSourcePlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

enum class IronSourceEvent {
    InterstitialAdReady,
    InterstitialAdLoadFailed,     // error
    InterstitialAdShowSucceeded,
    InterstitialAdShowFailed,     // error
    InterstitialAdClicked,
    InterstitialAdOpened,
    InterstitialAdClosed,
    RewardedVideoAvailabilityChanged,  // available
    RewardedVideoAdOpened,
    RewardedVideoAdClosed,
    RewardedVideoAdStarted,
    RewardedVideoAdEnded,
    RewardedVideoAdRewarded,      // placement
    RewardedVideoAdShowFailed,    // error
    RewardedVideoAdClicked,       // placement
};
const char* eventName(IronSourceEvent e);

struct IronSourceEventData {
    bool available = false;
    IronSourceError error;
    IronSourcePlacement placement;
};

enum class IronSourceUnit { Interstitial, RewardedVideo };

// How the next load of a unit answers.
enum class IronSourceLoadAnswer { Loads, FailsToLoad, NeverAnswers };

// How the next shown ad of a unit answers. A rewarded video that completes: opened, started,
// ended, rewarded, closed; closed early: opened, started, closed; an interstitial shows
// opened, show succeeded, closed for each of the first three.
enum class IronSourceShowAnswer { Completes, ClosedEarly, RewardedWithoutClose, FailsToPlay, NeverAnswers };

class IronSourceSdk {
public:
    using Handler = std::function<void(const IronSourceEventData&)>;

    // --- what the game calls
    static void setClientSideCallbacks(bool on);
    static std::string getAdvertiserId();
    static void validateIntegration();
    // Ad units "interstitial", "rewardedvideo"; a rewarded video starts loading by itself.
    static void init(const std::string& appKey, const std::vector<std::string>& adUnits);
    static void loadInterstitial();
    static bool isInterstitialReady();
    static void showInterstitial();
    static bool isRewardedVideoAvailable();
    // After a rewarded video closes (or fails to play) the next one loads by itself.
    static void showRewardedVideo();
    static void onApplicationPause(bool paused);
    static void subscribe(IronSourceEvent e, Handler h);

    // --- driving it (tests and the console player)
    // Queued per unit, taken one per load or show; when the queue is empty: Loads and Completes.
    static void scriptLoad(IronSourceUnit unit, IronSourceLoadAnswer answer);
    static void scriptShow(IronSourceUnit unit, IronSourceShowAnswer answer);
    // Drops the show answers still queued for every unit, so the next answer armed is the only one.
    static void clearShowScripts();
    // Sends one event now, as the SDK would, with its effect on the SDK's state.
    static void fire(IronSourceEvent e, const IronSourceEventData& d = {});
    // Delivers the queued events now, also those they queue; returns how many.
    static size_t deliver();
    static size_t pending();
    // "init(KEY,interstitial)", "subscribe(InterstitialAdReady)", "showRewardedVideo()" ...
    // The record holds keys as passed: it is evidence for tests, never a log.
    static const std::vector<std::string>& calls();
    static void clearCalls();
    static size_t subscribers(IronSourceEvent e);
    static void setAdvertiserId(std::string id);
    // Back to a fresh SDK: no calls, subscribers, queue, scripts or loaded ads.
    static void reset();
};

}  // namespace platform
