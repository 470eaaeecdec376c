#pragma once
#include <functional>
#include <map>
#include <string>

#include "ads/web/WebviewWithEasyMargin.h"
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"

namespace com::zelkora::ad {

// The web incentive ad: a full-screen house page that tells the app whether the user closed it
// or followed the offer. It has no error path and no start notice.
class ZOQIncentiveAttach : public platform::Component {
public:
    platform::Handle<WebviewWithEasyMargin> webview;
    std::string url;
    bool 表示中 = false;
    static std::function<void(bool skipped)> onfinish;  // class-wide
    bool dumpbutton_placeholder = false;
    std::map<std::string, std::string> plist{{"url", ""}};

    void setparam(const std::string& k, const std::string& v);
    // Whole-screen web view, page loaded once.
    void build();
    void setOnStart(std::function<void()> action);
    // An empty action clears the finish action.
    void setOnFinish(std::function<void(bool skipped)> action);
    void setOnError(std::function<void()> action);
    // Reloads the page from a blank one, then shows it.
    void show();
    void hide();
    platform::Sequence doShow();
    std::string ToString() const;
    void dump() const;

    // "action=borvuad_close": finish, skipped; "action=borvuad_clicked": finish, reward due.
    // Exactly these texts; anything else is ignored.
    void onPageMessage(const std::string& m);
};

}  // namespace com::zelkora::ad
