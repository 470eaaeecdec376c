#pragma once
// A stand-in for the Nend ad network's SDK: no network and nothing drawn. It records every call
// in order, and each load or show is answered by a script (the next scripted answer, else the
// default one). Answers and driven events reach their subscribers on the main thread, in the
// engine frame after they were asked for, never inside the call that asked.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Element.h"

namespace platform::nend {

// An SDK event: any number of subscribers, called in subscription order.
template <class... A>
class Event {
public:
    void subscribe(std::function<void(A...)> f) {
        if (f) subs_.push_back(std::move(f));
    }
    size_t subscribers() const { return subs_.size(); }
    void emit(A... a) const {
        const auto copy = subs_;  // a subscriber may subscribe more while it runs
        for (auto& f : copy) f(a...);
    }

private:
    std::vector<std::function<void(A...)>> subs_;
};

// One call the game made into the SDK.
struct Call {
    std::string object;  // "banner#12", "interstitial#15", "video#1"
    std::string op;      // "create", "load", "show", "hide"
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
};

// ---------------------------------------------------------------- banner

enum class Gravity : int { TOP = 2, BOTTOM = 8, CENTER_VERTICAL = 16, CENTER_HORIZONTAL = 32 };
enum class BannerSize : int { Size320x50 = 0, Size300x250 = 3 };

struct Account {
    struct Platform {
        std::string apiKey;
        int spotId = 0;
    };
    Platform android;
    Platform iOS;
};

struct Margin {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margin&) const = default;
};

struct BannerEvent {
    enum Kind { Loaded, Received, FailedToReceive, Clicked, Backed } kind;
    std::string message;  // FailedToReceive only
};
using BannerScript = std::vector<BannerEvent>;

// The SDK's banner component: settings first, then create (hidden until shown).
class NendAdBanner : public Component {
public:
    NendAdBanner();
    ~NendAdBanner() override;

    Account account;
    bool automaticDisplay = true;
    bool adjustSize = false;
    bool outputLog = false;
    BannerSize size = BannerSize::Size320x50;
    std::vector<Gravity> gravity;
    Margin margin;

    Event<> AdLoaded;
    Event<> AdReceived;
    Event<const std::string&> AdFailedToReceive;
    Event<> AdClicked;
    Event<> AdBacked;  // back on the screen after the ad's own screen

    // Answered by the banner script (default: loaded, received).
    void create();
    void show();
    void hide();
    bool created() const { return created_; }
    bool shown() const { return shown_; }

    void post(BannerEvent e);  // driven: delivered on the main thread
    std::string callName() const;
    static std::vector<NendAdBanner*> all();  // live ones, oldest first

private:
    bool created_ = false;
    bool shown_ = false;
};

// ---------------------------------------------------------------- interstitial

struct InterstitialEvent {
    enum Kind { Loaded, Shown, Clicked } kind;
};
using InterstitialScript = std::vector<InterstitialEvent>;

// The SDK's single interstitial component: put on an element once, then reached through Instance().
// It keeps its element across scene moves.
class NendAdInterstitial : public Component {
public:
    ~NendAdInterstitial() override;
    static NendAdInterstitial* Instance();  // the latest one alive, or null

    Event<> AdLoaded;
    Event<> AdShown;
    Event<> AdClicked;

    void load(const std::string& apiKey, const std::string& spotId);  // answered by the load script
    void show(int spotId);                                            // answered by the show script

    void post(InterstitialEvent e);
    std::string callName() const;

    void awake() override;
};

// ---------------------------------------------------------------- rewarded video

struct VideoEvent {
    enum Kind {
        Loaded,
        FailedToLoad,
        FailedToPlay,
        Shown,
        Started,
        Stopped,
        Completed,
        Clicked,
        InformationClicked,
        Closed,
        Rewarded
    };
    VideoEvent(Kind k) : kind(k) {}
    static VideoEvent failedToLoad(int errorCode);
    static VideoEvent rewarded(std::string currencyName, int currencyAmount);

    Kind kind;
    int errorCode = 0;          // FailedToLoad
    std::string currencyName;   // Rewarded
    int currencyAmount = 0;     // Rewarded
};
using VideoScript = std::vector<VideoEvent>;

