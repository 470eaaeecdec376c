#include "app/AdDriver.h"

#include <memory>

#include "ads/web/ZOQIncentiveAttach.h"
#include "platform/Engine.h"
#include "platform/WebView.h"
#include "platform/sdk/IronSourceSdk.h"
#include "platform/sdk/NendSdk.h"

namespace rumowana {

using platform::IronSourceEvent;
using platform::IronSourceSdk;
using platform::IronSourceShowAnswer;
using platform::IronSourceUnit;
namespace nend = platform::nend;

namespace {

const char* answerName(AdAnswer a) {
    switch (a) {
        case AdAnswer::Complete: return "complete";
        case AdAnswer::Skip: return "skip";
        case AdAnswer::Error: return "error";
        case AdAnswer::None: return "none";
    }
    return "?";
}

IronSourceShowAnswer ironAnswer(AdAnswer a) {
    switch (a) {
        case AdAnswer::Complete: return IronSourceShowAnswer::Completes;
        case AdAnswer::Skip: return IronSourceShowAnswer::ClosedEarly;
        case AdAnswer::Error: return IronSourceShowAnswer::FailsToPlay;
        case AdAnswer::None: return IronSourceShowAnswer::NeverAnswers;
    }
    // Each case returns, so only a value outside the enumeration gets here; it counts as a
    // completed ad.
    return IronSourceShowAnswer::Completes;
}

nend::VideoScript nendVideo(AdAnswer a) {
    switch (a) {
        case AdAnswer::Complete: return nend::answers::videoCompletes();
        case AdAnswer::Skip: return nend::answers::videoClosedEarly();
        case AdAnswer::Error: return nend::answers::videoFailsToPlay();
        case AdAnswer::None: return nend::answers::never();
    }
    return {};
}

// A Nend interstitial only tells that it was shown; it has no failure.
nend::InterstitialScript nendInterstitial(AdAnswer a) {
    // Error and None both give an empty script. They differ only in shown(), which lets None go on
    // awaiting and drops Error.
    return a == AdAnswer::Complete || a == AdAnswer::Skip ? nend::answers::interstitialShows()
                                                          : nend::InterstitialScript{};
}

// Null when no page is on show. Once an element has given a match, the later calls of the walk
// return at once.
com::zelkora::ad::ZOQIncentiveAttach* shownWebIncentive(const platform::Engine& engine) {
    com::zelkora::ad::ZOQIncentiveAttach* found = nullptr;
    // Only a visible web view can show the page: without one there is nothing to look for.
    if (!platform::WebView::current()) return found;
    engine.forEachElement([&](platform::Element& e) {
        if (found) return;
        for (auto* z : e.getComponents<com::zelkora::ad::ZOQIncentiveAttach>()) {
            auto* wv = z->webview.get();
            if (z->表示中 && wv && wv->view().visible()) found = z;
        }
    });
    return found;
}

}  // namespace

AdDriver::AdDriver(platform::Engine& engine) : engine_(engine) {
    // Starts at the end of both records, so shows made before the driver existed are neither
    // counted nor answered: with 5 calls recorded, the first observe() begins at index 5.
    ironCallsSeen_ = IronSourceSdk::calls().size();
    nendCallsSeen_ = nend::NendSdk::calls().size();
    webShowingSeen_ = webIncentiveShowing();
}

bool AdDriver::webIncentiveShowing() const { return shownWebIncentive(engine_) != nullptr; }

void AdDriver::arm(AdAnswer a) {
    armed_ = a;
    // One answer for the next show, whichever unit takes it: an older one must not linger.
    IronSourceSdk::clearShowScripts();
    // Both units are scripted because either may show next; disarm() removes the script that was
    // not used.
    IronSourceSdk::scriptShow(IronSourceUnit::Interstitial, ironAnswer(a));
    IronSourceSdk::scriptShow(IronSourceUnit::RewardedVideo, ironAnswer(a));
    // Defaults, not queued answers: they can be put back once another ad took the answer.
    nend::NendSdk::setDefaultVideoShow(nendVideo(a));
    nend::NendSdk::setDefaultInterstitialShow(nendInterstitial(a));
}

// Called by shown() as soon as a show has taken the answer. Without it the script of the other
// IronSource unit would answer some later show, and the Nend defaults would go on repeating the
// armed answer.
void AdDriver::disarm() {
    armed_.reset();
    IronSourceSdk::clearShowScripts();
    nend::NendSdk::setDefaultVideoShow(nend::answers::videoCompletes());
    nend::NendSdk::setDefaultInterstitialShow(nend::answers::interstitialShows());
}

std::string AdDriver::answer(AdAnswer a) {
    if (awaiting_) {
        // Taken first, because answerAwaiting() clears awaiting_ and the text would then be empty.
        const std::string what = awaitingWhat();
        answerAwaiting(a);
        return std::string("answered ") + what + ": " + answerName(a);
    }
    arm(a);
    return std::string("the next ad shown answers: ") + answerName(a);
}

void AdDriver::sendToWebIncentive(AdAnswer a) {
    // Looked up afresh, since the page may have closed after it was noted; then nothing is sent.
    auto* z = shownWebIncentive(engine_);
    auto* wv = z ? z->webview.get() : nullptr;
    if (!wv) return;
    switch (a) {
        case AdAnswer::Complete: wv->view().sendMessage("action=borvuad_clicked"); break;
        case AdAnswer::Skip: wv->view().sendMessage("action=borvuad_close"); break;
        case AdAnswer::Error: wv->view().failLoad("net::ERR_CONNECTION_REFUSED"); break;
        case AdAnswer::None: break;
    }
}

void AdDriver::answerAwaiting(AdAnswer a) {
    // None is no answer: the ad stays on the screen and goes on awaiting.
    if (a == AdAnswer::None || !awaiting_) return;
    const Awaiting w = *awaiting_;
    // Cleared before any event is fired, with w as the copy to work from. A handler that runs
    // during fire() may then start another ad, and its wait is not wiped out afterwards.
    awaiting_.reset();
    switch (w.network) {
        case Network::IronSourceInterstitial:
            // An interstitial carries no reward, so Complete and Skip send the same three events.
            if (a == AdAnswer::Error) {
                platform::IronSourceEventData d;
                d.error = {520, "Show failed: the ad could not be played"};
                IronSourceSdk::fire(IronSourceEvent::InterstitialAdShowFailed, d);
            } else {
                IronSourceSdk::fire(IronSourceEvent::InterstitialAdOpened);
                IronSourceSdk::fire(IronSourceEvent::InterstitialAdShowSucceeded);
                IronSourceSdk::fire(IronSourceEvent::InterstitialAdClosed);
            }
            break;
        case Network::IronSourceVideo: {
            // Sent for Complete alone.
            platform::IronSourceEventData reward;
            reward.placement = {"DefaultRewardedVideo", "Virtual Item", 1};
            if (a == AdAnswer::Error) {
                platform::IronSourceEventData d;
                d.error = {520, "Show failed: the ad could not be played"};
                IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdShowFailed, d);
                platform::IronSourceEventData available;
                available.available = true;  // the next video loads by itself
                IronSourceSdk::fire(IronSourceEvent::RewardedVideoAvailabilityChanged, available);
                // A failed video never opened, so none of the events below may follow.
                break;
            }
            // Skip gives opened, started, closed. Complete puts ended and rewarded before closed,
            // so the reward is known by the time the ad closes.
            IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdOpened);
            IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdStarted);
            if (a == AdAnswer::Complete) {
                IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdEnded);
                IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdRewarded, reward);
            }
            IronSourceSdk::fire(IronSourceEvent::RewardedVideoAdClosed);
            break;
        }
        case Network::NendVideo:
            // Found again by its call name; if no listed video has that name, nothing is posted.
            for (auto& v : nend::NendAdRewardedVideo::all())
                if (v->callName() == w.object)
                    for (auto& e : nendVideo(a)) v->post(e);
            break;
        case Network::NendInterstitial:
            // For Error the script is empty: no event goes out and the ad merely stops awaiting.
            if (auto* i = nend::NendAdInterstitial::Instance())
                for (auto& e : nendInterstitial(a)) i->post(e);
            break;
        case Network::WebIncentive: sendToWebIncentive(a); break;
    }
}

