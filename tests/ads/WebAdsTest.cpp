/*
 * Tests the ads that are web pages: the web banner, the incentive page and the web view wrapper
 * that both place on the screen. The banner turns type, anchor and screen size into margins and
 * builds its address from the server setting and an encoded parameter; the incentive page is
 * loaded afresh for each show and ends on a message from the page. Results are read from the log
 * and from the view's recorded history. Screen size and the finish action are global state, which
 * the fixture saves or clears around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/web/WebBannerAttach.h"
#include "ads/web/WebviewWithEasyMargin.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/env/GameEnv.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/WebView.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::WebviewWithEasyMargin;
using com::zelkora::ad::WebBannerAttach;
using com::zelkora::ad::ZOQIncentiveAttach;
using Lines = std::vector<std::string>;
using Margins = WebView::Margins;

namespace {

Lines logTexts() {
    Lines out;
    for (auto& r : Log::records()) out.push_back(r.text);
    return out;
}

class WebAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::set("server", "http://127.0.0.1:8123/");
        screen(640, 1136);
        ZOQIncentiveAttach::onfinish = nullptr;
        Log::clear();
    }
    void TearDown() override {
        GameEnv::実際の画面width = savedW;
        GameEnv::実際の画面height = savedH;
        ZOQIncentiveAttach::onfinish = nullptr;
        Settings::clearOverrides();
    }
    // The device screen, as the environment records it at start-up.
    void screen(int w, int h) {
        // The size is kept in two places, the settings and the environment; both are set so that
        // code reading either sees the same screen.
        Settings::set("screen_width", std::to_string(w));
        Settings::set("screen_height", std::to_string(h));
        GameEnv::実際の画面width = w;
        GameEnv::実際の画面height = h;
    }
    WebBannerAttach& banner(Element& on, const std::string& type, const std::string& anchor,
                            const std::string& param = "") {
        auto& b = on.addComponent<WebBannerAttach>();
        b.settype(type);
        b.setposition(anchor);
        b.setparam("param", param);
        b.build();
        return b;
    }

    // Member initialisers run before SetUp, so these hold the values from before the test changed
    // them, and TearDown can put them back.
    int savedW = GameEnv::実際の画面width;
    int savedH = GameEnv::実際の画面height;
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& host = scene.createRoot("iron[banner320x50](フッター)");
};

// ---------------------------------------------------------------- web banner

TEST_F(WebAdsTest, BannerMarginsFollowTheScreenTheTypeAndTheAnchor) {
    struct Case {
        const char* type;
        const char* anchor;
        int w, h;
        const char* numbers;  // the log after "WEBVIEW:\n"
        Margins margins;      // left, top, right, bottom
    };
    // The ratio is the shorter side over 640, here 1080 / 640 = 1.6875. A banner320x50 counts as
    // 640 by 100 and so becomes 1080 by 168.75. At the bottom the top margin is 1920 - 168 = 1752,
    // with the height cut to a whole number first. In the centre half the rest is logged, (1920 -
    // 168.75) / 2 = 875.625, and cut to 875 as the margin. The landscape row works the same way:
    // (1920 - 1012.5) / 2 = 453.75 becomes 453. An empty anchor counts as centre.
    const Case cases[] = {
        {"banner320x50", "bottom", 1080, 1920,
         "画面幅=1080\n画面高さ=1920\nバナー幅at640x1136=640\nバナー高さat640x1136=100\n比率=1.6875\n"
         "バナー幅atネイティブ=1080\nバナー高さatネイティブ=168.75\n上=1752\n下=0\n右=0\n左=0\n",
         {0, 1752, 0, 0}},
        {"banner320x50", "top", 1080, 1920,
         "画面幅=1080\n画面高さ=1920\nバナー幅at640x1136=640\nバナー高さat640x1136=100\n比率=1.6875\n"
         "バナー幅atネイティブ=1080\nバナー高さatネイティブ=168.75\n上=0\n下=1752\n右=0\n左=0\n",
         {0, 0, 0, 1752}},
        {"banner320x50", "center", 1080, 1920,
         "画面幅=1080\n画面高さ=1920\nバナー幅at640x1136=640\nバナー高さat640x1136=100\n比率=1.6875\n"
         "バナー幅atネイティブ=1080\nバナー高さatネイティブ=168.75\n上=875.625\n下=875.625\n右=0\n左=0\n",
         {0, 875, 0, 875}},
        {"banner300x250", "center", 1920, 1080,  // landscape: the shorter side sets the ratio
         "画面幅=1920\n画面高さ=1080\nバナー幅at640x1136=600\nバナー高さat640x1136=500\n比率=1.6875\n"
         "バナー幅atネイティブ=1012.5\nバナー高さatネイティブ=843.75\n上=118.125\n下=118.125\n右=453.75\n左=453.75\n",
         {453, 118, 453, 118}},
        {"banner300x250", "bottom", 1080, 1920,
         "画面幅=1080\n画面高さ=1920\nバナー幅at640x1136=600\nバナー高さat640x1136=500\n比率=1.6875\n"
         "バナー幅atネイティブ=1012.5\nバナー高さatネイティブ=843.75\n上=1077\n下=0\n右=33.75\n左=33.75\n",
         {33, 1077, 33, 0}},
        {"banner320x50", "", 640, 1136,
         "画面幅=640\n画面高さ=1136\nバナー幅at640x1136=640\nバナー高さat640x1136=100\n比率=1\n"
         "バナー幅atネイティブ=640\nバナー高さatネイティブ=100\n上=518\n下=518\n右=0\n左=0\n",
         {0, 518, 0, 518}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.anchor + " on " + std::to_string(c.w) + "x" + std::to_string(c.h));
        Log::clear();
        // The new screen has to be in place before the banner is built, because build computes the
        // margins from it.
        screen(c.w, c.h);
        auto& owner = scene.createRoot("banner");
        auto& b = banner(owner, c.type, c.anchor);
        ASSERT_TRUE(b.webview);
        const Margins& m = c.margins;
        const std::string url =
            "http://127.0.0.1:8123/tollen/webview/banner.php?os=android&version=100&aid=10046&param=";
        EXPECT_EQ(logTexts(),
                  (Lines{"WebviewWithEasyMargin:画面サイズ width=" + std::to_string(c.w) + "/heigh=" + std::to_string(c.h),
                         std::string("WEBVIEW:\n") + c.numbers,
                         "WebviewWithEasyMargin: webview l=" + std::to_string(m.left) + "/t=" + std::to_string(m.top) +
                             "/r=" + std::to_string(m.right) + "/b=" + std::to_string(m.bottom) + "/画面密度=1",
                         "ADWEBVIEW URL=" + url}));
        EXPECT_EQ(b.webview->view().margins(), m);
        EXPECT_EQ(b.url, url);
        // The web banner keeps reporting a height of 0 after build, so callers cannot learn from
        // it how much room the page takes.
        EXPECT_EQ(b.getheight(), 0);
        engine.destroy(owner);
        engine.step();
    }
}

TEST_F(WebAdsTest, BannerParamIsPercentEncodedIntoTheAddress) {
    auto& b = banner(host, "banner320x50", "bottom", "a b&c=d/日本#aid#?x+y%-._~Zz09");
    // Encoding works on the UTF-8 bytes, so 日本 becomes six escapes. A blank turns into %20 and not
    // a plus, % itself into %25, and of the characters tried only letters, digits and - . _ ~ pass
    // unchanged.
    const std::string url =
        "http://127.0.0.1:8123/tollen/webview/banner.php?os=android&version=100&aid=10046"
        "&param=a%20b%26c%3Dd%2F%E6%97%A5%E6%9C%AC%23aid%23%3Fx%2By%25-._~Zz09";
    EXPECT_EQ(b.url, url);
    EXPECT_TRUE(Log::has("ADWEBVIEW URL=" + url));
    EXPECT_EQ(b.webview->view().url(), url) << "the page is loaded by build";
    EXPECT_FALSE(b.webview->view().visible());
    b.show();
    EXPECT_TRUE(b.webview->view().visible());
    EXPECT_TRUE(b.表示中);
    b.hide();
    EXPECT_FALSE(b.webview->view().visible());
    EXPECT_FALSE(b.表示中);
}

TEST_F(WebAdsTest, BannerOfAnotherTypeGetsAWebViewButNoMarginsNorAddress) {
    auto& b = host.addComponent<WebBannerAttach>();
    // Both types are refused, so none is set and build finds no size to work with. It still
    // creates the web view, but sets no margins and loads nothing, which leaves the history empty
    // and the address blank.
    b.settype("banner728x90");
    b.settype("BANNER320X50");
    b.setparam("url", "http://elsewhere/");  // not a name it takes
    EXPECT_EQ(b.plist, (std::map<std::string, std::string>{{"param", ""}}));
    b.build();
    ASSERT_TRUE(b.webview);
    EXPECT_EQ(logTexts(),
              (Lines{"WEB 不正なサイズ指定", "WEB 不正なサイズ指定", "WebviewWithEasyMargin:画面サイズ width=640/heigh=1136"}));
    EXPECT_FALSE(b.webview->view().margins());
    EXPECT_TRUE(b.webview->view().history().empty());
    EXPECT_EQ(b.url, "");
}

// ---------------------------------------------------------------- margins over a rectangle

TEST_F(WebAdsTest, MarginsOverARectangleTruncateEachTermFirst) {
    // Coordinates grow upwards, so the top margin is the screen height minus the upper edge. In
    // the second case both axes are scaled by 1080 / 640 = 1.6875, and each term loses its
    // fraction before the subtraction: 1080 - 708 = 372 and 1917 - 1042 = 875. Cutting only the
    // results would give 371 from 371.25 and 874 from 874.625.
    struct Case {
        Vec2 canvasSize, realSize;
        Margins margins;
    };
    auto& c = testsupport::canvas(scene, "Canvas");
    auto& area = testsupport::box(c, "お知らせ枠", 0, 0, 200, 100);  // (220, 518) .. (420, 618)
    for (Case k : {Case{{640, 1136}, {640, 1136}, {220, 518, 220, 518}},
                   // x 371.25 .. 708.75, y 874.125 .. 1042.875: r = 1080 - 708, t = 1917 - 1042
                   Case{{640, 1136}, {1080, 1917.5f}, {371, 875, 372, 874}}}) {
        SCOPED_TRACE(k.realSize.x);
        Log::clear();
        auto& wv = area.addComponent<WebviewWithEasyMargin>();
        wv.setMarginByRect(*area.getComponent<RectLayout>(), k.canvasSize, k.realSize);
        const Margins& m = k.margins;
        EXPECT_EQ(wv.view().margins(), m);
        EXPECT_TRUE(Log::has("WebviewWithEasyMargin: l:" + std::to_string(m.left) + "/t:" + std::to_string(m.top) +
                             "/r:" + std::to_string(m.right) + "/b:" + std::to_string(m.bottom)));
        EXPECT_EQ(Log::records().back().text, "WebviewWithEasyMargin: webview l=" + std::to_string(m.left) +
                                                  "/t=" + std::to_string(m.top) + "/r=" + std::to_string(m.right) +
                                                  "/b=" + std::to_string(m.bottom));
    }
    auto& loose = scene.createRoot("no canvas");
    auto& rt = loose.addComponent<RectLayout>();
    auto& wv = loose.addComponent<WebviewWithEasyMargin>();
    // Without a canvas above it the rectangle cannot be placed on the screen, so the call only
    // logs and leaves the margins unset.
    wv.setMarginByRect(rt, {640, 1136}, {640, 1136});
    EXPECT_FALSE(wv.view().margins());
    EXPECT_TRUE(Log::contains("not under a canvas"));
}

TEST_F(WebAdsTest, DefaultCallbacksLogAndLaterOnesTakeOver) {
    auto& wv = host.addComponent<WebviewWithEasyMargin>();
    std::string got;
    // Set before init, which must not replace it: the log below has the default lines for the
    // message and the error but none for the finished load.
    wv.setCallOnLoaded([&](const std::string& m) { got = "own " + m; });
    wv.init();
    wv.LoadUrl("http://h/p");
    wv.view().sendMessage("hello");
    wv.view().failLoad("net::ERR");
    wv.view().finishLoad();
    EXPECT_EQ(logTexts(), (Lines{"WebviewWithEasyMargin:画面サイズ width=640/heigh=1136", "CallFromJS[hello]",
                                 "CallOnError[net::ERR]"}));
    EXPECT_EQ(got, "own http://h/p");
    wv.setCallFromJS([&](const std::string& m) { got = "js " + m; });
    wv.view().sendMessage("again");
    EXPECT_EQ(got, "js again");
}

// ---------------------------------------------------------------- incentive ad

class IncentiveTest : public WebAdsTest {
protected:
    ZOQIncentiveAttach& built(const std::string& url = "http://127.0.0.1:8123/zoq/offer?uid=7") {
        auto& z = incentiveHost.addComponent<ZOQIncentiveAttach>();
        z.setparam("url", url);
        z.setparam("param", "ignored");
        z.build();
        return z;
    }
    void traceFinish(ZOQIncentiveAttach& z) {
        z.setOnFinish([this](bool skipped) { trace.push_back(skipped ? "finish(true)" : "finish(false)"); });
    }
    Element& incentiveHost = scene.createRoot("ZOQ[成果報酬広告]");
    Lines trace;
};

TEST_F(IncentiveTest, BuildLoadsThePageOnceAndEachShowReloadsItFromABlankOne) {
    auto& z = built();
    ASSERT_TRUE(z.webview);
    const WebView& view = z.webview->view();
    EXPECT_EQ(logTexts(), (Lines{"WebviewWithEasyMargin:画面サイズ width=640/heigh=1136",
                                 "WebviewWithEasyMargin: webview l=0/t=0/r=0/b=0/画面密度=1",
                                 "ADINCENTIVE URL=http://127.0.0.1:8123/zoq/offer?uid=7"}));
    EXPECT_EQ(view.history(), (Lines{"margins 0 0 0 0", "load http://127.0.0.1:8123/zoq/offer?uid=7"}));

    // Show goes to a blank page at once and comes back to the offer only after a delay, so the
    // page of the previous showing is not seen. The checks at 0.45 and 0.55 seconds bracket that
    // delay.
    z.show();
    EXPECT_EQ(view.url(), "about:blank");
    engine.stepSeconds(0.45);
    EXPECT_FALSE(view.visible());
    EXPECT_FALSE(z.表示中);
    engine.stepSeconds(0.1);
    EXPECT_TRUE(view.visible());
    EXPECT_TRUE(z.表示中);
    EXPECT_EQ(view.history(), (Lines{"margins 0 0 0 0", "load http://127.0.0.1:8123/zoq/offer?uid=7", "load about:blank",
                                     "load http://127.0.0.1:8123/zoq/offer?uid=7", "show"}));
    EXPECT_EQ(WebView::current(), &view);
    EXPECT_EQ(z.ToString(), "url=http://127.0.0.1:8123/zoq/offer?uid=7/");
}

TEST_F(IncentiveTest, OnlyTheTwoExactPageMessagesEndTheShowing) {
    struct Case {
        const char* message;
        Lines finish;
        bool hides;
    };
    // The message has to match to the letter: other case, a blank or line break at either end, or
    // anything added leaves the view open and runs no action. Close reports skipped as true,
    // clicked as false.
    const Case cases[] = {
        {"action=borvuad_close", {"finish(true)"}, true},
        {"action=borvuad_clicked", {"finish(false)"}, true},
        {"ACTION=BORVUAD_CLOSE", {}, false},
        {"action=borvuad_Clicked", {}, false},
        {"action=borvuad_close ", {}, false},
        {" action=borvuad_close", {}, false},
        {"action=borvuad_closed", {}, false},
        {"action=borvuad_click", {}, false},
        {"action=borvuad_clicked\n", {}, false},
        {"action=borvuad_close&from=page", {}, false},
        {"", {}, false},
    };
    auto& z = built();
    traceFinish(z);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.message + "\"");
        trace.clear();
        z.show();
        // Past the delay before a show becomes visible, so the view is open and current when the
        // message is sent.
        engine.stepSeconds(0.55);
        ASSERT_TRUE(WebView::sendToCurrent(c.message));
        EXPECT_EQ(trace, c.finish);
        EXPECT_EQ(z.webview->view().visible(), !c.hides);
        z.hide();
    }
}

TEST_F(IncentiveTest, TheFinishActionIsClassWideAndAnEmptyOneClearsIt) {
    auto& z = built();
    auto& other = scene.createRoot("other").addComponent<ZOQIncentiveAttach>();
    // This attachment is not built, and still its action answers the message sent to the first
    // one, because the action is static. The start and error actions set below never appear in the
    // trace, so this showing does not run them.
    other.setOnFinish([this](bool skipped) { trace.push_back(skipped ? "other(true)" : "other(false)"); });
    z.setOnStart([this] { trace.push_back("start"); });
    z.setOnError([this] { trace.push_back("error"); });
    z.show();
    engine.stepSeconds(0.55);
    z.webview->view().sendMessage("action=borvuad_clicked");
    EXPECT_EQ(trace, Lines{"other(false)"});

    trace.clear();
    // Here an empty action does clear the earlier one; the close message still hides the view.
    z.setOnFinish(nullptr);
    z.show();
    engine.stepSeconds(0.55);
    z.webview->view().sendMessage("action=borvuad_close");
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(z.webview->view().visible()) << "still hidden without an action";
}

}  // namespace
