/*
 * Connects twelve scene objects to tap handlers that each hand a fixed item name to 取得. That one
 * method does the work: sound, item box, saved flag and close-up. アイテム初期設定 must run once the
 * objects exist, and it supplies the stage base through which box and close-up are reached.
 */
#include "shell/stage/SharedItems.h"

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "shell/Sounds.h"
#include "shell/stage/gamebase.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

commonItems* commonItems::instance = nullptr;

void commonItems::awake() { instance = this; }

void commonItems::onDestroy() {
    // A later component may have replaced this one in awake(); its entry is left alone.
    if (instance == this) instance = nullptr;
}

void commonItems::アイテム初期設定(gamebase& g) {
    基礎 = platform::handleOf(&g);
    using Handler = void (commonItems::*)(SceneObject&);
    static constexpr Handler handlers[] = {
        &commonItems::onTapコイン,         &commonItems::onTap見取り図,         &commonItems::onTapトランプの模様,
        &commonItems::onTap文字の書かれた紙, &commonItems::onTapドライバー,       &commonItems::onTap数字の書かれたメモ,
        &commonItems::onTap缶切り,         &commonItems::onTap電球,             &commonItems::onTapロッカールームの鍵,
        &commonItems::onTapカラーシート,     &commonItems::onTap割引チケット,       &commonItems::onTapDINERの鍵};
    // Checks the count alone. The order has to be kept by hand, as handlers[i] is bound to 対象[i].
    static_assert(std::size(handlers) == std::size(対象));
    for (size_t i = 0; i < std::size(対象); ++i) {
        SceneObject* so = SceneObject::Find(対象[i]);
        if (!so) continue;
        so->onClick([self = platform::handleOf(this), h = handlers[i]](SceneObject& me) {
            if (commonItems* c = self.get()) (c->*h)(me);
        });
    }
}

void commonItems::取得(const std::string& name) {
    GameEnv::se再生(shell_sound::get);
    gamebase* g = 基礎.get();
    // For コイン the box entry and close-up are アップコイン and the flag is コイン_取得. If the base is gone,
    // the sound and flag still happen.
    const std::string item = "アップ" + name;
    if (g && g->itembox) g->itembox->setitem(item, 画像パス);
    GameStat::set状態(name + "_取得", true);
    if (g && g->UpViews) g->UpViews->showTop(item);
}

void commonItems::onTapコイン(SceneObject&) { 取得("コイン"); }
void commonItems::onTap見取り図(SceneObject&) { 取得("見取り図"); }
void commonItems::onTapトランプの模様(SceneObject&) { 取得("トランプの模様"); }
void commonItems::onTap文字の書かれた紙(SceneObject&) { 取得("文字の書かれた紙"); }
void commonItems::onTapドライバー(SceneObject&) { 取得("ドライバー"); }
void commonItems::onTap数字の書かれたメモ(SceneObject&) { 取得("数字の書かれたメモ"); }
void commonItems::onTap缶切り(SceneObject&) { 取得("缶切り"); }
void commonItems::onTap電球(SceneObject&) { 取得("電球"); }
void commonItems::onTapロッカールームの鍵(SceneObject&) { 取得("ロッカールームの鍵"); }
void commonItems::onTapカラーシート(SceneObject&) { 取得("カラーシート"); }
void commonItems::onTap割引チケット(SceneObject&) { 取得("割引チケット"); }
void commonItems::onTapDINERの鍵(SceneObject&) { 取得("DINERの鍵"); }
