/*
 * Runs a full-screen incentive page in a web view and turns two of its messages into the finish
 * action. build creates the view and loads the page; show starts the doShow sequence, which blanks
 * the view, waits half a second, loads the page again and makes it visible. The web view is
 * reached through a handle that is checked at each use.
 */
#include "ads/web/ZOQIncentiveAttach.h"

#include "platform/Log.h"

namespace com::zelkora::ad {

using platform::Log;

std::function<void(bool)> ZOQIncentiveAttach::onfinish;

void ZOQIncentiveAttach::setparam(const std::string& k, const std::string& v) {
    if (auto it = plist.find(k); it != plist.end()) it->second = v;
}

void ZOQIncentiveAttach::build() {
    auto& wv = element().addComponent<WebviewWithEasyMargin>();
    webview = platform::handleOf(&wv);
    // Set before init, which would otherwise put its logging default in this place.
    wv.CallFromJS = [this](const std::string& m) { onPageMessage(m); };
    wv.init();
    wv.setMarginWith画面密度(0, 0, 0, 0, 1);
    // Kept from here on: doShow loads this copy, so a url set later takes effect only with another
    // build.
    url = plist["url"];
    Log::info("ADINCENTIVE URL=" + url);
    wv.LoadUrl(url);
}

void ZOQIncentiveAttach::setOnStart(std::function<void()>) {}
void ZOQIncentiveAttach::setOnError(std::function<void()>) {}
void ZOQIncentiveAttach::setOnFinish(std::function<void(bool)> action) { onfinish = std::move(action); }

void ZOQIncentiveAttach::show() {
    if (!webview) {
        Log::warning("ZOQIncentiveAttach: show before build on " + objectName());
        return;
    }
    startSequence(doShow());
}

platform::Sequence ZOQIncentiveAttach::doShow() {
    if (auto* wv = webview.get()) wv->LoadUrl("about:blank");
    co_await platform::waitSeconds(0.5);
    // Fetched anew, because the view may have gone during the wait and a pointer from before it
    // could dangle.
    auto* wv = webview.get();
    if (!wv) co_return;
    wv->LoadUrl(url);
    wv->show();
    表示中 = true;
}

void ZOQIncentiveAttach::hide() {
    if (auto* wv = webview.get()) wv->hide();
    表示中 = false;
}

void ZOQIncentiveAttach::onPageMessage(const std::string& m) {
    bool skipped;
    if (m == "action=borvuad_close") skipped = true;
    else if (m == "action=borvuad_clicked") skipped = false;
    else return;
    // The action runs while the page is still visible. The page is hidden afterwards, even when no
    // action is set.
    if (auto a = onfinish) a(skipped);  // a copy: the action may set the next one
    if (auto* wv = webview.get()) wv->hide();
}

std::string ZOQIncentiveAttach::ToString() const {
    std::string out;
    // Each entry ends in a slash, the last one too: a url of "abc" gives "url=abc/".
    for (const auto& [k, v] : plist) out += k + "=" + v + "/";
    return out;
}

void ZOQIncentiveAttach::dump() const { Log::info(ToString()); }

}  // namespace com::zelkora::ad
