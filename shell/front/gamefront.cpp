/*
 * Connects the front layer's named scene objects to tap handlers and switches between the views
 * held in UIViews. awake() does the wiring once; after that the stage base and the hint screen
 * call the display methods, and taps lead on to other scenes or out to mail and web pages. The
 * rectangle banner is handled apart from the views, so the joint screens show it and the buttons
 * that leave them hide it. Stage and preference values are read at the moment of use.
 */
#include "shell/front/gamefront.h"

#include "ads/Ad.h"
#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "framework/view/TextArea.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/OpenUrl.h"
#include "platform/Prefs.h"
#include "shell/Sounds.h"
#include "shell/front/WholeNumber.h"
#include "shell/hint/gamefront_hint.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using platform::Log;

void gamefront::awake() {
    UIViews = GameViews::Find("UIViews");
    if (!UIViews) Log::warning("前面レイヤーにUIViewsがありません");

    // This handler waits before it shows its screen, so it is bound as a coroutine; the buttons
    // below use plain handlers.
    if (auto* so = SceneObject::Find("ジョイント表示"))
        so->onClickCoroutine([this](SceneObject& me) { return onTapジョイント表示(me); });
    bind("ホームボタンinジョイント", &gamefront::onTapホームボタン);
    bind("バグ報告ボタンinオールクリア", &gamefront::onTapバグ報告);
    bind("レビューinオールクリア", &gamefront::onTapレビューボタン);
    bind("閉じるボタンinメニュー", &gamefront::onTap閉じるボタンinメニュー);
    bind("ホームボタンinメニュー2", &gamefront::onTapホームボタン);
    bind("ホームボタンinメニュー", &gamefront::onTapホームボタン);
    bind("selectinメニュー", &gamefront::onTapSelectボタン);
    bind("バグ報告ボタンinメニュー", &gamefront::onTapバグ報告);
    bind("ホームボタンinオールクリア", &gamefront::onTapホームボタン);
    bind("selectinジョイント", &gamefront::onTapSelectボタン);
    bind("Nextinジョイント", &gamefront::onTapNext);
    bind("リトライ", &gamefront::onTapリトライ);
    bind("リトライ_2", &gamefront::onTapリトライ_2);
    bind("レビューinオールクリア3", &gamefront::onTapレビューボタン);
    bind("レビューinオールクリア4", &gamefront::onTapレビューボタン);

    // Done after the UIViews lookup, so the hint screen receives a front layer whose views are
    // already in place.
    ヒント画面 = &element().getOrAddComponent<gamefront_hint>();
    ヒント画面->setup(*this);
}

void gamefront::bind(const std::string& name, void (gamefront::*handler)(SceneObject&)) {
    // A name missing from the scene is skipped without a log. The lambda holds a bare this, so the
    // behaviour must live as long as taps can arrive.
    if (auto* so = SceneObject::Find(name)) so->onClick([this, handler](SceneObject& me) { (this->*handler)(me); });
}

void gamefront::show(const std::string& view) {
    // UIViews stays null when awake() did not find it; the buttons then still work, but no view
    // changes.
    if (UIViews) UIViews->show(view, false);
}

// ---------------------------------------------------------------- screens

void gamefront::ジョイント待ち画面表示() { show("ジョイント待ちview"); }

void gamefront::ジョイント待ち画面表示_2() {
    レクタングル表示();
    show("ジョイントview_2");
}

void gamefront::オールクリア画面表示() { show("オールクリアview"); }

platform::Sequence gamefront::playメニュー画面表示() {
    // Set a frame before the menu view appears, so the menu does not open with the text of an
    // earlier screen.
    if (auto* t = TextArea::Find("場所テキスト")) t->settext(platform::Prefs::getString("場所", ""));
    co_await platform::nextFrame();
    show("メニューview");
    co_await platform::nextFrame();
}

void gamefront::ジョイント画面表示() {
    レクタングル表示();
    // The menu writes the place name into this same text area, so the stage number has to be set
    // again each time this screen opens.
    if (auto* t = TextArea::Find("場所テキスト")) t->settext(GameStat::get値("ステージ", "1"));
    show("ジョイントview");
}

void gamefront::レクタングル表示() {
    if (auto* b = com::zelkora::ad::Ad::getバナー("レクタングル")) b->show();
}

