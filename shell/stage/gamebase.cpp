/*
 * Runs what the stages have in common: loading the shared scenes, wiring their buttons, switching
 * footer banners, recording clears and typing out dialogue. If the environment is already set up,
 * awake() loads the shared scenes and start() leads to setup() a frame later. If the stage was
 * launched by itself, the environment scene is loaded first and its success callback does both
 * steps. setup() then stores handles to the front layer, views and item box, and the later tap and
 * close-up handlers work through these.
 */
#include "shell/stage/gamebase.h"

#include <cmath>
#include <optional>

#include "ads/Ad.h"
#include "framework/env/GameEnv.h"
#include "framework/items/ItemBox.h"
#include "framework/net/Report.h"
#include "framework/net/Util.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "shell/Sounds.h"
#include "shell/front/WholeNumber.h"

using com::zelkora::GameEnv;
using com::zelkora::Util;
using com::zelkora::ad::Ad;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::GameViewsForFront;
using com::zelkora::adv::SceneObject;
using platform::Log;

// Static, so the kind survives a change of stage, and setup() shows the banner that matches it.
std::string gamebase::現在のフッター = "normal";

namespace {

void setActive(const std::string& name, bool b) {
    if (auto* so = SceneObject::Find(name)) so->setアクティブ(b);
}

// The prefix of a line that a count of 16-bit text units covers; a character that does not fit
// whole is left out rather than cut in half.
std::string 先頭(const std::string& s, size_t units) {
    size_t i = 0, used = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the UTF-8 length, and a four-byte character takes two 16-bit units.
        // For one ASCII letter, one kana and one emoji, a limit of 3 keeps the first two: 1 + 1
        // units fit, 2 more do not, and the result is 4 bytes long.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const size_t u = len == 4 ? 2 : 1;
        if (used + u > units) break;
        used += u;
        i += len;
    }
    // A character cut off at the end of the string can push `i` past it, hence the limit.
    return s.substr(0, std::min(i, s.size()));
}

// Must count by the same rule as 先頭, because タイプライター uses this total to step through prefixes. One
// letter, one kana and one emoji make 4.
size_t units16(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n += len == 4 ? 2 : 1;
        i += len;
    }
    return n;
}

Util::Params 通知パラメータ(const std::string& stage) {
    return {{"OS", GameEnv::OS},
            {"バージョン", GameEnv::バージョン},
            {"aid", GameEnv::aid},
            {"固有ID", GameEnv::get固有ID()},
            {"ステージ", stage}};
}

constexpr const char* kClearReport =
    "tollen/stage.php?os=#OS#&version=#バージョン#&aid=#aid#&u=#固有ID#&last_clear_stage=#ステージ#";

}  // namespace

// ---------------------------------------------------------------- creation and set-up

void gamebase::set設定終了(Action a) { onCompleteSetup = std::move(a); }

void gamebase::awake() { startSequence(作成時()); }

void gamebase::start() {
    // A stage launched by itself gets its setup() from the GameEnv callback; starting this
    // sequence too would risk a second one.
    if (!単独起動) startSequence(最初のフレーム());
}

void gamebase::共有シーン読込() {
    GameEnv::シーン追加("MyGameAsset/Scene/gamefront");
    GameEnv::シーン追加("MyGameAsset/Scene/commonitems");
    GameEnv::シーン追加("MyGameAsset/Scene/ui");
}

platform::Sequence gamebase::作成時() {
    // With the environment ready, only the shared scenes are missing; setup() is left to the
    // sequence begun in start().
    if (GameEnv::is設定完了()) {
        共有シーン読込();
        co_return;
    }
    単独起動 = true;
    GameEnv::シーン追加("MyGameAsset/Scene/gameenv");
    co_await platform::nextFrame();
    // Asked for while this stage scene itself was loading, the environment scene lands one
    // frame boundary later than a load asked for in a frame.
    while (!GameEnv::instance && platform::Engine::current().hasPendingSceneOps()) co_await platform::nextFrame();
    auto self = platform::handleOf(this);
    // The environment may finish after this stage is gone, so the callback asks a handle. It
    // requests the shared scenes before the one-frame wait, as setup() looks their objects up by
    // name.
    GameEnv::setup(
        [self] {
            gamebase* me = self.get();
            if (!me) return;
            me->共有シーン読込();
            me->startSequence(me->一フレーム後にsetup());
        },
        [] { Log::error("初期化に失敗しました"); });
}

