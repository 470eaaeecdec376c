/*
 * Game-facing calls write themselves as text into one shared State, then turn a scripted answer,
 * or a default, into steps on a queue. deliver(), run by a component each frame or called
 * directly, pops those steps; most of them end in fire(), which updates the ready flags and then
 * calls the subscribers. A load therefore shows in the flags once its event has been delivered,
 * not when the call returns. init() has to name an ad unit before that unit loads through these
 * calls. Nothing here locks, so calls and delivery belong on one thread.
 */
#include "platform/sdk/IronSourceSdk.h"

#include <deque>
#include <utility>

#include "platform/Engine.h"

namespace platform {
namespace {

constexpr const char* kDefaultAdvertiserId = "5c1e0a7d-3b2f-4e61-9a08-00000000abcd";

// One object holds everything, so reset() can restore every default by assigning a fresh State.
struct State {
    std::vector<std::string> calls;
    std::vector<std::pair<IronSourceEvent, IronSourceSdk::Handler>> subscribers;
    std::deque<std::function<void()>> queue;
    // Indexed by the IronSourceUnit value, Interstitial 0 and RewardedVideo 1; another unit would
    // need larger arrays here and in shows.
    std::deque<IronSourceLoadAnswer> loads[2];
    std::deque<IronSourceShowAnswer> shows[2];
    bool interstitialUnit = false;
    bool rewardedUnit = false;
    // Both ready flags rise in fire(), when the event is delivered, but drop at once in the show
    // call that uses the ad up.
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::string advertiserId = kDefaultAdvertiserId;
    // Remembered so that ensurePump() does not create another element for each queued step.
    Handle<Element> pump;
};

// Built on first use, so the order in which other statics are initialised does not matter. The
// object stays at one address, which keeps references to it valid across reset().
State& state() {
    static State s;
    return s;
}

void record(std::string call) { state().calls.push_back(std::move(call)); }

// The SDK's events object: hands the queued events over once a frame, on the main thread.
class IronSourceEventPump : public Component {
public:
    void update() override { IronSourceSdk::deliver(); }
};

// Runs on every enqueue. If no engine exists yet, the steps stay queued and a later enqueue tries
// again.
void ensurePump() {
    State& s = state();
    if (s.pump) return;
    Engine* engine = Engine::tryCurrent();
    if (!engine) return;  // no frames: deliver() hands the events over
    Element& e = engine->survivorScene().createRoot("IronSourceEvents");
    e.markSurvive();
    e.addComponent<IronSourceEventPump>();
    s.pump = e.handle();
}

// Takes any step, not just an event: the reload after a rewarded video that failed to play goes
// through here as well.
void enqueue(std::function<void()> step) {
    state().queue.push_back(std::move(step));
    ensurePump();
}

// The data is moved into the closure because the caller's copy is gone by the time the step runs.
void enqueue(IronSourceEvent e, IronSourceEventData d = {}) {
    enqueue([e, d = std::move(d)] { IronSourceSdk::fire(e, d); });
}

// Uses up one scripted answer. An empty queue means the load succeeds, so an unscripted SDK serves
// ads.
IronSourceLoadAnswer takeLoad(IronSourceUnit u) {
    auto& q = state().loads[static_cast<int>(u)];
    if (q.empty()) return IronSourceLoadAnswer::Loads;
    auto a = q.front();
    q.pop_front();
    return a;
}

IronSourceShowAnswer takeShow(IronSourceUnit u) {
    auto& q = state().shows[static_cast<int>(u)];
    if (q.empty()) return IronSourceShowAnswer::Completes;
    auto a = q.front();
    q.pop_front();
    return a;
}

IronSourceEventData withError(int code, std::string description) {
    IronSourceEventData d;
    d.error = {code, std::move(description)};
    return d;
}

IronSourceEventData availability(bool on) {
    IronSourceEventData d;
    d.available = on;
    return d;
}

// Makes no entry in calls(), since the game did not ask for this load. A failure is reported as
// availability false, without an error. Neither a failed nor an unanswered load is tried again
// from here.
void loadRewardedVideo() {
    switch (takeLoad(IronSourceUnit::RewardedVideo)) {
        case IronSourceLoadAnswer::Loads: enqueue(IronSourceEvent::RewardedVideoAvailabilityChanged, availability(true)); break;
        case IronSourceLoadAnswer::FailsToLoad:
            enqueue(IronSourceEvent::RewardedVideoAvailabilityChanged, availability(false));
            break;
        case IronSourceLoadAnswer::NeverAnswers: break;
    }
}

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// The switch has no default, so a compiler can warn when a new event lacks a name. The "?" is left
// for values outside the enum. subscribe() puts these names into the call record.
const char* eventName(IronSourceEvent e) {
    switch (e) {
        case IronSourceEvent::InterstitialAdReady: return "InterstitialAdReady";
        case IronSourceEvent::InterstitialAdLoadFailed: return "InterstitialAdLoadFailed";
        case IronSourceEvent::InterstitialAdShowSucceeded: return "InterstitialAdShowSucceeded";
        case IronSourceEvent::InterstitialAdShowFailed: return "InterstitialAdShowFailed";
        case IronSourceEvent::InterstitialAdClicked: return "InterstitialAdClicked";
        case IronSourceEvent::InterstitialAdOpened: return "InterstitialAdOpened";
        case IronSourceEvent::InterstitialAdClosed: return "InterstitialAdClosed";
        case IronSourceEvent::RewardedVideoAvailabilityChanged: return "RewardedVideoAvailabilityChanged";
        case IronSourceEvent::RewardedVideoAdOpened: return "RewardedVideoAdOpened";
        case IronSourceEvent::RewardedVideoAdClosed: return "RewardedVideoAdClosed";
        case IronSourceEvent::RewardedVideoAdStarted: return "RewardedVideoAdStarted";
        case IronSourceEvent::RewardedVideoAdEnded: return "RewardedVideoAdEnded";
        case IronSourceEvent::RewardedVideoAdRewarded: return "RewardedVideoAdRewarded";
        case IronSourceEvent::RewardedVideoAdShowFailed: return "RewardedVideoAdShowFailed";
        case IronSourceEvent::RewardedVideoAdClicked: return "RewardedVideoAdClicked";
    }
    return "?";
}

void IronSourceSdk::setClientSideCallbacks(bool on) { record("setClientSideCallbacks(" + boolText(on) + ")"); }

std::string IronSourceSdk::getAdvertiserId() {
    record("getAdvertiserId()");
    return state().advertiserId;
}

void IronSourceSdk::validateIntegration() { record("validateIntegration()"); }

// With key "KEY" and units interstitial and rewardedvideo, the record reads
// "init(KEY,interstitial,rewardedvideo)". Unit names must match exactly; others are recorded and
// otherwise ignored.
void IronSourceSdk::init(const std::string& appKey, const std::vector<std::string>& adUnits) {
    std::string call = "init(" + appKey;
    for (auto& u : adUnits) call += "," + u;
    record(call + ")");
    State& s = state();
    for (auto& u : adUnits) {
        if (u == "interstitial") s.interstitialUnit = true;
        // A repeated init() must not start a second load, which would use up another scripted
        // answer. An interstitial gets no load here; it waits for loadInterstitial().
        if (u == "rewardedvideo" && !s.rewardedUnit) {
            s.rewardedUnit = true;
            loadRewardedVideo();
        }
    }
}

void IronSourceSdk::loadInterstitial() {
    record("loadInterstitial()");
    // Returns before takeLoad(), so a scripted answer is kept for the first load after init().
    if (!state().interstitialUnit) {
        enqueue(IronSourceEvent::InterstitialAdLoadFailed, withError(508, "Init not done for interstitial"));
        return;
    }
    switch (takeLoad(IronSourceUnit::Interstitial)) {
        case IronSourceLoadAnswer::Loads: enqueue(IronSourceEvent::InterstitialAdReady); break;
        case IronSourceLoadAnswer::FailsToLoad:
            enqueue(IronSourceEvent::InterstitialAdLoadFailed, withError(510, "Load failed: no fill"));
            break;
        case IronSourceLoadAnswer::NeverAnswers: break;
    }
}

bool IronSourceSdk::isInterstitialReady() {
    record("isInterstitialReady()");
    return state().interstitialReady;
}

void IronSourceSdk::showInterstitial() {
    record("showInterstitial()");
    State& s = state();
    // No show answer is taken here, so the script stays for a show that has an ad.
    if (!s.interstitialReady) {
        enqueue(IronSourceEvent::InterstitialAdShowFailed, withError(509, "Show failed: no ad loaded"));
        return;
    }
    s.interstitialReady = false;  // one load, one show
    switch (takeShow(IronSourceUnit::Interstitial)) {
        case IronSourceShowAnswer::Completes:
        // An interstitial has no reward to lose, so closing early looks the same as completing.
        case IronSourceShowAnswer::ClosedEarly:
            enqueue(IronSourceEvent::InterstitialAdOpened);
            enqueue(IronSourceEvent::InterstitialAdShowSucceeded);
            enqueue(IronSourceEvent::InterstitialAdClosed);
            break;
        case IronSourceShowAnswer::RewardedWithoutClose:
            enqueue(IronSourceEvent::InterstitialAdOpened);
            enqueue(IronSourceEvent::InterstitialAdShowSucceeded);
            break;
        case IronSourceShowAnswer::FailsToPlay:
            enqueue(IronSourceEvent::InterstitialAdShowFailed, withError(520, "Show failed: the ad could not be played"));
            break;
        case IronSourceShowAnswer::NeverAnswers: break;
    }
}

bool IronSourceSdk::isRewardedVideoAvailable() {
    record("isRewardedVideoAvailable()");
    return state().rewardedAvailable;
}

// An unscripted show with a loaded ad queues six events: unavailable, opened, started, ended,
// rewarded, closed. Delivering the close queues the next load's availability, so one deliver()
// returns 7 if no handler adds more.
void IronSourceSdk::showRewardedVideo() {
    record("showRewardedVideo()");
    State& s = state();
    if (!s.rewardedAvailable) {
        enqueue(IronSourceEvent::RewardedVideoAdShowFailed, withError(509, "Show failed: no ad loaded"));
        return;
    }
    // Cleared now so that a second show before delivery fails with 509. The event queued next
    // tells subscribers the same, ahead of the opened event.
    s.rewardedAvailable = false;
    enqueue(IronSourceEvent::RewardedVideoAvailabilityChanged, availability(false));
    IronSourceEventData reward;
    reward.placement = {"DefaultRewardedVideo", "Virtual Item", 1};
    switch (takeShow(IronSourceUnit::RewardedVideo)) {
        case IronSourceShowAnswer::Completes:
            enqueue(IronSourceEvent::RewardedVideoAdOpened);
            enqueue(IronSourceEvent::RewardedVideoAdStarted);
            enqueue(IronSourceEvent::RewardedVideoAdEnded);
            enqueue(IronSourceEvent::RewardedVideoAdRewarded, reward);
            enqueue(IronSourceEvent::RewardedVideoAdClosed);
            break;
        case IronSourceShowAnswer::ClosedEarly:
            enqueue(IronSourceEvent::RewardedVideoAdOpened);
            enqueue(IronSourceEvent::RewardedVideoAdStarted);
            enqueue(IronSourceEvent::RewardedVideoAdClosed);
            break;
        // Without a close event fire() starts no new load, so no further video becomes available
        // by itself.
        case IronSourceShowAnswer::RewardedWithoutClose:
            enqueue(IronSourceEvent::RewardedVideoAdOpened);
            enqueue(IronSourceEvent::RewardedVideoAdStarted);
            enqueue(IronSourceEvent::RewardedVideoAdEnded);
            enqueue(IronSourceEvent::RewardedVideoAdRewarded, reward);
            break;
        case IronSourceShowAnswer::FailsToPlay:
            enqueue(IronSourceEvent::RewardedVideoAdShowFailed, withError(520, "Show failed: the ad could not be played"));
            // Queued rather than called, so the load answer is taken after the failure's handlers
            // have run and a handler can still script it.
            enqueue([] { loadRewardedVideo(); });
            break;
        case IronSourceShowAnswer::NeverAnswers: break;
    }
}

void IronSourceSdk::onApplicationPause(bool paused) { record("onApplicationPause(" + boolText(paused) + ")"); }

// Handlers are not checked for duplicates: one subscribed twice is called twice. An event already
// queued also reaches a handler subscribed before its delivery.
void IronSourceSdk::subscribe(IronSourceEvent e, Handler h) {
    record(std::string("subscribe(") + eventName(e) + ")");
    state().subscribers.emplace_back(e, std::move(h));
}

void IronSourceSdk::scriptLoad(IronSourceUnit unit, IronSourceLoadAnswer answer) {
    state().loads[static_cast<int>(unit)].push_back(answer);
}

void IronSourceSdk::scriptShow(IronSourceUnit unit, IronSourceShowAnswer answer) {
    state().shows[static_cast<int>(unit)].push_back(answer);
}

// Load answers stay queued; only the show scripts are dropped.
void IronSourceSdk::clearShowScripts() {
    for (auto& q : state().shows) q.clear();
}

// The flags change before any handler runs, so a handler that asks isInterstitialReady() sees the
// new state.
void IronSourceSdk::fire(IronSourceEvent e, const IronSourceEventData& d) {
    State& s = state();
    switch (e) {
        case IronSourceEvent::InterstitialAdReady: s.interstitialReady = true; break;
        case IronSourceEvent::InterstitialAdLoadFailed: s.interstitialReady = false; break;
        case IronSourceEvent::RewardedVideoAvailabilityChanged: s.rewardedAvailable = d.available; break;
        default: break;
    }
    // A handler may subscribe further handlers; they hear the next event, not this one.
    std::vector<Handler> now;
    // Copied first because a subscribe() inside a handler can reallocate the vector and a reset()
    // empties it.
    for (auto& [event, h] : s.subscribers)
        if (event == e) now.push_back(h);
    for (auto& h : now) h(d);
    // Comes after the handlers, so an answer scripted in a close handler applies to this load. The
    // unit check keeps a directly fired close from loading a video before init().
    if (e == IronSourceEvent::RewardedVideoAdClosed && s.rewardedUnit) loadRewardedVideo();
}

// Steps queued by handlers run in the same call, up to the bound. With 1200 waiting and none
// added, the first call returns 1000 and the next 200.
size_t IronSourceSdk::deliver() {
    // Bounded, so a handler that shows again from every close cannot hold the frame forever.
    constexpr size_t kMostPerCall = 1000;
    size_t n = 0;
    auto& q = state().queue;
    while (!q.empty() && n < kMostPerCall) {
        auto step = std::move(q.front());
        q.pop_front();  // taken before it runs: a handler that throws does not get it again
        step();
        ++n;
    }
    return n;
}

// Counts steps, so a queued reload is included along with the events.
size_t IronSourceSdk::pending() { return state().queue.size(); }

// A reference to the live record: later calls add to it and clearCalls() empties it.
const std::vector<std::string>& IronSourceSdk::calls() { return state().calls; }

void IronSourceSdk::clearCalls() { state().calls.clear(); }

size_t IronSourceSdk::subscribers(IronSourceEvent e) {
    size_t n = 0;
    for (auto& s : state().subscribers)
        if (s.first == e) ++n;
    return n;
}

void IronSourceSdk::setAdvertiserId(std::string id) { state().advertiserId = std::move(id); }

// The pump handle is carried over; otherwise the next enqueue would create a second element while
// the first still delivers.
void IronSourceSdk::reset() {
    Handle<Element> pump = state().pump;
    state() = State{};
    state().pump = pump;  // the events object belongs to the running engine
}

}  // namespace platform
