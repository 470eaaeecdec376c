/*
 * Drives a WebView from both sides: the requests made to it are kept as lines of history, and the
 * tests play the page by calling sendMessage, failLoad and finishLoad. Live views are also listed
 * for the whole process, and current picks from that list the one that sendToCurrent reaches, so
 * the tests hold their views in locals and leave none behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/WebView.h"

using platform::WebView;
using Lines = std::vector<std::string>;

namespace {

TEST(WebViewTest, RecordsWhatItWasAskedInOrder) {
    WebView w;
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.margins());
    EXPECT_FALSE(w.frame());
    w.setMargins({1, 2, 3, 4});
    w.loadUrl("about:blank");
    w.loadUrl("http://h/p?q=1");
    w.setVisible(true);
    w.setFrame({5, 6, 70, 80});
    w.setVisible(false);
    // url keeps only the last address, while history has both loads.
    EXPECT_EQ(w.url(), "http://h/p?q=1");
    EXPECT_FALSE(w.visible());
    EXPECT_EQ(w.margins(), (WebView::Margins{1, 2, 3, 4}));
    EXPECT_EQ(w.frame(), (WebView::Frame{5, 6, 70, 80}));
    EXPECT_EQ(w.history(), (Lines{"margins 1 2 3 4", "load about:blank", "load http://h/p?q=1", "show",
                                  "frame 5 6 70 80", "hide"}));
}

TEST(WebViewTest, ThePageSideReachesItsCallbacksAndMissingOnesAreSkipped) {
    WebView w;
    // These calls must be dropped, not held back for later: got below starts with the first event
    // after the callbacks were set.
    w.sendMessage("action=x");  // nobody listening yet
    w.failLoad("e");
    w.finishLoad();
    Lines got;
    w.onMessage = [&](const std::string& m) { got.push_back("message " + m); };
    w.onError = [&](const std::string& m) { got.push_back("error " + m); };
    w.onLoaded = [&](const std::string& m) { got.push_back("loaded " + m); };
    w.loadUrl("http://h/");
    // The page gives no address here; onLoaded receives the one last passed to loadUrl.
    w.finishLoad();
    w.sendMessage("action=borvuad_close");
    w.failLoad("net::ERR_CONNECTION_REFUSED");
    EXPECT_EQ(got, (Lines{"loaded http://h/", "message action=borvuad_close", "error net::ERR_CONNECTION_REFUSED"}));
}

TEST(WebViewTest, TheCurrentPageIsTheVisibleOneShownLast) {
    EXPECT_FALSE(WebView::sendToCurrent("nobody")) << "no page: nothing sent, nothing broken";
    Lines got;
    auto a = std::make_unique<WebView>();
    auto b = std::make_unique<WebView>();
    a->onMessage = [&](const std::string& m) { got.push_back("a " + m); };
    b->onMessage = [&](const std::string& m) { got.push_back("b " + m); };
    EXPECT_EQ(WebView::all(), (std::vector<WebView*>{a.get(), b.get()}));
    EXPECT_EQ(WebView::current(), nullptr);

    // Shown in the reverse of the order they were created in, so a choice based on creation would
    // give b and fail.
    b->setVisible(true);
    a->setVisible(true);
    EXPECT_EQ(WebView::current(), a.get());
    a->setVisible(false);
    EXPECT_EQ(WebView::current(), b.get()) << "the one below comes back on top";
    a->setVisible(true);
    EXPECT_TRUE(WebView::sendToCurrent("one"));
    // Destroying the visible view takes it off the list, and b becomes current without another
    // call.
    a.reset();
    EXPECT_EQ(WebView::all(), (std::vector<WebView*>{b.get()}));
    EXPECT_TRUE(WebView::sendToCurrent("two"));
    b->setVisible(false);
    EXPECT_FALSE(WebView::sendToCurrent("three"));
    EXPECT_EQ(got, (Lines{"a one", "b two"}));
}

}  // namespace