struct RewardedItem {
    std::string currencyName;
    int currencyAmount = 0;
};

class NendAdRewardedVideo : public std::enable_shared_from_this<NendAdRewardedVideo> {
public:
    static std::shared_ptr<NendAdRewardedVideo> create(int spotId, std::string apiKey);
    ~NendAdRewardedVideo();
    NendAdRewardedVideo(const NendAdRewardedVideo&) = delete;
    NendAdRewardedVideo& operator=(const NendAdRewardedVideo&) = delete;

    int spotId() const { return spotId_; }
    const std::string& apiKey() const { return apiKey_; }

    void load();  // answered by the video load script
    bool isLoaded() const { return loaded_; }
    // Uses up the loaded ad; answered by the video show script (a show while not loaded fails to play).
    void show();

    Event<NendAdRewardedVideo&> AdLoaded;
    Event<NendAdRewardedVideo&, int> AdFailedToLoad;
    Event<NendAdRewardedVideo&> AdFailedToPlay;
    Event<NendAdRewardedVideo&> AdShown;
    Event<NendAdRewardedVideo&> AdStarted;
    Event<NendAdRewardedVideo&> AdStopped;
    Event<NendAdRewardedVideo&> AdCompleted;
    Event<NendAdRewardedVideo&> AdClicked;
    Event<NendAdRewardedVideo&> InformationClicked;
    Event<NendAdRewardedVideo&> AdClosed;
    Event<NendAdRewardedVideo&, const RewardedItem&> AdRewarded;

    void post(VideoEvent e);
    const std::string& callName() const { return name_; }
    static std::vector<std::shared_ptr<NendAdRewardedVideo>> all();  // live ones, oldest first

private:
    NendAdRewardedVideo(int spotId, std::string apiKey);
    void deliver(const VideoEvent& e);
    int spotId_;
    std::string apiKey_;
    std::string name_;
    bool loaded_ = false;
};

// Ready-made answers for the scripts.
namespace answers {
BannerScript bannerServes();                        // loaded, received
BannerScript bannerFails(std::string message);      // failed to receive
InterstitialScript interstitialLoads();             // loaded
InterstitialScript interstitialShows();             // shown
VideoScript videoLoads();                           // loaded
VideoScript videoFailsToLoad(int errorCode);        // failed to load
VideoScript videoCompletes();                       // shown, started, completed, rewarded ("coin" 1), closed
VideoScript videoClosedEarly();                     // shown, started, stopped, closed
VideoScript videoRewardOnly();                      // shown, started, rewarded ("coin" 1), closed
VideoScript videoFailsToPlay();                     // failed to play
inline std::vector<VideoEvent> never() { return {}; }
}  // namespace answers

// The whole stand-in's state: the call record, the answer scripts, the events on their way.
class NendSdk {
public:
    static const std::vector<Call>& calls();
    static std::vector<Call> callsOf(const std::string& object);
    static void clearCalls();
    // Everything back to the start: no calls, default answers, no events on their way.
    static void reset();

    // Scripted answers, used one per request in order; without one, the default answers.
    static void answerNextBanner(BannerScript s);
    static void answerNextInterstitialLoad(InterstitialScript s);
    static void answerNextInterstitialShow(InterstitialScript s);
    static void answerNextVideoLoad(VideoScript s);
    static void answerNextVideoShow(VideoScript s);
    static void setDefaultBanner(BannerScript s);
    static void setDefaultInterstitialLoad(InterstitialScript s);
    static void setDefaultInterstitialShow(InterstitialScript s);
    static void setDefaultVideoLoad(VideoScript s);
    static void setDefaultVideoShow(VideoScript s);

    static size_t pendingEvents();

    // Used by the SDK's own objects.
    static void record(Call c);
    static void post(std::function<void()> delivery);
    static BannerScript takeBannerAnswer();
    static InterstitialScript takeInterstitialLoadAnswer();
    static InterstitialScript takeInterstitialShowAnswer();
    static VideoScript takeVideoLoadAnswer();
    static VideoScript takeVideoShowAnswer();
    static void deliverPending();  // the main-thread worker, once a frame
};

}  // namespace platform::nend
