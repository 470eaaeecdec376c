/*
 * Writes start values over static members of the shell, framework and ad classes, so it needs no
 * object of them. Flags go back to false and the actions become empty, which drops the handlers an
 * earlier run put there. The platform classes hold their own state and are told to reset it
 * themselves.
 */
#include "app/Relaunch.h"

#include "ads/iron/IronInterstatialAttach.h"
#include "ads/iron/IronMovieAttach.h"
#include "ads/nend/NendMovieAttach.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "platform/OpenUrl.h"
#include "platform/sdk/IronSourceSdk.h"
#include "platform/sdk/NendSdk.h"
#include "shell/boot/boot.h"
#include "shell/stage/gamebase.h"
#include "shell/title/title.h"
#include "shell/title/title2.h"

namespace rumowana {

void forgetProcessState() {
    using com::zelkora::GameEnv;
    boot::confloaded = false;
    title::自社広告自動表示済み = false;
    title2::自社広告自動表示済み = false;
    gamebase::現在のフッター = "normal";

    GameEnv::設定完了しているか = false;
    GameEnv::onアプリ一時停止 = {};
    GameEnv::onアプリ再開 = {};
    GameEnv::onシーン移動 = {};
    // Turning the cache off and emptying it are separate steps, and both are needed for a fresh
    // start.
    com::zelkora::adv::SceneObject::キャッシュをする = false;
    com::zelkora::adv::SceneObject::キャッシュリセット();

    namespace ad = com::zelkora::ad;
    ad::IronInterstatialAttach::IronSetuped = false;
    ad::IronMovieAttach::IronSetuped = false;
    ad::IronMovieAttach::onstart = {};
    ad::IronMovieAttach::onerror = {};
    ad::IronMovieAttach::onfinish = {};
    ad::NendMovieAttach::onstart = {};
    ad::NendMovieAttach::onerror = {};
    ad::NendMovieAttach::onfinish = {};
    ad::ZOQIncentiveAttach::onfinish = {};
    platform::IronSourceSdk::reset();
    platform::nend::NendSdk::reset();
    platform::OpenUrl::clear();
}

}  // namespace rumowana
