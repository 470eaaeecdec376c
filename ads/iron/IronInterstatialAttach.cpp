/*
 * Runs interstitial ads through the IronSource SDK. The parameters must be set before build, which
 * subscribes to the SDK's events, initialises it and asks for the first ad; show puts an ad up if
 * the SDK has one ready, and closing it requests the next. A class-wide flag limits the set-up to
 * one attachment, which is the one that receives the events. A later attachment can still show an
 * ad, because show asks the SDK itself and uses no state of its own.
 */
#include "ads/iron/IronInterstatialAttach.h"

#include "ads/Secret.h"
#include "ads/iron/IronCommon.h"
#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::IronSourceEvent;
using platform::IronSourceSdk;
using platform::Log;

bool IronInterstatialAttach::IronSetuped = false;

// Parameters other than appKey are dropped without a word, so a frame may carry extra ones.
void IronInterstatialAttach::setparam(const std::string& k, const std::string& v) {
    if (k == "appKey") plist[k] = v;
}

void IronInterstatialAttach::build() {
    // Going on would subscribe a second set of handlers and initialise the SDK again. A later
    // attachment's own appKey therefore goes unused.
    if (IronSetuped) {
        Log::info(iron::kAlreadySetUp);
        return;
    }
    Log::info("Iron Build Start");
    IronSourceSdk::setClientSideCallbacks(true);
    Log::info("Iron client-side callbacks on");
    Log::info("Iron advertiserId=" + maskSecret(IronSourceSdk::getAdvertiserId()));
    IronSourceSdk::validateIntegration();
    Log::info("Iron validateIntegration");
    Log::info(std::string("Iron engine version=") + iron::kEngineVersion);

    using T = IronInterstatialAttach;
    using D = platform::IronSourceEventData;
    // The handlers go in before init and the first load, so that no event those calls raise is
    // missed. They capture nothing; subscribe passes the attachment in while it still exists.
    iron::subscribe(this, IronSourceEvent::InterstitialAdReady, [](T& a, const D&) { a.InterstitialAdReadyEvent(); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdLoadFailed,
                    [](T& a, const D& d) { a.InterstitialAdLoadFailedEvent(d.error); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdShowSucceeded,
                    [](T& a, const D&) { a.InterstitialAdShowSucceededEvent(); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdShowFailed,
                    [](T& a, const D& d) { a.InterstitialAdShowFailedEvent(d.error); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdClicked, [](T& a, const D&) { a.InterstitialAdClickedEvent(); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdOpened, [](T& a, const D&) { a.InterstitialAdOpenedEvent(); });
    iron::subscribe(this, IronSourceEvent::InterstitialAdClosed, [](T& a, const D&) { a.InterstitialAdClosedEvent(); });

    Log::info("Iron init appKey=" + maskSecret(plist["appKey"]) + " adUnits=interstitial");
    IronSourceSdk::init(plist["appKey"], {"interstitial"});
    Log::info("Iron loadInterstitial");
    IronSourceSdk::loadInterstitial();
    // Raised last, so a build that throws on the way leaves it down and the next build runs the
    // set-up again.
    IronSetuped = true;
}

// The interface has no error action for interstitials, so a caller is not told when nothing was
// shown; the log is the one trace.
void IronInterstatialAttach::show() {
    if (IronSourceSdk::isInterstitialReady()) {
        Log::info("Iron showInterstitial");
        IronSourceSdk::showInterstitial();
    } else {
        Log::info("Iron interstitial not ready: nothing shown");
    }
}

void IronInterstatialAttach::InterstitialAdReadyEvent() { Log::info("Iron InterstitialAdReadyEvent"); }

// Loads are requested by build and by a close, not from here.
void IronInterstatialAttach::InterstitialAdLoadFailedEvent(const platform::IronSourceError& error) {
    Log::info("Iron InterstitialAdLoadFailedEvent " + iron::errorText(error));
}

void IronInterstatialAttach::InterstitialAdShowSucceededEvent() { Log::info("Iron InterstitialAdShowSucceededEvent"); }

void IronInterstatialAttach::InterstitialAdShowFailedEvent(const platform::IronSourceError& error) {
    Log::info("Iron InterstitialAdShowFailedEvent " + iron::errorText(error));
}

void IronInterstatialAttach::InterstitialAdClickedEvent() { Log::info("Iron InterstitialAdClickedEvent"); }

void IronInterstatialAttach::InterstitialAdOpenedEvent() { Log::info("Iron InterstitialAdOpenedEvent"); }

void IronInterstatialAttach::InterstitialAdClosedEvent() {
    // The next one is asked for first, so it is on its way before anything else reacts.
    IronSourceSdk::loadInterstitial();
    Log::info("Iron InterstitialAdClosedEvent");
}

}  // namespace com::zelkora::ad
