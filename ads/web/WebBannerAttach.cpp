/*
 * Places a web view where the banner belongs and loads the house banner page into it. Both build
 * methods go through place, which works out four margins in native pixels from the screen size,
 * type and anchor, then fills the page address from the environment and plist. Type, position and
 * param must therefore be set before building. show and hide only switch the visibility of the
 * view behind the handle, and warn when there is none.
 */
#include "ads/web/WebBannerAttach.h"

#include <cmath>

#include "framework/env/GameEnv.h"
#include "framework/net/Util.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Url.h"

namespace com::zelkora::ad {

using platform::Log;

namespace {
std::string num(float v) { return platform::Screen::formatFloat(v); }
}  // namespace

void WebBannerAttach::setparam(const std::string& k, const std::string& v) {
    if (auto it = plist.find(k); it != plist.end()) it->second = v;
}

void WebBannerAttach::settype(const std::string& s) {
    if (s == "banner320x50" || s == "banner300x250") 広告タイプ = s;
    else Log::info("WEB 不正なサイズ指定");
}

void WebBannerAttach::setposition(const std::string& a) { アンカー = a; }

void WebBannerAttach::build() { place(false); }

void WebBannerAttach::build_広告位置を指定できる様に頑張ったが諦めた関数() { place(true); }

void WebBannerAttach::place(bool withMargin) {
    auto& wv = element().addComponent<WebviewWithEasyMargin>();
    webview = platform::handleOf(&wv);
    wv.init();
    const float W = static_cast<float>(GameEnv::実際の画面width);
    const float H = static_cast<float>(GameEnv::実際の画面height);
    float dw = 0, dh = 0;  // the banner on the 640-wide design canvas
    if (広告タイプ == "banner320x50") {
        // Both sizes are twice those in the type's name, since the design canvas is 640 wide:
        // 320x50 becomes 640x100 and 300x250 becomes 600x500.
        dw = 640;
        dh = 100;
    } else if (広告タイプ == "banner300x250") {
        dw = 600;
        dh = 500;
    } else {
        // Without a known type the view gets neither margins nor a page, though it already exists
        // and the handle points to it.
        return;
    }
    // Without margins the shorter side sets the scale, so a 1920x1080 landscape screen gives 1080
    // / 640 = 1.6875 and not 3. With margins the width sets it in either orientation.
    const float ratio = withMargin ? W / 640.0f : (W > H ? H : W) / 640.0f;
    const float bw = ratio * dw;
    const float bh = ratio * dh;
    float top = 0, bottom = 0, mt = 0, mb = 0;
    if (!withMargin) {
        if (アンカー == "top") {
            // The margin on the far side fixes the height. On a 1080x1920 screen a 320x50 banner
            // has bh = 168.75, cut to 168, so bottom is 1752 and top stays 0.
            bottom = H - std::trunc(bh);
        } else if (アンカー == "bottom") {
            top = H - std::trunc(bh);
        } else {
            top = bottom = (H - bh) / 2;
        }
    } else {
        mt = ratio * static_cast<float>(マージンtop);
        mb = ratio * static_cast<float>(マージンbottom);
        if (アンカー == "top") {
            top = mt;
            bottom = H - std::trunc(bh) - mt;
        } else if (アンカー == "bottom") {
            bottom = mb;
            top = H - std::trunc(bh) - mb;
        } else {
            // The two margins shift the banner without resizing it, because top and bottom still
            // add up to H - bh. With g = 875.625, mt = 84.375 and mb = 0, top is 960 and bottom
            // 791.25.
            const float g = (H - bh) / 2;
            top = g + mt - mb;
            bottom = g + mb - mt;
        }
    }
    // Equal side margins centre the banner: 300x250 on a 1080-wide screen has bw = 1012.5, leaving
    // 33.75 on each side, passed on as 33.
    const float left = (W - bw) / 2;
    const float right = left;
    std::string text = "WEBVIEW:\n";
    text += "画面幅=" + num(W) + "\n";
    text += "画面高さ=" + num(H) + "\n";
    text += "バナー幅at640x1136=" + num(dw) + "\n";
    text += "バナー高さat640x1136=" + num(dh) + "\n";
    text += "比率=" + num(ratio) + "\n";
    text += "バナー幅atネイティブ=" + num(bw) + "\n";
    text += "バナー高さatネイティブ=" + num(bh) + "\n";
    if (withMargin) {
        text += "マージンtopatネイティブ=" + num(mt) + "\n";
        text += "マージンbottomネイティブ=" + num(mb) + "\n";
    }
    text += "上=" + num(top) + "\n";
    text += "下=" + num(bottom) + "\n";
    text += "右=" + num(right) + "\n";
    text += "左=" + num(left) + "\n";
    Log::info(text);
    // The margins are already native pixels, so the density factor is 1; a real density would
    // scale them a second time.
    wv.setMarginWith画面密度(platform::truncateToInt(left), platform::truncateToInt(top), platform::truncateToInt(right), platform::truncateToInt(bottom), 1);
    // The frame's param is free text: encoded, it cannot break the query or fill another placeholder.
    const Util::Params params{{"OS", GameEnv::OS},
                              {"バージョン", GameEnv::バージョン},
                              {"aid", GameEnv::aid},
                              {"param", platform::percentEncode(plist["param"])}};
    url = Util::replaceUrl(platform::Settings::get("server") +
                                   "tollen/webview/banner.php?os=#OS#&version=#バージョン#&aid=#aid#&param=#param#",
                               params);
    Log::info("ADWEBVIEW URL=" + url);
    wv.LoadUrl(url);
}

void WebBannerAttach::show() {
    auto* wv = webview.get();
    if (!wv) {
        Log::warning("WebBannerAttach: show before build on " + objectName());
        return;
    }
    wv->show();
    表示中 = true;
}

void WebBannerAttach::hide() {
    auto* wv = webview.get();
    if (!wv) {
        Log::warning("WebBannerAttach: hide before build on " + objectName());
        return;
    }
    wv->hide();
    表示中 = false;
}

}  // namespace com::zelkora::ad
