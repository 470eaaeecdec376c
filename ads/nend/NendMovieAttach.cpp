/*
 * Plays a rewarded video and reports its course through class-wide actions. build creates the ad,
 * subscribes the handlers and starts the first load; show plays the ad only once it is loaded, and
 * closing it loads the next one. When nothing is ready, show runs the error action and asks for
 * another load. Most handlers are free functions that need no attachment, while the closed event
 * goes through a handle because it reloads this attachment's ad.
 */
#include "ads/nend/NendMovieAttach.h"

#include "ads/Secret.h"
#include "ads/nend/NendSpotId.h"
#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::Log;
using platform::nend::NendAdRewardedVideo;
using platform::nend::RewardedItem;

std::function<void()> NendMovieAttach::onstart;
std::function<void()> NendMovieAttach::onerror;
std::function<void(bool)> NendMovieAttach::onfinish;

namespace {

// Copies first: an action may set a new one while it runs.
void runError() {
    if (auto a = NendMovieAttach::onerror) a();
}

// Shared by every Nend video: they report through the class-wide actions.
void onAdLoaded(NendAdRewardedVideo&) { Log::info("Nend動画:AdLoaded"); }
void onAdFailedToLoad(NendAdRewardedVideo& ad, int code) {
    Log::info("Nend動画でエラーが発生しました。 errorcode=" + std::to_string(code) + "reason=AdFailedToLoad" +
              NendMovieAttach::textOf(ad));
    // A failed load is not repeated here. The next show finds no loaded ad, runs the error action
    // again and then starts a new load.
    runError();
}
void onAdFailedToPlay(NendAdRewardedVideo& ad) {
    Log::info("Nend動画でエラーが発生しました。 reason=AdFailedToPlay" + NendMovieAttach::textOf(ad));
    runError();
}
void onAdShown(NendAdRewardedVideo&) { Log::info("Nend動画:AdShown"); }
void onAdStarted(NendAdRewardedVideo&) {
    Log::info("Nend動画:AdStarted");
    // Copied as in runError: a setter called from inside the action would otherwise destroy the
    // function object that is still running.
    if (auto a = NendMovieAttach::onstart) a();
}
void onAdStopped(NendAdRewardedVideo&) { Log::info("Nend動画:AdStopped"); }
void onAdCompleted(NendAdRewardedVideo&) {
    Log::info("Nend動画:AdCompleted");
    // False means not skipped. Completion is the one event here that runs onfinish; stopping or
    // closing the video does not.
    if (auto a = NendMovieAttach::onfinish) a(false);
}
void onAdClicked(NendAdRewardedVideo&) { Log::info("Nend動画:AdClicked"); }
void onInformationClicked(NendAdRewardedVideo&) { Log::info("Nend動画:InformationClicked"); }
// The item is only logged; the app learns of its reward from onfinish.
void onRewarded(NendAdRewardedVideo&, const RewardedItem& item) {
    Log::info("CurrencyName = " + item.currencyName);
    Log::info("CurrencyAmount = " + std::to_string(item.currencyAmount));
}

}  // namespace

void NendMovieAttach::setparam(const std::string& k, const std::string& v) {
    if (auto it = plist.find(k); it != plist.end()) it->second = v;
}

void NendMovieAttach::build() {
    Log::info("Nend Build Start");
    // Read before anything is replaced: when the spot id throws, an ad from an earlier build stays
    // as it was.
    const int spot = readNendSpotId(plist["spotid"]);
    m_RewardedVideoAd = NendAdRewardedVideo::create(spot, plist["apikey"]);
    auto& ad = *m_RewardedVideoAd;
    ad.AdLoaded.subscribe(onAdLoaded);
    ad.AdFailedToLoad.subscribe(onAdFailedToLoad);
    ad.AdFailedToPlay.subscribe(onAdFailedToPlay);
    ad.AdShown.subscribe(onAdShown);
    ad.AdStarted.subscribe(onAdStarted);
    ad.AdStopped.subscribe(onAdStopped);
    ad.AdCompleted.subscribe(onAdCompleted);
    ad.AdClicked.subscribe(onAdClicked);
    ad.InformationClicked.subscribe(onInformationClicked);
    ad.AdRewarded.subscribe(onRewarded);
    // Only the closed event is this attachment's own: it reloads this ad and no other.
    ad.AdClosed.subscribe([self = platform::handleOf(this)](NendAdRewardedVideo&) {
        if (auto* a = self.get()) a->onAdClosed();
    });
    // Loading starts after all subscriptions, so an early result still finds its handler.
    ad.load();
}

void NendMovieAttach::onAdClosed() {
    Log::info("Nend動画:AdClosed");
    // The same ad object is loaded again and keeps its subscriptions, so one build serves repeated
    // shows.
    if (m_RewardedVideoAd) m_RewardedVideoAd->load();
}

void NendMovieAttach::show() {
    if (m_RewardedVideoAd && m_RewardedVideoAd->isLoaded()) {
        m_RewardedVideoAd->show();
        return;
    }
    Log::info("NEND動画の再生ができません");
    // Reached both with an ad that is not loaded and with no ad at all, which is why the pointer
    // is tested again below. The error action runs in either case, before the reload.
    runError();
    if (m_RewardedVideoAd) m_RewardedVideoAd->load();
    else Log::warning("NendMovieAttach: show before build on " + objectName());
}

void NendMovieAttach::setOnStart(std::function<void()> action) {
    // Tested before wrapping: the lambda below makes a non-empty function even around an empty
    // action, and calling that would throw std::bad_function_call. The other two setters need the
    // test for the same reason.
    if (!action) return;
    onstart = [action = std::move(action)] {
        Log::info("Nend setOnStart action");
        action();
    };
}

void NendMovieAttach::setOnFinish(std::function<void(bool)> action) {
    if (!action) return;
    onfinish = [action = std::move(action)](bool skipped) {
        Log::info("Nend onfinish action");
        action(skipped);
    };
}

void NendMovieAttach::setOnError(std::function<void()> action) {
    if (!action) return;
    onerror = [action = std::move(action)] {
        Log::info("Nend setOnError action");
        action();
    };
}

// The setters ignore empty actions, so they cannot be used to remove one; this does.
void NendMovieAttach::clearActions() {
    onstart = nullptr;
    onerror = nullptr;
    onfinish = nullptr;
}

std::string NendMovieAttach::textOf(const NendAdRewardedVideo& ad) {
    return "NendAdRewardedVideo(spotId=" + std::to_string(ad.spotId()) + ", apiKey=" + maskSecret(ad.apiKey()) + ")";
}

}  // namespace com::zelkora::ad