void AdDriver::shown(Network n, const std::string& object) {
    if (!armed_) return;  // unarmed: the stand-ins' own answers
    const AdAnswer a = *armed_;
    // The armed answer covers one show only; a second show found in the same observe() is already
    // unarmed.
    disarm();
    if (a != AdAnswer::None) {
        // The network ads were scripted by arm() before they were shown; the page has no script
        // and gets its message here.
        if (n == Network::WebIncentive) sendToWebIncentive(a);
        return;
    }
    // One ad is tracked at a time, so a newer one replaces an older one that still awaited.
    awaiting_ = Awaiting{n, object};
    // A show that could not start (nothing loaded) fails at once instead of waiting on the player.
    std::weak_ptr<std::optional<Awaiting>> state = awaitingState_;
    // Clears the wait only if this very ad still awaits: a failure of one Nend video leaves the
    // wait for another alone. The pointer is weak, so a late event after the driver's end finds
    // nothing and does nothing.
    auto failed = [state](Network which, std::string name) {
        if (auto s = state.lock(); s && *s && (*s)->network == which && (*s)->object == name) s->reset();
    };
    if (n == Network::NendVideo) {
        for (auto& v : nend::NendAdRewardedVideo::all())
            if (v->callName() == object)
                v->AdFailedToPlay.subscribe([failed, object](nend::NendAdRewardedVideo&) { failed(Network::NendVideo, object); });
    } else if ((n == Network::IronSourceInterstitial || n == Network::IronSourceVideo) && !ironSubscribed_) {
        // IronSource events name no object, so one subscription for each unit serves all later
        // shows; the flag keeps repeated shows from adding more.
        ironSubscribed_ = true;
        IronSourceSdk::subscribe(IronSourceEvent::InterstitialAdShowFailed, [failed](const platform::IronSourceEventData&) {
            failed(Network::IronSourceInterstitial, "");
        });
        IronSourceSdk::subscribe(IronSourceEvent::RewardedVideoAdShowFailed, [failed](const platform::IronSourceEventData&) {
            failed(Network::IronSourceVideo, "");
        });
    }
}

