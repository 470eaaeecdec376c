/*
 * Plays rewarded videos through the IronSource SDK and turns its events into start, finish and
 * error actions. build subscribes the handlers and initialises the SDK once for the class; show
 * then either starts a video or reports an error. The rest arrives as events: opened runs the
 * start action, rewarded the finish action, and a failed show the error action. The actions are
 * static, so a video shown through a later attachment still reaches them, by way of the attachment
 * that did the set-up and for as long as that one lives.
 */
#include "ads/iron/IronMovieAttach.h"

#include "ads/Secret.h"
#include "ads/iron/IronCommon.h"
#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::IronSourceEvent;
using platform::IronSourceSdk;
using platform::Log;

bool IronMovieAttach::IronSetuped = false;
// Setting an action through one instance replaces it for all of them; each stays empty until first
// set, hence the tests before the calls.
std::function<void()> IronMovieAttach::onstart;
std::function<void()> IronMovieAttach::onerror;
std::function<void(bool)> IronMovieAttach::onfinish;

void IronMovieAttach::setparam(const std::string& k, const std::string& v) {
    if (k == "appKey") plist[k] = v;
}

void IronMovieAttach::build() {
    // The cancelled instance stays usable: show and the action setters do not depend on its own
    // build.
    if (IronSetuped) {
        Log::info(iron::kAlreadySetUp);
        return;
    }
    Log::info("Iron Build Start");
    IronSourceSdk::setClientSideCallbacks(true);
    Log::info("Iron client-side callbacks on");
    IronSourceSdk::validateIntegration();
    Log::info("Iron validateIntegration");
    Log::info(std::string("Iron engine version=") + iron::kEngineVersion);

    using T = IronMovieAttach;
    using D = platform::IronSourceEventData;
    // Subscribed ahead of init, so that an availability change it sets off already finds its
    // handler.
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdOpened, [](T& a, const D&) { a.RewardedVideoAdOpenedEvent(); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdClosed, [](T& a, const D&) { a.RewardedVideoAdClosedEvent(); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAvailabilityChanged,
                    [](T& a, const D& d) { a.RewardedVideoAvailabilityChangedEvent(d.available); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdStarted, [](T& a, const D&) { a.RewardedVideoAdStartedEvent(); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdEnded, [](T& a, const D&) { a.RewardedVideoAdEndedEvent(); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdRewarded,
                    [](T& a, const D& d) { a.RewardedVideoAdRewardedEvent(d.placement); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdShowFailed,
                    [](T& a, const D& d) { a.RewardedVideoAdShowFailedEvent(d.error); });
    iron::subscribe(this, IronSourceEvent::RewardedVideoAdClicked,
                    [](T& a, const D& d) { a.RewardedVideoAdClickedEvent(d.placement); });

    // The SDK loads the first video by itself after this.
    Log::info("Iron init appKey=" + maskSecret(plist["appKey"]) + " adUnits=rewardedvideo");
    IronSourceSdk::init(plist["appKey"], {"rewardedvideo"});
    // Stays down if a call above throws, which lets a later build try again.
    IronSetuped = true;
}

// With no video available, the error action runs inside this call, before show returns. Callers
// should set their actions first and be ready for that.
void IronMovieAttach::show() {
    Log::info("Iron ShowRewardedVideo");
    if (IronSourceSdk::isRewardedVideoAvailable()) {
        IronSourceSdk::showRewardedVideo();
        return;
    }
    Log::info("Iron rewarded video not available");
    if (onerror) onerror();
}

void IronMovieAttach::setOnStart(std::function<void()> action) {
    // The test has to come before the wrapping: the lambda makes a non-empty std::function
    // whatever it holds, so a wrapped empty action would pass the check in the event handler and
    // throw std::bad_function_call when run.
    if (action) onstart = [action] { action(); };
}

void IronMovieAttach::setOnFinish(std::function<void(bool)> action) {
    if (action) onfinish = [action](bool skipped) { action(skipped); };
}

void IronMovieAttach::setOnError(std::function<void()> action) {
    if (action) onerror = [action] { action(); };
}

void IronMovieAttach::setSecondInstance(IMovieAttach* secondInstance) { movieSecond = secondInstance; }

void IronMovieAttach::RewardedVideoAvailabilityChangedEvent(bool available) {
    Log::info(std::string("Iron RewardedVideoAvailabilityChangedEvent available=") + (available ? "true" : "false"));
}

// Opened is the one event that runs the start action; the started event just logs, so the action
// runs once per opening.
void IronMovieAttach::RewardedVideoAdOpenedEvent() {
    Log::info("Iron RewardedVideoAdOpenedEvent");
    if (onstart) onstart();
}

void IronMovieAttach::RewardedVideoAdRewardedEvent(const platform::IronSourcePlacement& placement) {
    Log::info("Iron RewardedVideoAdRewardedEvent amount=" + std::to_string(placement.rewardAmount) +
              " name=" + placement.rewardName);
    // False means not skipped, so the reward is due. The amount and name from the SDK are logged
    // but not passed on; the receiver decides what to grant.
    if (onfinish) onfinish(false);
}

// Closing settles nothing about the reward: the finish action hangs on the rewarded event alone,
// whichever of the two arrives first.
void IronMovieAttach::RewardedVideoAdClosedEvent() { Log::info("Iron RewardedVideoAdClosedEvent"); }

void IronMovieAttach::RewardedVideoAdStartedEvent() { Log::info("Iron RewardedVideoAdStartedEvent"); }

void IronMovieAttach::RewardedVideoAdEndedEvent() { Log::info("Iron RewardedVideoAdEndedEvent"); }

// The second way to the error action: show covers a video that was not available, this one a video
// the SDK was asked to play and could not.
void IronMovieAttach::RewardedVideoAdShowFailedEvent(const platform::IronSourceError& error) {
    Log::info("Iron RewardedVideoAdShowFailedEvent " + iron::errorText(error));
    if (onerror) onerror();
}

void IronMovieAttach::RewardedVideoAdClickedEvent(const platform::IronSourcePlacement& placement) {
    Log::info("Iron RewardedVideoAdClickedEvent reward=" + placement.rewardName);
}

// Forwarded without a look at IronSetuped, so an instance whose build was cancelled passes the
// pause on too.
void IronMovieAttach::onApplicationPause(bool paused) {
    Log::info(std::string("Iron onApplicationPause paused=") + (paused ? "true" : "false"));
    IronSourceSdk::onApplicationPause(paused);
}

}  // namespace com::zelkora::ad
