#pragma once
#include <map>
#include <string>

#include "ads/Attach.h"
#include "platform/Element.h"
#include "platform/sdk/IronSourceSdk.h"

namespace com::zelkora::ad {

// An IronSource interstitial. The SDK is set up once for this class, at the first build.
class IronInterstatialAttach : public platform::Component, public IInterstitialAttach {
public:
    std::map<std::string, std::string> plist{{"appKey", ""}};
    static bool IronSetuped;

    void setparam(const std::string& k, const std::string& v) override;
    void build() override;
    void show() override;

    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const platform::IronSourceError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const platform::IronSourceError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
};

}  // namespace com::zelkora::ad
