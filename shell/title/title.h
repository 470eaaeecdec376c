#pragma once
#include <string>

#include "framework/scene/SceneObject.h"
#include "framework/view/GameViews.h"
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "platform/Ui.h"

namespace com::zelkora {
class WebviewWithEasyMargin;
}

// The title screen: new game (after a confirmation that empties the saved game), continue, the
// maker's three links, and the house promotion page, opened once per run when the server asks.
//
// The maker's links are build settings (platform::Settings), never the server's:
//   "maker_store_url"    the developer page of the app store   ("ぜるこらアプリ")
//   "maker_line_url"     the messenger account page            ("ぜるこらライン")
//   "maker_twitter_url"  the Twitter account page              ("ぜるこらTwitter")
// Only http and https addresses are opened; anything else is logged and left closed.
class title : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    static constexpr const char* 自社広告PHP = "webview/ourapp/oneapp.php?os=#OS#&version=#バージョン#&aid=#aid#&u=#固有ID#";

    platform::Handle<com::zelkora::adv::GameViews> Views;
    // Empty until the house page is first shown: nothing may touch a web view that was never made.
    platform::Handle<com::zelkora::WebviewWithEasyMargin> 自社広告webview;
    // The rectangle the page covers; the scene names its object (attribute "webviewのサイズ指定用").
    platform::Handle<platform::RectLayout> webviewのサイズ指定用;
    std::string webviewのサイズ指定用の名前;

    static bool 自社広告自動表示済み;

    void awake() override;
    void start() override;

    // --- title handlers
    void onTapnewgame(SceneObject& me);
    void onTapYes(SceneObject& me);
    void onTapNo(SceneObject& me);
    void onTapcontinue(SceneObject& me);
    void onTap自社広告閉じる(SceneObject& me);
    void onTapぜるこらアプリ(SceneObject& me);
    void onTapぜるこらライン(SceneObject& me);
    void onTapぜるこらTwitter(SceneObject& me);

    void show自社広告表示();

    // The house page's address on the house server.
    static std::string 自社広告URL();
    // Opens a link of the build's settings when it is a web address; false (with a warning) otherwise.
    static bool リンクを開く(const std::string& settingKey, const std::string& fallback);

protected:
    // The first frame: environment, views, bindings, the fade and the house page.
    platform::Sequence 最初のフレーム();
    virtual void ボタン割り当て();
    // The once-per-run flag of this variant.
    virtual bool& 自動表示済み() { return 自社広告自動表示済み; }
    // Closes the house page when its close button is showing.
    void 自社広告を閉じる();
    void 自社広告webviewを隠す();
    void 画面表示(const std::string& view);

    template <class T>
    void bind(const char* name, void (T::*handler)(SceneObject&)) {
        if (auto* o = SceneObject::Find(name)) {
            T* self = static_cast<T*>(this);
            o->onClick([self, handler](SceneObject& me) { (self->*handler)(me); });
        }
    }
};
