#pragma once
#include <map>
#include <string>

#include "ads/Attach.h"
#include "ads/nend/ZelkoraNendAdBanner.h"
#include "platform/Element.h"
#include "platform/Handle.h"

namespace com::zelkora::ad {

// A Nend banner, created hidden by build and shown or hidden by the shell.
class NendBannerAttach : public platform::Component, public IBannerAttach {
public:
    bool 表示中 = false;
    std::string アンカー;
    std::string 広告タイプ;
    int 広告高さ = 0;
    platform::Handle<ZelkoraNendAdBanner> nend;
    std::map<std::string, std::string> plist{{"apikey", ""}, {"spotid", ""}};
    int マージンtop = 0;
    int マージンbottom = 0;

    void setparam(const std::string& k, const std::string& v) override;
    void settype(const std::string& s) override;
    void setposition(const std::string& a) override;
    // Throws std::invalid_argument when the spot id is not a decimal integer.
    void build() override;
    void show() override;
    void hide() override;
    int getheight() override { return 広告高さ; }

    // Placement with an explicit margin; the game places its banners by anchor alone.
    void setposition_広告位置を指定できる様に頑張ったが諦めた関数(const std::string& a, int m);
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
