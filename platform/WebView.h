#pragma once
// A stand-in for an embedded browser view: nothing is fetched or drawn. It records what it was
// asked (page, visibility, margins, frame, in order) and the page side is driven from outside:
// a test or the console player sends the page's messages, a load error or a finished load.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class WebView {
public:
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Margins&) const = default;
    };
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Frame&) const = default;
    };
    using Callback = std::function<void(const std::string&)>;

    WebView();
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // --- what the app asks
    void loadUrl(const std::string& url);
    void setVisible(bool on);
    void setMargins(Margins m);
    void setFrame(Frame f);

    const std::string& url() const { return url_; }  // the page last asked for
    bool visible() const { return visible_; }
    const std::optional<Margins>& margins() const { return margins_; }
    const std::optional<Frame>& frame() const { return frame_; }
    // Every request in order: "load URL", "show", "hide", "margins L T R B", "frame X Y W H".
    const std::vector<std::string>& history() const { return history_; }

    // --- the page's side; each reaches its callback at once, on the caller's (main) thread
    Callback onMessage;  // page-to-app messages
    Callback onError;    // load errors
    Callback onLoaded;   // finished loads, with the page address
    void sendMessage(const std::string& message);
    void failLoad(const std::string& error);
    void finishLoad();

    // --- the live web views
    static std::vector<WebView*> all();  // oldest first
    // The page on top: the visible web view shown most recently; null when none is visible.
    static WebView* current();
    // Sends to the current page; false (and nothing sent) when no page is visible.
    static bool sendToCurrent(const std::string& message);

private:
    std::string url_;
    bool visible_ = false;
    unsigned long shownAt_ = 0;
    std::optional<Margins> margins_;
    std::optional<Frame> frame_;
    std::vector<std::string> history_;
};

}  // namespace platform
