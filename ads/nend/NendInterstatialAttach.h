#pragma once
#include <map>
#include <string>

#include "ads/Attach.h"
#include "platform/Element.h"
#include "platform/Sequence.h"

namespace com::zelkora::ad {

// The Nend interstitial, shown when the app comes back to the foreground.
class NendInterstatialAttach : public platform::Component, public IInterstitialAttach {
public:
    std::map<std::string, std::string> plist{{"apikey", ""}, {"spotid", ""}};

    void setparam(const std::string& k, const std::string& v) override;
    // Puts the SDK's interstitial on an element of its own; the load follows one frame later.
    void build() override;
    // Throws std::invalid_argument when the spot id is not a decimal integer.
    void show() override;

    platform::Sequence pset();

    void OnFinishLoadInterstitialAd();
    void OnClickInterstitialAd();
    void OnShowInterstitialAd();
};

}  // namespace com::zelkora::ad