platform::Sequence gamebase::最初のフレーム() {
    if (!GameEnv::is設定完了()) co_return;
    // Gives the scenes requested in awake() a frame to arrive before setup() searches them.
    co_await platform::nextFrame();
    setup();
}

platform::Sequence gamebase::一フレーム後にsetup() {
    co_await platform::nextFrame();
    setup();
}

void gamebase::bind(const std::string& name, void (gamebase::*handler)(SceneObject&)) {
    // Absent objects are skipped quietly, so binding before the shared scenes have arrived would
    // leave their buttons dead.
    SceneObject* so = SceneObject::Find(name);
    if (!so) return;
    // The shared scenes could outlive this base; a tap then does nothing.
    so->onClick([self = platform::handleOf(this), handler](SceneObject& me) {
        if (gamebase* base = self.get()) (base->*handler)(me);
    });
}

void gamebase::setup() {
    setup_serifu();

    front = {};
    platform::Engine::current().forEachElement([this](platform::Element& e) {
        // The walk has no early exit here, so once a front layer is found the remaining elements
        // are passed over and the first one stays.
        if (front) return;
        if (auto* f = e.getComponent<gamefront>()) front = platform::handleOf(f);
    });
    auto self = platform::handleOf(this);
    if (gamefront* f = front.get()) {
        // Brings the banner back after a front screen has hidden it.
        f->onゲーム画面復帰 = [self] {
            if (gamebase* me = self.get()) me->フッター表示();
        };
    } else {
        Log::error("gamefrontが見つかりません");
    }

    Views = platform::handleOf(GameViews::Find("Views"));
    UpViews = platform::handleOf(GameViewsForFront::Find("UpViews"));
    if (GameViewsForFront* up = UpViews.get()) {
        up->onShow = [self](const std::string& upname) {
            if (gamebase* me = self.get()) me->onShowアップ画面(upname);
        };
    }

    com::zelkora::adv::ui::ItemBox* box = com::zelkora::adv::ui::ItemBox::Find("アイテムボックス");
    // The cast yields null for another kind of item box. That case is logged below, while a stage
    // with no box at all passes silently.
    itembox = platform::handleOf(dynamic_cast<manyItemBox*>(box));
    if (manyItemBox* ib = itembox.get()) {
        ib->onShowCallKicker = [self](const std::string& itemname) {
            if (gamebase* me = self.get()) me->onShowCallアイテムボックス(itemname);
        };
    } else if (box) {
        Log::error("アイテムボックスがmanyItemBoxではありません");
    }

    if (SceneObject* close = SceneObject::Find("閉じるボタン")) {
        close->onClick([self](SceneObject& me) {
            if (gamebase* base = self.get()) base->onTap閉じるボタン(&me);
        });
    }
    bind("HELPボタン", &gamebase::onTapHELPボタン);
    bind("アイテム右ボタン", &gamebase::onTapアイテム右ボタン);
    bind("アイテム左ボタン", &gamebase::onTapアイテム左ボタン);

    if (SceneObject* close = SceneObject::Find("閉じるボタン")) {
        // Truncated first: the shared scenes come fresh with every stage, so the margin is added once.
        const float y = std::trunc(close->rectTransform().anchoredPosition->y);
        // For example, a position of -40.7 is cut to -40, and a margin of 20 then gives -20.
        close->setY(static_cast<float>(static_cast<int>(y) + front_settings::整数設定("広告とボタンの余白", 0)));
    }

    bind("DEBUGボタン", &gamebase::onTapDEBUGボタン);
    フッター表示();
    // Comes last, so the stage's own callback finds the handles, buttons and footer in place. It
    // must be registered before setup() runs.
    if (onCompleteSetup) onCompleteSetup();
}

// ---------------------------------------------------------------- close-ups

void gamebase::onTap閉じるボタン(SceneObject*) {
    setActive("閉じるボタン", false);
    // The item flag is cleared only when a close-up was really showing.
    if (GameViewsForFront* up = UpViews.get(); up && up->表示中か) {
        up->hide();
        アイテムアップ中 = false;
    }
    フッター入換("normal");
}

void gamebase::onShowアップ画面(const std::string&) {
    setActive("閉じるボタン", true);
    フッター入換("normal");
}

