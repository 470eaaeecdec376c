/*
 * Imitates three ad types, banner, interstitial and rewarded video, by recording calls and
 * replaying scripts of events. A create, load or show takes the next scripted answer, or a lasting
 * default, and posts one closure for each event in it. A component in the engine's survivor scene
 * runs the posted batch each frame, and each closure first checks that its ad object still exists
 * before emitting the matching signal. Scripts, record and pending events share one State that
 * reset() replaces, while the lists of live ad objects are kept apart from it and survive.
 */
#include "platform/sdk/NendSdk.h"

#include <algorithm>
#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace platform::nend {
namespace {

// One-shot answers are used up in the order they were queued; after that the fallback is copied
// out as often as needed.
template <class S>
struct Answers {
    std::deque<S> next;
    S fallback;
    S take() {
        if (next.empty()) return fallback;
        S s = std::move(next.front());
        next.pop_front();
        return s;
    }
};

struct State {
    std::vector<Call> calls;
    std::vector<std::function<void()>> pending;
    // Each starts with an empty queue and a fallback that succeeds, so assigning a fresh State
    // also brings back the default answers.
    Answers<BannerScript> banner{{}, answers::bannerServes()};
    Answers<InterstitialScript> interstitialLoad{{}, answers::interstitialLoads()};
    Answers<InterstitialScript> interstitialShow{{}, answers::interstitialShows()};
    Answers<VideoScript> videoLoad{{}, answers::videoLoads()};
    Answers<VideoScript> videoShow{{}, answers::videoCompletes()};
    // Number of the last video created; it is raised before use, so the first is named "video#1".
    int videoSerial = 0;
};

State& state() {
    static State s;
    return s;
}
// Plain pointers, kept correct by the banner's constructor and destructor. The list sits outside
// State so that reset() does not lose banners that are still alive.
std::vector<NendAdBanner*>& banners() {
    static std::vector<NendAdBanner*> v;
    return v;
}
// Weak, so that being listed does not keep a video alive after its owner lets go.
std::vector<std::weak_ptr<NendAdRewardedVideo>>& videos() {
    static std::vector<std::weak_ptr<NendAdRewardedVideo>> v;
    return v;
}
// Holds the interstitial whose awake() ran last.
Handle<NendAdInterstitial>& interstitialInstance() {
    static Handle<NendAdInterstitial> h;
    return h;
}

// The SDK answers from the main thread, once a frame, like a native callback queue.
class MainThread : public Component {
public:
    void update() override { NendSdk::deliverPending(); }
};

// Kept outside State, so a reset() does not lead to a second worker delivering beside the first.
Handle<MainThread>& worker() {
    static Handle<MainThread> h;
    return h;
}

// Called for each posted event, and returns at once while a worker exists.
void ensureWorker() {
    if (worker()) return;
    Engine* engine = Engine::tryCurrent();
    if (!engine) return;  // the events wait for the next engine's first frame
    auto& e = engine->survivorScene().createRoot("NendSdkMainThread");
    worker() = handleOf(&e.addComponent<MainThread>());
}

// Joins the enum values as numbers: values 1 and 4 give "1,4", and an empty list gives an empty
// text.
std::string gravityText(const std::vector<Gravity>& g) {
    std::string out;
    for (auto v : g) {
        if (!out.empty()) out += ",";
        out += std::to_string(static_cast<int>(v));
    }
    return out;
}

// std::to_string writes six decimals, so 12.5 starts as "12.500000" and ends as "12.5". For 10 the
// erase stops at the point, which is then dropped, giving "10"; the zeros before the point are not
// touched.
std::string floatText(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// ---------------------------------------------------------------- answers

namespace answers {
// A served banner reports twice, loaded and then received.
BannerScript bannerServes() { return {{BannerEvent::Loaded, ""}, {BannerEvent::Received, ""}}; }
BannerScript bannerFails(std::string message) { return {{BannerEvent::FailedToReceive, std::move(message)}}; }
InterstitialScript interstitialLoads() { return {{InterstitialEvent::Loaded}}; }
InterstitialScript interstitialShows() { return {{InterstitialEvent::Shown}}; }
VideoScript videoLoads() { return {VideoEvent::Loaded}; }
VideoScript videoFailsToLoad(int errorCode) { return {VideoEvent::failedToLoad(errorCode)}; }
// The reward comes before the close, so a handler of the close already knows whether it was
// earned.
VideoScript videoCompletes() {
    return {VideoEvent::Shown, VideoEvent::Started, VideoEvent::Completed, VideoEvent::rewarded("coin", 1),
            VideoEvent::Closed};
}
// Stopped takes the place of Completed and there is no reward.
VideoScript videoClosedEarly() {
    return {VideoEvent::Shown, VideoEvent::Started, VideoEvent::Stopped, VideoEvent::Closed};
}
// Grants the reward without a Completed event, for game code that must not depend on both
// arriving.
VideoScript videoRewardOnly() {
    return {VideoEvent::Shown, VideoEvent::Started, VideoEvent::rewarded("coin", 1), VideoEvent::Closed};
}
VideoScript videoFailsToPlay() { return {VideoEvent::FailedToPlay}; }
}  // namespace answers

VideoEvent VideoEvent::failedToLoad(int code) {
    VideoEvent e(FailedToLoad);
    e.errorCode = code;
    return e;
}

VideoEvent VideoEvent::rewarded(std::string name, int amount) {
    VideoEvent e(Rewarded);
    e.currencyName = std::move(name);
    e.currencyAmount = amount;
    return e;
}

// ---------------------------------------------------------------- NendSdk

const std::vector<Call>& NendSdk::calls() { return state().calls; }

// Matches the whole name, such as "video#1", and returns copies, so the result stays valid after
// clearCalls().
std::vector<Call> NendSdk::callsOf(const std::string& object) {
    std::vector<Call> out;
    for (auto& c : state().calls)
        if (c.object == object) out.push_back(c);
    return out;
}

void NendSdk::clearCalls() { state().calls.clear(); }

// Drops the record, undelivered events and scripts, and restores the default answers. Ad objects
// keep their own state, so a loaded video is still loaded afterwards.
void NendSdk::reset() {
    const int serial = state().videoSerial;  // names stay unique over a whole run
    state() = State{};
    state().videoSerial = serial;
}

// These five queue an answer for one use; several queued answers are taken in the order given.
void NendSdk::answerNextBanner(BannerScript s) { state().banner.next.push_back(std::move(s)); }
void NendSdk::answerNextInterstitialLoad(InterstitialScript s) { state().interstitialLoad.next.push_back(std::move(s)); }
void NendSdk::answerNextInterstitialShow(InterstitialScript s) { state().interstitialShow.next.push_back(std::move(s)); }
void NendSdk::answerNextVideoLoad(VideoScript s) { state().videoLoad.next.push_back(std::move(s)); }
void NendSdk::answerNextVideoShow(VideoScript s) { state().videoShow.next.push_back(std::move(s)); }
// A default replaces the fallback until the next reset(); answers already queued still go first.
void NendSdk::setDefaultBanner(BannerScript s) { state().banner.fallback = std::move(s); }
void NendSdk::setDefaultInterstitialLoad(InterstitialScript s) { state().interstitialLoad.fallback = std::move(s); }
void NendSdk::setDefaultInterstitialShow(InterstitialScript s) { state().interstitialShow.fallback = std::move(s); }
void NendSdk::setDefaultVideoLoad(VideoScript s) { state().videoLoad.fallback = std::move(s); }
void NendSdk::setDefaultVideoShow(VideoScript s) { state().videoShow.fallback = std::move(s); }

size_t NendSdk::pendingEvents() { return state().pending.size(); }

void NendSdk::record(Call c) { state().calls.push_back(std::move(c)); }

// Never runs the delivery itself, so a caller gets control back before any of its events arrive.
void NendSdk::post(std::function<void()> delivery) {
    state().pending.push_back(std::move(delivery));
    ensureWorker();
}

BannerScript NendSdk::takeBannerAnswer() { return state().banner.take(); }
InterstitialScript NendSdk::takeInterstitialLoadAnswer() { return state().interstitialLoad.take(); }
InterstitialScript NendSdk::takeInterstitialShowAnswer() { return state().interstitialShow.take(); }
VideoScript NendSdk::takeVideoLoadAnswer() { return state().videoLoad.take(); }
VideoScript NendSdk::takeVideoShowAnswer() { return state().videoShow.take(); }

// Runs everything posted so far, in order. The five events of a completed video arrive in one
// call, while a load() made in its close handler is answered in the next.
void NendSdk::deliverPending() {
    // Events posted by a handler wait for the next frame, as a native callback would.
    auto batch = std::move(state().pending);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before handlers
    // post into it.
    state().pending.clear();
    for (auto& d : batch) {
        // Each delivery has its own try, so a handler that throws a std::exception does not cost
        // the later events their turn.
        try {
            d();
        } catch (const std::exception& e) {
            Log::error(std::string("nend: an event handler failed: ") + e.what());
        }
    }
}

// ---------------------------------------------------------------- banner

NendAdBanner::NendAdBanner() { banners().push_back(this); }

// Takes the banner off the list, so all() does not hand out a dangling pointer.
NendAdBanner::~NendAdBanner() {
    auto& v = banners();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// The instance id keeps several banners apart in the record; callsOf() expects this same text.
std::string NendAdBanner::callName() const { return "banner#" + std::to_string(instanceId()); }

// Records the Android account and the layout settings as they stand at this moment; later changes
// to the fields are not seen. Each create() takes another answer.
void NendAdBanner::create() {
    NendSdk::record({callName(), "create",
                     {"apiKey=" + account.android.apiKey, "spotId=" + std::to_string(account.android.spotId),
                      "size=" + std::to_string(static_cast<int>(size)), "gravity=" + gravityText(gravity),
                      "margin=" + floatText(margin.left) + "," + floatText(margin.top) + "," +
                          floatText(margin.right) + "," + floatText(margin.bottom),
                      std::string("automaticDisplay=") + (automaticDisplay ? "true" : "false"),
                      std::string("adjustSize=") + (adjustSize ? "true" : "false"),
                      std::string("outputLog=") + (outputLog ? "true" : "false")}});
    created_ = true;
    for (auto& e : NendSdk::takeBannerAnswer()) post(e);
}

// A show() before create() is recorded but leaves the banner hidden, and create() does not make up
// for it later.
void NendAdBanner::show() {
    NendSdk::record({callName(), "show", {}});
    if (created_) shown_ = true;
}

void NendAdBanner::hide() {
    NendSdk::record({callName(), "hide", {}});
    shown_ = false;
}

// Captures a handle instead of this, because the banner may be destroyed before the event's frame;
// the event is then dropped.
void NendAdBanner::post(BannerEvent e) {
    NendSdk::post([h = handleOf(this), e] {
        NendAdBanner* b = h.get();
        if (!b) return;
        switch (e.kind) {
            case BannerEvent::Loaded: b->AdLoaded.emit(); break;
            case BannerEvent::Received: b->AdReceived.emit(); break;
            case BannerEvent::FailedToReceive: b->AdFailedToReceive.emit(e.message); break;
            case BannerEvent::Clicked: b->AdClicked.emit(); break;
            case BannerEvent::Backed: b->AdBacked.emit(); break;
        }
    });
}

// Returns a copy, so a caller can create or destroy banners while walking it.
std::vector<NendAdBanner*> NendAdBanner::all() { return banners(); }

// ---------------------------------------------------------------- interstitial

NendAdInterstitial::~NendAdInterstitial() = default;

NendAdInterstitial* NendAdInterstitial::Instance() { return interstitialInstance().get(); }

// Only an element without a parent is marked to survive; a child is left as it is.
void NendAdInterstitial::awake() {
    interstitialInstance() = handleOf(this);
    if (!element().parent()) element().markSurvive();
}

std::string NendAdInterstitial::callName() const { return "interstitial#" + std::to_string(instanceId()); }

void NendAdInterstitial::load(const std::string& apiKey, const std::string& spotId) {
    NendSdk::record({callName(), "load", {apiKey, spotId}});
    for (auto& e : NendSdk::takeInterstitialLoadAnswer()) post(e);
}

// Does not check for an earlier load(): the script alone decides the answer. The spot id is a
// number here but text in load().
void NendAdInterstitial::show(int spotId) {
    NendSdk::record({callName(), "show", {std::to_string(spotId)}});
    for (auto& e : NendSdk::takeInterstitialShowAnswer()) post(e);
}

void NendAdInterstitial::post(InterstitialEvent e) {
    NendSdk::post([h = handleOf(this), e] {
        NendAdInterstitial* i = h.get();
        if (!i) return;
        switch (e.kind) {
            case InterstitialEvent::Loaded: i->AdLoaded.emit(); break;
            case InterstitialEvent::Shown: i->AdShown.emit(); break;
            case InterstitialEvent::Clicked: i->AdClicked.emit(); break;
        }
    });
}

// ---------------------------------------------------------------- rewarded video

NendAdRewardedVideo::NendAdRewardedVideo(int spotId, std::string apiKey)
    : spotId_(spotId), apiKey_(std::move(apiKey)), name_("video#" + std::to_string(++state().videoSerial)) {}

// The object has to be owned by a shared_ptr before any event is posted, since post() relies on
// weak_from_this().
std::shared_ptr<NendAdRewardedVideo> NendAdRewardedVideo::create(int spotId, std::string apiKey) {
    std::shared_ptr<NendAdRewardedVideo> v(new NendAdRewardedVideo(spotId, std::move(apiKey)));
    NendSdk::record({v->name_, "create", {std::to_string(spotId), v->apiKey_}});
    videos().push_back(v);
    return v;
}

// By now no shared owner is left, so this video's own entry counts as expired and goes with any
// other stale ones.
NendAdRewardedVideo::~NendAdRewardedVideo() {
    auto& v = videos();
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
}

// loaded_ does not change here but when the answer is delivered, so load() followed directly by
// show() on a new video ends in FailedToPlay.
void NendAdRewardedVideo::load() {
    NendSdk::record({name_, "load", {}});
    for (auto& e : NendSdk::takeVideoLoadAnswer()) post(e);
}

void NendAdRewardedVideo::show() {
    NendSdk::record({name_, "show", {}});
    // The refusal uses no scripted show answer, which stays queued for a show with a loaded ad.
    if (!loaded_) {
        post(VideoEvent::FailedToPlay);
        return;
    }
    loaded_ = false;  // a shown ad is used up; the next one needs its own load
    for (auto& e : NendSdk::takeVideoShowAnswer()) post(e);
}

// The weak pointer drops events for a video that is gone. While one is delivered, the locked
// pointer keeps the video alive even if a handler releases the last other owner.
void NendAdRewardedVideo::post(VideoEvent e) {
    NendSdk::post([w = weak_from_this(), e] {
        if (auto v = w.lock()) v->deliver(e);
    });
}

// loaded_ is set before the signal goes out, so a handler of AdLoaded can call show() right away.
// A failed load also cancels an earlier successful one.
void NendAdRewardedVideo::deliver(const VideoEvent& e) {
    switch (e.kind) {
        case VideoEvent::Loaded:
            loaded_ = true;
            AdLoaded.emit(*this);
            break;
        case VideoEvent::FailedToLoad:
            loaded_ = false;
            AdFailedToLoad.emit(*this, e.errorCode);
            break;
        case VideoEvent::FailedToPlay: AdFailedToPlay.emit(*this); break;
        case VideoEvent::Shown: AdShown.emit(*this); break;
        case VideoEvent::Started: AdStarted.emit(*this); break;
        case VideoEvent::Stopped: AdStopped.emit(*this); break;
        case VideoEvent::Completed: AdCompleted.emit(*this); break;
        case VideoEvent::Clicked: AdClicked.emit(*this); break;
        case VideoEvent::InformationClicked: InformationClicked.emit(*this); break;
        case VideoEvent::Closed: AdClosed.emit(*this); break;
        case VideoEvent::Rewarded: AdRewarded.emit(*this, RewardedItem{e.currencyName, e.currencyAmount}); break;
    }
}

// The returned pointers share ownership, so the videos live at least as long as the caller keeps
// the list.
std::vector<std::shared_ptr<NendAdRewardedVideo>> NendAdRewardedVideo::all() {
    std::vector<std::shared_ptr<NendAdRewardedVideo>> out;
    for (auto& w : videos())
        if (auto v = w.lock()) out.push_back(v);
    return out;
}

}  // namespace platform::nend
