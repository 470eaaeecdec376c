/*
 * Runs the title screen from one sequence: it sets up the environment if needed, shows the "Title"
 * view, binds the buttons, starts the fade and may open the house page. From then on the tap
 * handlers take over, switching views, moving to "st0" or opening links. The close button's active
 * state doubles as the sign that the house page is open, and the web view is made only when that
 * page is shown. Derived titles reuse the sequence and replace the bindings and the once-per-run
 * flag.
 */
#include "shell/title/title.h"

#include "ads/web/WebviewWithEasyMargin.h"
#include "framework/env/GameEnv.h"
#include "framework/net/Util.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Observer.h"
#include "platform/OpenUrl.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "shell/Sounds.h"

using com::zelkora::GameEnv;
using com::zelkora::Util;
using com::zelkora::WebviewWithEasyMargin;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::SceneObject;
using platform::Log;

// Static, so it outlives the title scene: coming back to the title in the same run does not open
// the page again.
bool title::自社広告自動表示済み = false;

namespace {

// Example pages until the build's settings name the maker's own.
constexpr const char* kStoreDefault = "https://example.com/store/developer";
constexpr const char* kLineDefault = "https://example.com/line/account";
constexpr const char* kTwitterDefault = "https://example.com/twitter/account";

}  // namespace

void title::awake() {
    // An empty name leaves the rectangle unset without a warning; a named object that is missing
    // or has no RectLayout is logged.
    if (!webviewのサイズ指定用の名前.empty()) {
        platform::Element* rect = nullptr;
        if (platform::Scene* scene = element().scene()) rect = scene->findAny(webviewのサイズ指定用の名前);
        if (rect) webviewのサイズ指定用 = platform::handleOf(rect->getComponent<platform::RectLayout>());
        if (!webviewのサイズ指定用)
            Log::warning("webviewのサイズ指定用が見つかりません name=" + webviewのサイズ指定用の名前);
    }
}

void title::start() { startSequence(最初のフレーム()); }

platform::Sequence title::最初のフレーム() {
    if (!GameEnv::is設定完了()) {
        // Started on its own: the configuration only; ads, frame rate and reports belong to the start-up.
        GameEnv::シーン追加("gameenv");
        co_await platform::nextFrame();
        GameEnv::setup();
    }
    // Must come before 画面表示, which can only log an error while this handle is empty.
    Views = platform::handleOf(GameViews::Find("views"));
    画面表示("Title");
    co_await platform::nextFrame();
    ボタン割り当て();

    if (auto* fade = SceneObject::Find("ロードフェード")) {
        auto handle = platform::handleOf(fade);
        // The fade is subscribed to, not awaited, so the house page check below goes ahead while
        // it is still running.
        auto faded = platform::rx::fromSequence<int>([handle](std::shared_ptr<platform::rx::Observer<int>> o) {
            return handle->フェードアウト(std::move(o), 1.0f);
        });
        platform::rx::Observer<int> done;
        done.onCompleted = [handle] {
            // Resolved again through the handle, because the fade object may be gone by the time
            // the sequence completes.
            if (SceneObject* f = handle.get()) f->setアクティブ(false);
        };
        faded.subscribe(*fade, std::move(done));
    }

    if (platform::Prefs::getString("自社広告表示", "no") == "yes") {
        if (自動表示済み()) {
            Log::info("すでに表示済み");
        } else {
            // Set before the attempt, so a title without a rectangle for the page does not try
            // again later in the run.
            自動表示済み() = true;
            show自社広告表示();
        }
    }
}

// An override replaces this whole list, so it must bind every button it wants to keep. Names with
// no object in the scene are skipped silently by bind.
void title::ボタン割り当て() {
    bind("newgame", &title::onTapnewgame);
    bind("continue", &title::onTapcontinue);
    bind("ぜるこらアプリ", &title::onTapぜるこらアプリ);
    bind("自社広告閉じる", &title::onTap自社広告閉じる);
    bind("YES", &title::onTapYes);
    bind("NO", &title::onTapNo);
    bind("ぜるこらライン", &title::onTapぜるこらライン);
    bind("ぜるこらTwitter", &title::onTapぜるこらTwitter);
}

