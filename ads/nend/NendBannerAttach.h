#pragma once
#include <map>
#include <string>

#include "ads/Attach.h"
#include "ads/BannerPlacement.h"
#include "ads/nend/ZelkoraNendAdBanner.h"
#include "platform/Element.h"
#include "platform/Handle.h"

namespace com::zelkora::ad {

// A Nend banner, created hidden by build and shown or hidden by the shell.
class NendBannerAttach : public platform::Component, public IBannerAttach, public BannerPlacement {
public:
    platform::Handle<ZelkoraNendAdBanner> nend;
    std::map<std::string, std::string> plist{{"apikey", ""}, {"spotid", ""}};

    void setparam(const std::string& k, const std::string& v) override;
    void settype(const std::string& s) override;
    void setposition(const std::string& a) override;
    // Throws std::invalid_argument when the spot id is not a decimal integer.
    void build() override;
    void show() override;
    void hide() override;
    int getheight() override { return 広告高さ; }

    void build_広告位置を指定できる様に頑張ったが諦めた関数();

    void OnFinishLoadBannerAd();
    void OnClickBannerAd();
    void OnReceiveBannerAd();
    void OnFailToReceiveBannerAd(const std::string& message);
    void OnDismissScreen();

private:
    void buildWithMargin(float top, float bottom);
};

}  // namespace com::zelkora::ad
