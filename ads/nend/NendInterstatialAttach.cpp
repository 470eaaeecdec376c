/*
 * Creates the SDK's interstitial on a root element, loads it a frame later in the pset sequence
 * and shows it on request. No pointer to the ad is kept: pset and show each ask
 * NendAdInterstitial::Instance() and log a warning when it returns null. The SDK's events come
 * back through a handle to this component and are only logged.
 */
#include "ads/nend/NendInterstatialAttach.h"

#include "ads/nend/NendSpotId.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/sdk/NendSdk.h"

namespace com::zelkora::ad {

using platform::Log;
using platform::nend::NendAdInterstitial;

void NendInterstatialAttach::setparam(const std::string& k, const std::string& v) {
    if (auto it = plist.find(k); it != plist.end()) it->second = v;
}

void NendInterstatialAttach::build() {
    // A root of its own: the SDK keeps that element across scene moves, which a child could not be.
    platform::Scene* scene = element().scene();
    // An element without a scene still needs somewhere to put the root, so the engine's survivor
    // scene takes it.
    if (!scene) scene = &platform::Engine::current().survivorScene();
    scene->createRoot("NendAdInterstitial").addComponent<NendAdInterstitial>();
    startSequence(pset());
}

platform::Sequence NendInterstatialAttach::pset() {
    // plist is read after this wait, so the load uses the values as they stand a frame after
    // build.
    co_await platform::nextFrame();
    if (auto* sdk = NendAdInterstitial::Instance()) {
        sdk->load(plist["apikey"], plist["spotid"]);
        // The interstitial outlives scene moves; a handler must not outlive this attachment.
        auto self = platform::handleOf(this);
        sdk->AdLoaded.subscribe([self] {
            if (auto* a = self.get()) a->OnFinishLoadInterstitialAd();
        });
        sdk->AdShown.subscribe([self] {
            if (auto* a = self.get()) a->OnShowInterstitialAd();
        });
        sdk->AdClicked.subscribe([self] {
            if (auto* a = self.get()) a->OnClickInterstitialAd();
        });
    } else {
        Log::warning("NendInterstatialAttach: the SDK's interstitial is gone before its load");
    }
    co_await platform::nextFrame();
}

void NendInterstatialAttach::show() {
    // Read before the instance is looked up, so a bad spot id throws even when there is no
    // interstitial. The load takes the same id as text, the show as a number.
    const int spot = readNendSpotId(plist["spotid"]);
    if (auto* sdk = NendAdInterstitial::Instance()) sdk->show(spot);
    else Log::warning("NendInterstatialAttach: no SDK interstitial to show");
}

void NendInterstatialAttach::OnFinishLoadInterstitialAd() { Log::info("広告のロード完了イベントを受け取りました。"); }
void NendInterstatialAttach::OnClickInterstitialAd() { Log::info("広告のクリックイベントを受け取りました。"); }
void NendInterstatialAttach::OnShowInterstitialAd() { Log::info("広告の表示イベントを受け取りました。"); }

}  // namespace com::zelkora::ad