void title::画面表示(const std::string& view) {
    if (GameViews* v = Views.get()) v->show(view);
    else Log::error("タイトルのGameViewsがありません name=views");
}

// ---------------------------------------------------------------- handlers

void title::onTapnewgame(SceneObject&) {
    自社広告を閉じる();
    GameEnv::se再生(shell_sound::ok);
    画面表示("Caution");
}

void title::onTapYes(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    // The saved game is emptied before the move, so "st0" starts from the cleared state. Until
    // this confirmation, new game has only changed the view, and NO can still go back with nothing
    // lost.
    GameStat::allclear();
    GameEnv::シーン移動("st0");
}

void title::onTapNo(SceneObject&) {
    GameEnv::se再生(shell_sound::cancel);
    画面表示("Title");
}

void title::onTapcontinue(SceneObject&) {
    自社広告を閉じる();
    GameEnv::se再生(shell_sound::ok);
    // Goes to the same scene as a confirmed new game; the difference is that the saved game is
    // left as it is.
    GameEnv::シーン移動("st0");
}

void title::onTap自社広告閉じる(SceneObject&) {
    GameEnv::se再生(shell_sound::cancel);
    if (auto* close = SceneObject::Find("自社広告閉じる")) close->setアクティブ(false);
    自社広告webviewを隠す();
}

void title::onTapぜるこらアプリ(SceneObject&) { リンクを開く("maker_store_url", kStoreDefault); }
void title::onTapぜるこらライン(SceneObject&) { リンクを開く("maker_line_url", kLineDefault); }
void title::onTapぜるこらTwitter(SceneObject&) { リンクを開く("maker_twitter_url", kTwitterDefault); }

bool title::リンクを開く(const std::string& settingKey, const std::string& fallback) {
    const std::string url = platform::Settings::get(settingKey, fallback);
    // Tested after the fallback has been applied, so a default address has to pass the same check
    // as a configured one.
    if (!platform::OpenUrl::isWebAddress(url)) {
        Log::warning("リンクがhttpかhttpsのアドレスではないので開きません " + settingKey + "=" + url);
        return false;
    }
    platform::OpenUrl::open(url);
    return true;
}

// ---------------------------------------------------------------- the house page

void title::自社広告を閉じる() {
    SceneObject* close = SceneObject::Find("自社広告閉じる");
    // Does nothing when the page is not open, so newgame and continue can call it unconditionally.
    // Unlike the close button's own handler, it plays no cancel sound.
    if (!close || !close->getアクティブ()) return;
    close->setアクティブ(false);
    自社広告webviewを隠す();
}

void title::自社広告webviewを隠す() {
    if (WebviewWithEasyMargin* web = 自社広告webview.get()) web->hide();
}

std::string title::自社広告URL() {
    // The keys must match the #...# placeholders in 自社広告PHP exactly: "aid" fills #aid#, for
    // example. A new placeholder there needs an entry here.
    const Util::Params params{{"OS", GameEnv::OS},
                              {"バージョン", GameEnv::バージョン},
                              {"aid", GameEnv::aid},
                              {"固有ID", GameEnv::get固有ID()}};
    return Util::replaceUrl(platform::Settings::get("server") + 自社広告PHP, params);
}

void title::show自社広告表示() {
    if (auto* close = SceneObject::Find("自社広告閉じる")) close->setアクティブ(true);
    const std::string url = 自社広告URL();
    platform::RectLayout* rect = webviewのサイズ指定用.get();
    // Without a rectangle the web view handle stays empty, which 自社広告webviewを隠す accepts.
    if (!rect) {
        Log::warning("webviewのサイズ指定用がないので自社広告のwebviewを作りません");
        return;
    }
    auto& web = rect->element().addComponent<WebviewWithEasyMargin>();
    自社広告webview = platform::handleOf(&web);
    // The view is initialised first, then given its margins and its address, and shown last.
    web.init();
    const platform::Vec2 screen{static_cast<float>(GameEnv::実際の画面width),
                                static_cast<float>(GameEnv::実際の画面height)};
    web.setMarginByRect(*rect, screen, screen);
    web.LoadUrl(url);
    web.show();
}
