/*
 * Keeps a process-wide list of the web views now alive and notes what each was asked to do.
 * Constructor and destructor maintain the list, setVisible() stamps a view from a shared counter,
 * and current() compares the stamps to pick the view that sendToCurrent() writes to.
 */
#include "platform/WebView.h"

#include <algorithm>

namespace platform {
namespace {
std::vector<WebView*>& live() {
    static std::vector<WebView*> v;
    return v;
}
unsigned long& showCounter() {
    static unsigned long n = 0;
    return n;
}
// A callback may replace itself while it runs.
void call(const WebView::Callback& cb, const std::string& text) {
    // An unset callback is skipped without a word.
    if (auto copy = cb) copy(text);
}
}  // namespace

WebView::WebView() { live().push_back(this); }

WebView::~WebView() {
    auto& v = live();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void WebView::loadUrl(const std::string& url) {
    url_ = url;
    history_.push_back("load " + url);
}

void WebView::setVisible(bool on) {
    history_.push_back(on ? "show" : "hide");
    visible_ = on;
    // Stamps start at 1 and grow with each show, even of a view already visible. Show A (1), then
    // B (2): B is on top; show A again (3) and A is.
    if (on) shownAt_ = ++showCounter();
}

void WebView::setMargins(Margins m) {
    margins_ = m;
    history_.push_back("margins " + std::to_string(m.left) + " " + std::to_string(m.top) + " " +
                       std::to_string(m.right) + " " + std::to_string(m.bottom));
}

void WebView::setFrame(Frame f) {
    frame_ = f;
    history_.push_back("frame " + std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.width) +
                       " " + std::to_string(f.height));
}

void WebView::sendMessage(const std::string& message) { call(onMessage, message); }
void WebView::failLoad(const std::string& error) { call(onError, error); }
void WebView::finishLoad() { call(onLoaded, url_); }

// Returns a copy, so views may come and go while a caller walks it.
std::vector<WebView*> WebView::all() { return live(); }

WebView* WebView::current() {
    WebView* top = nullptr;
    for (auto* w : live())
        if (w->visible_ && (!top || w->shownAt_ > top->shownAt_)) top = w;
    return top;
}

bool WebView::sendToCurrent(const std::string& message) {
    WebView* w = current();
    if (!w) return false;
    w->sendMessage(message);
    return true;
}

}  // namespace platform
