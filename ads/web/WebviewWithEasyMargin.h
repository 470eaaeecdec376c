#pragma once
#include <functional>
#include <string>

#include "platform/Element.h"
#include "platform/Ui.h"
#include "platform/WebView.h"

namespace com::zelkora {

// A web view placed by four margins in whole pixels from the screen's edges.
class WebviewWithEasyMargin : public platform::Component {
public:
    using Callback = std::function<void(const std::string&)>;

    WebviewWithEasyMargin();

    std::string url;
    Callback CallFromJS;    // each message the page sends to the app
    Callback CallOnError;   // a load error
    Callback CallOnLoaded;  // a finished load

    // Callbacks still unset get defaults that only log; then the screen size is logged.
    void init();
    void setCallFromJS(Callback a) { CallFromJS = std::move(a); }
    void setCallOnError(Callback a) { CallOnError = std::move(a); }
    void setCallOnLoaded(Callback a) { CallOnLoaded = std::move(a); }

    void setMargin(int l, int t, int r, int b);
    // Margins in density-independent units: the web view gets each times 画面密度.
    void setMarginWith画面密度(int l, int t, int r, int b, int 画面密度);
    // Margins that put the web view over the rectangle of rt (which must be under a canvas).
    void setMarginByRect(const platform::RectLayout& rt, platform::Vec2 設定キャンバスサイズ,
                         platform::Vec2 実画面サイズ);
    void setFrame(int x, int y, int width, int height);
    void LoadUrl(const std::string& u);
    void show();
    void show(const std::string& u);
    void hide();
    float getAndroid画面密度();

    platform::WebView& view() { return view_; }
    const platform::WebView& view() const { return view_; }

private:
    platform::WebView view_;
};

}  // namespace com::zelkora