void gamebase::onShowCallアイテムボックス(const std::string& itemname) {
    // Closing the dialogue first also brings back the close button that it had hidden, ready for
    // the close-up.
    セリフ閉じる();
    GameViewsForFront* up = UpViews.get();
    if (!up) return;
    // A close-up previously opened from the box is hidden before the next one is shown; otherwise
    // nothing is hidden first.
    if (アイテムアップ中) up->hide();
    up->showTop(itemname);
    アイテムアップ中 = true;
    // Has to follow showTop: onShowアップ画面 switches to "normal", so if it fires during that call an
    // earlier switch to "up" would be undone.
    フッター入換("up");
}

// ---------------------------------------------------------------- footer banners

void gamebase::フッター表示() {
    auto footer = Ad::getバナー("フッター");
    auto footerUp = Ad::getバナー("フッターアップ");
    // One banner is shown and its counterpart hidden; a kind other than "up" counts as normal. A
    // banner that is not available is skipped.
    if (現在のフッター == "up") {
        if (footer) footer->hide();
        if (footerUp) footerUp->show();
    } else {
        if (footer) footer->show();
        if (footerUp) footerUp->hide();
    }
}

void gamebase::フッター入換(const std::string& kind) {
    // Does nothing for an unchanged kind, so it cannot bring back banners hidden by フッターヘッダー非表示;
    // フッター表示 does that.
    if (kind == 現在のフッター) return;
    現在のフッター = kind;
    フッター表示();
}

void gamebase::フッターヘッダー非表示() {
    // Leaves 現在のフッター alone, so the next フッター表示 restores the kind that was in use.
    if (auto footer = Ad::getバナー("フッター")) footer->hide();
    if (auto footerUp = Ad::getバナー("フッターアップ")) footerUp->hide();
}

void gamebase::フッターヘッダー表示() { フッター表示(); }
void gamebase::ゲーム画面復帰() { フッター表示(); }

// ---------------------------------------------------------------- shell buttons

void gamebase::onTapHELPボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    // The banners return through the onゲーム画面復帰 callback that setup() attached.
    フッターヘッダー非表示();
    if (gamefront* f = front.get()) f->startSequence(f->playメニュー画面表示());
}

void gamebase::onTapアイテム右ボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    if (manyItemBox* ib = itembox.get()) ib->アイテム右スライド();
}

void gamebase::onTapアイテム左ボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    if (manyItemBox* ib = itembox.get()) ib->アイテム左スライド();
}

void gamebase::onTap左ボタン(SceneObject&) {
    if (GameViews* v = Views.get()) v->showBefore();
}

void gamebase::onTap右ボタン(SceneObject&) {
    if (GameViews* v = Views.get()) v->showNext();
}

void gamebase::onTapDEBUGボタン(SceneObject&) {
    platform::Element* panel = platform::Engine::current().findActive("DEBUGスクロール");
    if (スクロール表示中) {
        スクロール表示中 = false;
        // The panel is moved aside rather than deactivated, because findActive must find it again
        // on the next tap. The flag list is refreshed on opening only.
        if (panel) panel->getOrAddComponent<platform::RectLayout>().anchoredPosition = {1000, 0};
        return;
    }
    スクロール表示中 = true;
    if (panel) panel->getOrAddComponent<platform::RectLayout>().anchoredPosition = {0, 0};
    if (TextArea* list = TextArea::Find("DEBUGフラグリスト"); list && GameStat::instance)
        list->settext(GameStat::instance->ToString());
}

// ---------------------------------------------------------------- clears

void gamebase::クリア記録() {
    const std::string stageText = GameStat::get値("ステージ", "-1");
    const std::string lastText = GameStat::get値("最終クリア", "-1");
    const std::optional<int> s = platform::parseWholeNumber(stageText);
    const std::optional<int> l = platform::parseWholeNumber(lastText);
    // Never written so by the game; a damaged value is kept as it is rather than overwritten.
    if (!s) {
        Log::error("クリア記録: ステージが整数ではありません value=" + stageText);
        return;
    }
    if (!l) Log::error("クリア記録: 最終クリアが整数ではないので更新しません value=" + lastText);
    Log::info("hhoyuji=" + std::to_string(*s) + "/saigo=" + (l ? std::to_string(*l) : lastText));
    // The record only moves up. Clearing stage 3 with 2 recorded writes 3; replaying stage 1
    // afterwards leaves 3 in place, yet the report below still goes out for stage 1.
    if (l && *l < *s) GameStat::set値("最終クリア", std::to_string(*s));
    startSequence(クリア通知(std::to_string(*s)));
}

