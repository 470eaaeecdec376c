/*
 * Turns the saved last clear into the state of the stage buttons, once, when the component starts.
 * A tap then moves to the chosen stage's scene, while the back button removes this scene and
 * leaves the rest running.
 */
#include "shell/title/select.h"

#include <optional>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "shell/Sounds.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using platform::Log;

int select::最終クリア() const {
    // A missing record reads as "0", which opens stage 1 without the warning.
    const std::string text = GameStat::get値(記録キー_, "0");
    const std::optional<int> last = platform::parseWholeNumber(text);
    if (!last) {
        Log::warning("クリア記録が整数ではないのでクリアなしとして扱います " + 記録キー_ + "=" + text);
        return 0;
    }
    return *last;
}

void select::start() {
    const int last = 最終クリア();
    for (int p = 1; p <= ステージ数_; ++p) {
        const std::string st = "st" + std::to_string(p);
        if (auto* mark = SceneObject::Find(st + "clear")) mark->setアクティブ(last >= p);
        if (auto* button = SceneObject::Find(st)) {
            // Written as p - 1 <= last so that no record near the int limit can overflow.
            const bool open = p - 1 <= last;
            // With a last clear of 3, stages 1 to 4 open and marks 1 to 3 show. onTapst does not
            // check the record again, so the lock rests on this call.
            button->setタップ可(open);
            button->setアルファ(open ? 1.0f : 0.5f);
            button->onClick([this](SceneObject& me, const std::string& stnum) { onTapst(me, stnum); },
                            std::to_string(p));
        }
    }
    if (auto* back = SceneObject::Find("戻る")) back->onClick([this](SceneObject& me) { onTap戻る(me); });
}

void select::onTapst(SceneObject&, const std::string& stnum) {
    GameEnv::se再生(shell_sound::ok);
    GameEnv::シーン移動("st" + stnum);
}

void select::onTap戻る(SceneObject&) {
    GameEnv::シーン削除("select");
    GameEnv::se再生(shell_sound::cancel);
}
