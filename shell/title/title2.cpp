/*
 * Adapts the title to a scene with a stage-select button by replacing the bindings and some
 * handlers, while the first-frame sequence, the house page and the link opening stay those of
 * title. The stage select is added over the title, whereas new game leaves for "st0" directly.
 */
#include "shell/title/title2.h"

#include <array>
#include <utility>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "shell/Sounds.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using platform::Log;

// Separate from title's flag, so a page opened by one variant does not count as shown for the
// other.
bool title2::自社広告自動表示済み = false;

namespace {

constexpr const char* kFirstPlace = "PC室";
constexpr std::array<std::pair<const char*, const char*>, 4> kPlaces{{
    {"PC室", "st1"},
    {"理科室", "st2"},
    {"美術室", "st3"},
    {"調理室", "st4"},
}};

}  // namespace

std::string title2::場所のシーン(const std::string& place) {
    for (const auto& [name, scene] : kPlaces)
        if (place == name) return scene;
    Log::warning(std::string("知らない場所なので") + kFirstPlace + "から続けます 場所=" + place);
    // The front row must stay the one for kFirstPlace, or the warning would name a different place
    // from the scene returned. "美術室" gives "st3"; an unknown name gives "st1".
    return kPlaces.front().second;
}

void title2::ボタン割り当て() {
    // The handlers are not virtual, so the class named in each pointer decides which one runs; the
    // last two are inherited from title.
    bind("select", &title2::onTapselect);
    bind("newgame", &title2::onTapnewgame);
    bind("ぜるこらアプリ", &title2::onTapぜるこらアプリ);
    bind("自社広告閉じる", &title2::onTap自社広告閉じる);
}

void title2::onTapselect(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    GameEnv::シーン追加("select");
}

void title2::onTapnewgame(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    GameEnv::シーン移動("st0");
}

void title2::onTapcontinue(SceneObject&) {
    自社広告を閉じる();
    GameEnv::se再生(shell_sound::ok);
    GameEnv::シーン移動(場所のシーン(platform::Prefs::getString("場所", kFirstPlace)));
}

void title2::onTapYes(SceneObject&) {
    GameEnv::se再生(shell_sound::ok);
    platform::Prefs::setString("場所", kFirstPlace);
    GameStat::allclear();  // its save flushes the store, the place with it
    GameEnv::シーン移動("st0");
}

void title2::onTapNo(SceneObject&) {
    GameEnv::se再生(shell_sound::cancel);
    画面表示("Title");
}
