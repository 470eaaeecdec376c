#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ads/Attach.h"
#include "platform/Element.h"
#include "platform/sdk/NendSdk.h"

namespace com::zelkora::ad {

// The Nend rewarded video. The reward follows the completed event; the actions are class-wide,
// one of each kind for every Nend video, and the last setter wins.
class NendMovieAttach : public platform::Component, public IMovieAttach {
public:
    std::map<std::string, std::string> plist{{"apikey", ""}, {"spotid", ""}};
    IMovieAttach* movieSecond = nullptr;
    std::shared_ptr<platform::nend::NendAdRewardedVideo> m_RewardedVideoAd;

    static std::function<void()> onstart;
    static std::function<void()> onerror;
    static std::function<void(bool skipped)> onfinish;

    void setparam(const std::string& k, const std::string& v) override;
    // Throws std::invalid_argument when the spot id is not a decimal integer.
    void build() override;
    void show() override;
    // An empty action keeps the earlier one.
    void setOnStart(std::function<void()> action) override;
    void setOnFinish(std::function<void(bool skipped)> action) override;
    void setOnError(std::function<void()> action) override;
    void setSecondInstance(IMovieAttach* secondInstance) override { movieSecond = secondInstance; }

    // No actions at all, as at the start of the app (tests, the player's restart).
    static void clearActions();
    // The ad object as the log shows it; the key appears masked.
    static std::string textOf(const platform::nend::NendAdRewardedVideo& ad);

private:
    void onAdClosed();
};

}  // namespace com::zelkora::ad
