/*
 * Wraps a platform web view that is placed by margins and reports to replaceable callbacks. The
 * constructor ties the view's events to the callback members, and init fills the empty ones with
 * logging defaults. Every way of setting margins ends in view_.setMargins with whole pixels;
 * setMarginByRect first derives them from a laid-out rectangle. Sums that could leave the int
 * range are done in 64 bits and clamped, as signed overflow would be undefined.
 */
#include "ads/web/WebviewWithEasyMargin.h"

#include <climits>
#include <cmath>

#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Screen.h"

namespace com::zelkora {

using platform::Log;
using platform::Screen;

namespace {

// a - b held within int: INT_MIN minus 1 stays INT_MIN, where plain int arithmetic would overflow.
int minus(int a, int b) {
    const long long d = static_cast<long long>(a) - b;
    return static_cast<int>(d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : d);
}

std::string vecText(const platform::Vec3& v) {
    return "(" + Screen::formatFloat(v.x) + ", " + Screen::formatFloat(v.y) + ", " + Screen::formatFloat(v.z) + ")";
}

void run(const WebviewWithEasyMargin::Callback& cb, const std::string& text) {
    // An empty callback drops the text, which is the case for events that arrive before init when
    // no callback was set.
    if (auto copy = cb) copy(text);  // a callback may replace itself while it runs
}

}  // namespace

WebviewWithEasyMargin::WebviewWithEasyMargin() {
    // Read at delivery time, so callbacks set after init still take the page's messages.
    view_.onMessage = [this](const std::string& m) { run(CallFromJS, m); };
    view_.onError = [this](const std::string& m) { run(CallOnError, m); };
    view_.onLoaded = [this](const std::string& m) { run(CallOnLoaded, m); };
}

void WebviewWithEasyMargin::init() {
    // Only empty callbacks are filled, so ones set before init stay, and a second init changes
    // none of them.
    if (!CallFromJS) CallFromJS = [](const std::string& m) { Log::info("CallFromJS[" + m + "]"); };
    if (!CallOnError) CallOnError = [](const std::string& m) { Log::info("CallOnError[" + m + "]"); };
    if (!CallOnLoaded) CallOnLoaded = [](const std::string& m) { Log::info("CallOnLoaded[" + m + "]"); };
    Log::info("WebviewWithEasyMargin:画面サイズ width=" + std::to_string(Screen::width()) +
              "/heigh=" + std::to_string(Screen::height()));
}

void WebviewWithEasyMargin::setMargin(int l, int t, int r, int b) {
    Log::info("WebviewWithEasyMargin: webview l=" + std::to_string(l) + "/t=" + std::to_string(t) +
              "/r=" + std::to_string(r) + "/b=" + std::to_string(b));
    view_.setMargins({l, t, r, b});
}

void WebviewWithEasyMargin::setMarginWith画面密度(int l, int t, int r, int b, int 画面密度) {
    Log::info("WebviewWithEasyMargin: webview l=" + std::to_string(l) + "/t=" + std::to_string(t) +
              "/r=" + std::to_string(r) + "/b=" + std::to_string(b) + "/画面密度=" + std::to_string(画面密度));
    const long long d = 画面密度;
    // Scales in 64 bits, then clamps. A margin of 360 at density 3 gives 1080; 2000000000 at
    // density 2 would be 4000000000 and becomes INT_MAX.
    auto scaled = [d](int v) {
        const long long s = v * d;
        return static_cast<int>(s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : s);
    };
    view_.setMargins({scaled(l), scaled(t), scaled(r), scaled(b)});
}

// Either everything checks out and all four margins are set, or an error is logged and the view
// keeps its old margins.
void WebviewWithEasyMargin::setMarginByRect(const platform::RectLayout& rt, platform::Vec2 設定キャンバスサイズ,
                                            platform::Vec2 実画面サイズ) {
    const auto place = platform::placementOf(rt.element());
    if (!place) {
        Log::error("WebviewWithEasyMargin: " + rt.objectName() + " is not under a canvas; margins unchanged");
        return;
    }
    // The width is the divisor below, so zero, NaN and infinity are turned away before they can
    // reach the margins.
    if (!(設定キャンバスサイズ.x != 0) || !std::isfinite(設定キャンバスサイズ.x)) {
        Log::error("WebviewWithEasyMargin: canvas width " + Screen::formatFloat(設定キャンバスサイズ.x) +
                   " cannot scale a rectangle; margins unchanged");
        return;
    }
    // One ratio, taken from the widths, scales both axes: 1080 over 640 gives 1.6875. The canvas
    // height plays no part.
    const float ratio = 実画面サイズ.x / 設定キャンバスサイズ.x;
    const platform::Rect r = place->screenRect();
    // The engine's corner order: bottom left, top left, top right, bottom right; the world of a
    // screen-space canvas is the screen in pixels.
    platform::Vec3 corners[4] = {{r.x0, r.y0, 0}, {r.x0, r.y1, 0}, {r.x1, r.y1, 0}, {r.x1, r.y0, 0}};
    Log::info("WebviewWithEasyMargin: 実画面width=" + Screen::formatFloat(実画面サイズ.x));
    for (int i = 0; i < 4; ++i) {
        const platform::Vec3 before = corners[i];
        corners[i] = {before.x * ratio, before.y * ratio, before.z * ratio};
        Log::info("WebviewWithEasyMargin: corner" + std::to_string(i) + "=" + vecText(before) + "->" +
                  vecText(corners[i]));
    }
    // Corner 0 is the bottom left and corner 2 the top right, so these two give all four sides. As
    // y counts up from the bottom, the bottom margin is y itself and the top one is what remains
    // of the height. On a 1080x1920 screen, scaled corners (168.75, 337.5) and (911.25, 675) give
    // l = 168, b = 337, r = 1080 - 911 = 169 and t = 1920 - 675 = 1245.
    const int l = platform::truncateToInt(corners[0].x);
    const int b = platform::truncateToInt(corners[0].y);
    const int rr = minus(platform::truncateToInt(実画面サイズ.x), platform::truncateToInt(corners[2].x));
    const int t = minus(platform::truncateToInt(実画面サイズ.y), platform::truncateToInt(corners[2].y));
    Log::info("WebviewWithEasyMargin: l:" + std::to_string(l) + "/t:" + std::to_string(t) + "/r:" +
              std::to_string(rr) + "/b:" + std::to_string(b));
    setMargin(l, t, rr, b);
}

// Passes a position and size instead of margins, with no scaling or clamping.
void WebviewWithEasyMargin::setFrame(int x, int y, int width, int height) { view_.setFrame({x, y, width, height}); }

void WebviewWithEasyMargin::LoadUrl(const std::string& u) { view_.loadUrl(u); }

void WebviewWithEasyMargin::show() { view_.setVisible(true); }

// Makes the view visible straight after asking for the page; nothing here waits for CallOnLoaded.
void WebviewWithEasyMargin::show(const std::string& u) {
    LoadUrl(u);
    show();
}

void WebviewWithEasyMargin::hide() { view_.setVisible(false); }

float WebviewWithEasyMargin::getAndroid画面密度() { return Screen::displayMetrics().density; }

}  // namespace com::zelkora