// The number is taken by value because the sequence can outlive the call, and the caller passes a
// temporary string.
platform::Sequence gamebase::クリア通知(std::string シーン番号) {
    const std::string url = Util::replaceUrl(platform::Settings::get("server") + kClearReport, 通知パラメータ(シーン番号));
    Log::info("urlllll=" + url);
    co_await com::zelkora::sendReport(url);
}

// Sends the same kind of report for a stage the caller names, without touching 最終クリア.
platform::Sequence gamebase::クリア状態通知(std::string stage) {
    const std::string url = Util::replaceUrl(platform::Settings::get("server") + kClearReport, 通知パラメータ(stage));
    Log::info(url);
    co_await com::zelkora::sendReport(url);
}

void gamebase::ジョイント表示() {
    クリア記録();
    フッターヘッダー非表示();
    if (gamefront* f = front.get()) f->ジョイント待ち画面表示();
}

void gamebase::ジョイント表示_2() {
    クリア記録();
    フッターヘッダー非表示();
    if (gamefront* f = front.get()) f->ジョイント待ち画面表示_2();
}

void gamebase::オールクリア表示() {
    フッターヘッダー非表示();
    if (gamefront* f = front.get()) f->オールクリア画面表示();
    クリア記録();
}

void gamebase::クリア表示() {
    GameEnv::se再生(shell_sound::clear);
    クリア記録();
    setActive("クリアボタン", true);
}

// ---------------------------------------------------------------- dialogue

void gamebase::setup_serifu() {
    bind("セリフ送りボタン", &gamebase::onTapセリフ送りボタン);
    bind("セリフ閉じるボタン", &gamebase::onTapセリフ閉じるボタン);
    セリフテキスト = platform::handleOf(TextArea::Find("セリフテキスト"));
}

void gamebase::セリフ閉じる() {
    // Without this check, opening an item with no dialogue on screen would still switch the close
    // button on.
    if (!セリフ表示中) return;
    セリフ表示中 = false;
    setActive("セリフ閉じるボタン", false);
    if (auto* panel = SceneObject::Find("セリフ")) panel->set表示可(false);
    setActive("閉じるボタン", true);
}

void gamebase::セリフセット(const std::string& イベント名) {
    // An unknown event leaves 実行中脚本 empty, which makes a later セリフ表示 return at once.
    実行中脚本 = kyakuhonManager::get脚本情報(イベント名);
    if (!実行中脚本) {
        Log::error("存在しない脚本です イベント名=" + イベント名);
        return;
    }
    セリフ表示();
}

void gamebase::セリフ表示() {
    if (!実行中脚本) return;
    セリフ表示中 = true;
    Log::info("sss");
    if (auto* panel = SceneObject::Find("セリフ")) panel->set表示可(true);
    startSequence(タイプライター());
    // A position of -1 counts as the last line: the dialogue can then be closed, and the advance
    // button and touch cover go away. Other positions show those two and withhold closing.
    const bool last = 実行中脚本->セリフ場所 == -1;
    setActive("セリフ閉じるボタン", last);
    setActive("セリフ送りボタン", !last);
    setActive("タッチ不可カバー", !last);
    setActive("閉じるボタン", false);
}

platform::Sequence gamebase::タイプライター() {
    // The line is copied once, so switching scripts while it is being typed does not change its
    // text.
    const std::string line = 実行中脚本 ? 実行中脚本->getセリフ() : std::string();
    const size_t n = units16(line);
    for (size_t i = 0; i < n; ++i) {
        // A line of 3 units shows prefixes of 0, 1 and 2 units, a frame each, and then the whole
        // line. Where a character takes two units, the prefix that would split it repeats the
        // previous text for a frame.
        if (TextArea* t = セリフテキスト.get()) t->settext(先頭(line, i));
        co_await platform::nextFrame();
    }
    if (TextArea* t = セリフテキスト.get()) t->settext(line);
    co_await platform::nextFrame();
}

void gamebase::onTapセリフ送りボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    // Advancing goes through the same path as the first line, so the buttons are set again for
    // each line.
    セリフ表示();
}

void gamebase::onTapセリフ閉じるボタン(SceneObject&) {
    GameEnv::se再生(shell_sound::cancel);
    セリフ閉じる();
}