void gamefront::レクタングル非表示() {
    if (auto* b = com::zelkora::ad::Ad::getバナー("レクタングル")) b->hide();
}

void gamefront::onTap閉じるボタンinメニュー(SceneObject&) {
    Log::info("1");
    GameEnv::se再生(shell_sound::cancel);
    if (UIViews) UIViews->hide();
    // Runs after the views are told to hide; the callback is optional and may be empty.
    if (onゲーム画面復帰) onゲーム画面復帰();
}

// ---------------------------------------------------------------- buttons

int gamefront::ジョイント待ち秒数() { return front_settings::整数設定("ジョイント待ち", 1); }

platform::Sequence gamefront::onTapジョイント表示(SceneObject&) {
    if (押した) co_return;
    // Set before the wait, so a second tap during the delay returns at once instead of opening the
    // screen twice.
    押した = true;
    co_await platform::waitSeconds(ジョイント待ち秒数());
    ジョイント画面表示();
}

void gamefront::onTapホームボタン(SceneObject&) {
    レクタングル非表示();
    GameEnv::se再生(shell_sound::ok);
    GameEnv::シーン移動("title");
}

void gamefront::onTapSelectボタン(SceneObject&) {
    レクタングル非表示();
    GameEnv::se再生(shell_sound::ok);
    // Adds the selection scene rather than moving to it, unlike the home button.
    GameEnv::シーン追加("select");
}

void gamefront::onTapNext(SceneObject&) {
    レクタングル非表示();
    GameEnv::se再生(shell_sound::ok);
    const std::string stage = GameStat::get値("ステージ", "1");
    const auto n = platform::parseWholeNumber(stage);
    if (!n) {
        // Only the game writes it, as decimal text; the home and select buttons still lead on.
        Log::warning("ステージが整数ではないので次のステージが分かりません ステージ=" + stage);
        return;
    }
    // Stage "3" leads to "st4"; with no stage stored, the default "1" leads to "st2".
    GameEnv::シーン移動("st" + std::to_string(*n + 1));
}

void gamefront::onTapリトライ(SceneObject&) {
    レクタングル非表示();
    GameEnv::se再生(shell_sound::ok);
    // The stored text is joined on as it is, with no parsing: "3" gives "st3".
    GameEnv::シーン移動("st" + GameStat::get値("ステージ", "1"));
}

void gamefront::onTapリトライ_2(SceneObject&) {
    レクタングル非表示();
    GameEnv::se再生(shell_sound::ok);
    // Goes back to the first stage whatever the current one is.
    GameEnv::シーン移動("st1");
}

void gamefront::onTapバグ報告(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    const std::string address = platform::Prefs::getString("バグ報告アドレス", "");
    // The address is the server's text: anything more than one plain address could write the mail for us.
    if (!platform::OpenUrl::isPlainMailAddress(address)) {
        Log::warning("バグ報告アドレスがメールアドレスではないので開きません address=" + address);
        return;
    }
    // The subject holds Japanese text, brackets and colons, so it is escaped to fit into a mailto
    // link.
    platform::OpenUrl::open("mailto:" + address + "?subject=" + platform::OpenUrl::escape(バグ報告件名));
}

void gamefront::onTapレビューボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    // The default stands in just for an absent key; a stored value that is no web address is
    // refused below, not replaced by the default.
    const std::string url = platform::Prefs::getString("レビューURL", デフォルトレビューURL);
    if (!platform::OpenUrl::isWebAddress(url)) {
        Log::warning("http/https以外のURLは開きません url=" + url);
        return;
    }
    platform::OpenUrl::open(url);
}

// ---------------------------------------------------------------- kept, unused

void gamefront::メニュー画面表示() { startSequence(playメニュー画面表示()); }

platform::Sequence gamefront::playオールクリア画面表示() {
    co_await platform::nextFrame();
    show("オールクリアview");
    co_await platform::nextFrame();
}

void gamefront::howto表示() { startSequence(playhowto表示()); }

platform::Sequence gamefront::playhowto表示() {
    show("howtoview");
    co_await platform::nextFrame();
}

void gamefront::onTaphowto閉じるボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::cancel);
    // Switches the view without going through playメニュー画面表示(), so the place text keeps what it last
    // held.
    show("メニューview");
}
