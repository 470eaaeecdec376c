#pragma once
#include <map>
#include <string>

#include "ads/Attach.h"
#include "ads/BannerPlacement.h"
#include "ads/web/WebviewWithEasyMargin.h"
#include "platform/Element.h"
#include "platform/Handle.h"

namespace com::zelkora::ad {

// The house banner page in a web view, for every banner frame served by neither Nend nor i-mobile.
class WebBannerAttach : public platform::Component, public IBannerAttach, public BannerPlacement {
public:
    platform::Handle<WebviewWithEasyMargin> webview;
    std::string url;
    static constexpr const char* 広告バナーPHP =
        "webview/banner.php?os=#OS#&version=#バージョン#&aid=#aid#&param=#param#";
    std::map<std::string, std::string> plist{{"param", ""}};

    void setparam(const std::string& k, const std::string& v) override;
    void settype(const std::string& s) override;
    void setposition(const std::string& a) override;
    // Margins from the screen size, then the page address; the page is loaded here, shown by show.
    void build() override;
    void show() override;
    void hide() override;
    int getheight() override { return 広告高さ; }

    void build_広告位置を指定できる様に頑張ったが諦めた関数();

private:
    void place(bool withMargin);
};

}  // namespace com::zelkora::ad
