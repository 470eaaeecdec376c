#pragma once
#include <functional>
#include <map>
#include <string>

#include "ads/Attach.h"
#include "platform/Element.h"
#include "platform/sdk/IronSourceSdk.h"

namespace com::zelkora::ad {

// An IronSource rewarded video. The reward follows the SDK's rewarded event and the start action
// its opened event; the actions are class-wide, shared by every instance.
class IronMovieAttach : public platform::Component, public IMovieAttach {
public:
    std::map<std::string, std::string> plist{{"appKey", ""}};
    IMovieAttach* movieSecond = nullptr;  // held for the frame; never shown from here
    static bool IronSetuped;  // separate from the interstitial's
    static std::function<void()> onstart;
    static std::function<void()> onerror;
    static std::function<void(bool skipped)> onfinish;

    void setparam(const std::string& k, const std::string& v) override;
    void build() override;
    void show() override;
    // An empty action keeps the one set before.
    void setOnStart(std::function<void()> action) override;
    void setOnFinish(std::function<void(bool skipped)> action) override;
    void setOnError(std::function<void()> action) override;
    void setSecondInstance(IMovieAttach* secondInstance) override;

    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdRewardedEvent(const platform::IronSourcePlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdShowFailedEvent(const platform::IronSourceError& error);
    void RewardedVideoAdClickedEvent(const platform::IronSourcePlacement& placement);

    void onApplicationPause(bool paused) override;
};

}  // namespace com::zelkora::ad
