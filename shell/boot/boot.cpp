/*
 * Drives start-up through two flags that update() polls: the first-frame sequence sets アニメ再生完了,
 * and the setup callback sets the static confloaded. The move to the next scene needs both. The
 * same callback also creates the ads and installs the resume handler.
 */
#include "shell/boot/boot.h"

#include "ads/Ad.h"
#include "framework/env/GameEnv.h"
#include "framework/net/Report.h"
#include "framework/net/Util.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

using com::zelkora::GameEnv;
using com::zelkora::Util;
using com::zelkora::ad::Ad;
using platform::Log;

bool boot::confloaded = false;

void boot::awake() { GameEnv::シーン追加("MyGameAsset/Scene/gameenv"); }

void boot::start() { startSequence(最初のフレーム()); }

void boot::update() {
    if (アニメ再生完了 && confloaded) GameEnv::シーン移動(次のシーン名);
}

platform::Sequence boot::最初のフレーム() {
    co_await platform::nextFrame();
    アニメ再生完了 = true;
    // confloaded is static and outlives the component, so a later visit to the start scene stops
    // here, with no second setup or report.
    if (confloaded) co_return;
    GameEnv::setup(&boot::設定完了, &boot::エラー表示);
    // update() tests just the two flags, so the scene change does not depend on this report.
    co_await インストール通知();
    co_await platform::nextFrame();
}

void boot::設定完了() {
    confloaded = true;
    GameEnv::setフレームレート(24);
    バナー広告作成();
    インターステシャル広告作成();
    動画広告作成();
    if (Ad::instance) Ad::instance->インセンティブ広告作成();
    GameEnv::onアプリ再開 = 再開ハンドラ();
}

const std::function<void()>& boot::再開ハンドラ() {
    static const std::function<void()> handler = [] {
        if (platform::Prefs::getString("adenable", "off") == "off") return;
        // Worked case: with the flag at "yes", the first return shows nothing and resets it to
        // "no"; the next return shows the interstitial.
        if (platform::Prefs::getString("広告報酬発生", "no") != "yes") {
            if (auto ad = Ad::getインターステシャル("起動後インターステシャル")) ad->show();
            return;
        }
        // The return from a rewarded ad the hint screen started: that one shows nothing.
        platform::Prefs::setString("広告報酬発生", "no");
        Log::info("広告報酬発生直後は再開イベントが発生しちゃう。インターステシャルは表示しない");
    };
    return handler;
}

platform::Sequence boot::インストール通知() {
    const Util::Params params{{"OS", GameEnv::OS},
                              {"バージョン", GameEnv::バージョン},
                              {"aid", GameEnv::aid},
                              {"固有ID", GameEnv::get固有ID()}};
    // Nothing is put between the two parts, so the "server" setting must end with its own slash.
    const std::string url = Util::replaceUrl(
        platform::Settings::get("server") + "tollen/i.php?os=#OS#&version=#バージョン#&aid=#aid#&u=#固有ID#", params);
    co_await com::zelkora::sendReport(url);
}

void boot::エラー表示() { Log::info("ローディングに失敗した。アプリを起動しません。"); }

void boot::バナー広告作成() {
    if (!Ad::instance) return;
    for (const char* name : {"フッター", "フッターアップ", "レクタングル"}) Ad::instance->バナー作成(name);
}

void boot::インターステシャル広告作成() {
    if (Ad::instance) Ad::instance->インターステシャル作成("起動後インターステシャル");
}

void boot::動画広告作成() {
    if (Ad::instance) Ad::instance->動画広告作成("ヒント動画");
}