void AdDriver::observe() {
    const auto& iron = IronSourceSdk::calls();
    // With 12 calls seen and only 3 now in the record, all 3 count as new.
    if (iron.size() < ironCallsSeen_) ironCallsSeen_ = 0;  // the record was cleared
    for (; ironCallsSeen_ < iron.size(); ++ironCallsSeen_) {
        const std::string& c = iron[ironCallsSeen_];
        if (c == "showInterstitial()") {
            ++shows_[static_cast<int>(AdKind::Interstitial)];
            shown(Network::IronSourceInterstitial, "");
        } else if (c == "showRewardedVideo()") {
            ++shows_[static_cast<int>(AdKind::Video)];
            shown(Network::IronSourceVideo, "");
        }
    }
    const auto& calls = nend::NendSdk::calls();
    if (calls.size() < nendCallsSeen_) nendCallsSeen_ = 0;
    for (; nendCallsSeen_ < calls.size(); ++nendCallsSeen_) {
        const nend::Call& c = calls[nendCallsSeen_];
        if (c.op != "show") continue;
        // The start of the call name tells the kind of ad. The whole name goes along because
        // answerAwaiting() and the failure subscription look for the video by it.
        if (c.object.starts_with("video")) {
            ++shows_[static_cast<int>(AdKind::Video)];
            shown(Network::NendVideo, c.object);
        } else if (c.object.starts_with("interstitial")) {
            ++shows_[static_cast<int>(AdKind::Interstitial)];
            shown(Network::NendInterstitial, c.object);
        }
    }
    // The page leaves no entry in the SDK records, so its show is told by comparing with the last
    // look. Only the change from hidden to shown counts: a page that stays up for 100 frames is
    // one show.
    const bool web = webIncentiveShowing();
    if (web && !webShowingSeen_) {
        ++shows_[static_cast<int>(AdKind::Incentive)];
        if (armed_) shown(Network::WebIncentive, "");
        else awaiting_ = Awaiting{Network::WebIncentive, ""};  // a page waits for its message
    }
    webShowingSeen_ = web;
    // The wait ends with the page, however it closed. Otherwise the next answer would go to a page
    // that is gone instead of being armed.
    if (awaiting_ && awaiting_->network == Network::WebIncentive && !web) awaiting_.reset();
}

bool AdDriver::awaiting() const { return awaiting_.has_value(); }

long AdDriver::shows(AdKind k) const { return shows_[static_cast<int>(k)]; }

bool AdDriver::eventsPending() const {
    return IronSourceSdk::pending() > 0 || nend::NendSdk::pendingEvents() > 0;
}

std::string AdDriver::awaitingWhat() const {
    if (!awaiting_) return "";
    switch (awaiting_->network) {
        case Network::IronSourceInterstitial: return "the IronSource interstitial";
        case Network::IronSourceVideo: return "the IronSource rewarded video";
        case Network::NendInterstitial: return "the Nend interstitial";
        case Network::NendVideo: return "the Nend rewarded video " + awaiting_->object;
        // CommandWatch::told() searches this text for "web" to offer the page messages, so the
        // word has to stay here and out of the other names.
        case Network::WebIncentive: return "the web incentive page";
    }
    return "";
}

}  // namespace rumowana
