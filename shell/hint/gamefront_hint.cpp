/*
 * Draws the hint screen from the stored unlock integers and turns a tap on a locked hint into a
 * rewarded ad. A tap shows an open hint at once, refuses one whose predecessors are still locked,
 * and otherwise draws a random number to choose between the two ad kinds. The ad's callback parks
 * its result in `proc`; the following update() runs it, which stores the unlock and redraws the
 * screen. Both ad kinds share one busy flag, so a second rewarded ad cannot start while the first
 * is pending. setup() has to run first, because it connects the buttons and the front layer.
 */
#include "shell/hint/gamefront_hint.h"

#include <memory>

#include "ads/Ad.h"
#include "ads/web/ZOQIncentiveAttach.h"
#include "framework/env/GameEnv.h"
#include "framework/view/TextArea.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "shell/Sounds.h"
#include "shell/front/WholeNumber.h"
#include "shell/front/gamefront.h"
#include "shell/hint/hint.h"

using com::zelkora::GameEnv;
using com::zelkora::ad::Ad;
using platform::Log;

// These strings end up in stored preference keys, so changing one would make unlocks saved under
// the old name read as locked.
const char* 種類名(ヒント種類 種類) {
    switch (種類) {
        case ヒント種類::ヒント1: return "ヒント1";
        case ヒント種類::ヒント2: return "ヒント2";
        case ヒント種類::ヒント3: return "ヒント3";
    }
    return "ヒント1";
}

namespace {

// The enum's values double as positions in kButtons and in the state and text arrays; reordering
// the enum means reordering all of them.
int index(ヒント種類 種類) { return static_cast<int>(種類); }

// The button of each kind and its locked and unlocked pictures.
struct ButtonPictures {
    const char* object;
    const char* locked;
    const char* unlocked;
};
// Rows follow the enum order, since index() picks them: ヒント2 is 1 and so takes the second row.
constexpr ButtonPictures kButtons[3] = {
    {"ヒントボタン", "Images/Stage/ui/btn_hint_1", "Images/Stage/ui/btn_hint_1_free"},
    {"ヒントボタン2", "Images/Stage/ui/btn_hint_2", "Images/Stage/ui/btn_hint_2_free"},
    {"ヒントボタン3", "Images/Stage/ui/btn_hint_3", "Images/Stage/ui/btn_hint_3_free"},
};

}  // namespace

// Both 親 and the close handler keep a plain pointer to `front`, so it must outlive their use.
// Objects that the scene lacks are skipped.
void gamefront_hint::setup(gamefront& front) {
    親 = &front;
    if (auto* close = SceneObject::Find("閉じるボタンinヒント"))
        close->onClick([f = &front](SceneObject& me) { f->onTap閉じるボタンinメニュー(me); });
    const ヒント種類 kinds[3] = {ヒント種類::ヒント1, ヒント種類::ヒント2, ヒント種類::ヒント3};
    for (ヒント種類 k : kinds)
        if (auto* b = SceneObject::Find(kButtons[index(k)].object))
            b->onClick([this](SceneObject& self, ヒント種類 種類) { onTapヒントボタン(self, 種類); }, k);
}

void gamefront_hint::update() {
    if (!proc) return;
    // The closure is taken out before it runs, so it runs once and may itself store a new `proc`
    // for a later frame. A moved-from std::function has an unspecified state, hence the explicit
    // reset.
    auto run = std::move(proc);
    proc = nullptr;
    run();
}

void gamefront_hint::テキスト表示(const std::string& text) {
    if (auto* t = TextArea::Find("ヒントテキスト")) t->settext(text);
}

// ---------------------------------------------------------------- the screen

void gamefront_hint::ヒント画面表示(const std::string& ヒント名) {
    if (親 && 親->UIViews) 親->UIViews->show("ヒントview", false);
    // Button taps carry just the kind, so the id is remembered here for onTapヒントボタン.
    表示中のヒント名 = ヒント名;
    ヒント画面描画(ヒント名, ヒント種類::ヒント1);
}

// Reads the states and texts afresh on each call, so calling it after an unlock is enough to bring
// the new picture and text up.
void gamefront_hint::ヒント画面描画(const std::string& ヒント名, ヒント種類 種類) {
    const auto states = ヒント状況取得(ヒント名);
    const auto texts = ヒント内容取得(ヒント名);
    for (int i = 0; i < 3; ++i) {
        auto* button = SceneObject::Find(kButtons[i].object);
        if (!button) continue;
        try {
            button->set画像(states[i] == 0 ? kButtons[i].locked : kButtons[i].unlocked);
        } catch (const platform::ResourceError& e) {
            // A missing picture leaves the old one; the text below still tells the player.
            Log::warning(std::string("ヒントボタンの画像がありません: ") + e.what());
        }
    }
    // The text of a locked hint is not shown: with states {1, 0, 0}, ヒント1 gives its text while
    // ヒント2 and ヒント3 do not.
    テキスト表示(states[index(種類)] == 1 ? texts[index(種類)] : "");
}

void gamefront_hint::onTapヒントボタン(SceneObject&, ヒント種類 種類) {
    GameEnv::se再生(shell_sound::ok);
    // The checks run from open to blocked to ad. With states {1, 0, 0}, tapping ヒント1 redraws its
    // text, ヒント2 passes both order checks and leads to an ad, and ヒント3 stops at the message asking
    // for hints 1 and 2.
    const auto states = ヒント状況取得(表示中のヒント名);
    if (states[index(種類)] == 1) {
        ヒント画面描画(表示中のヒント名, 種類);
        return;
    }
    if (種類 == ヒント種類::ヒント2 && states[0] == 0) {
        テキスト表示(未ヒント1テキスト);
        return;
    }
    if (種類 == ヒント種類::ヒント3 && (states[0] == 0 || states[1] == 0)) {
        テキスト表示(未ヒント12テキスト);
        return;
    }
    const int r = platform::Random::range(0, 100);
    // A ratio of 30 sends draws 0 to 29 to the web ad and 30 to 99 to the video; the default of
    // 100 always picks the web ad. If the chosen ad is unavailable, the other is not tried.
    if (r < ZOQ比率()) ZOQ広告報酬(表示中のヒント名, 種類);
    else 動画広告報酬(表示中のヒント名, 種類);
}

int gamefront_hint::ZOQ比率() { return front_settings::整数設定("広告報酬ZOQ比率", 100); }

// ---------------------------------------------------------------- unlock store

std::string gamefront_hint::開放キー(const std::string& ヒント名, ヒント種類 種類) { return ヒント名 + 種類名(種類); }

int gamefront_hint::ヒント状況取得(const std::string& ヒント名, ヒント種類 種類) {
    return platform::Prefs::getInt(開放キー(ヒント名, 種類), 0);
}

std::array<int, 3> gamefront_hint::ヒント状況取得(const std::string& ヒント名) {
    // The order must match index(), as callers pick the elements by kind.
    return {ヒント状況取得(ヒント名, ヒント種類::ヒント1), ヒント状況取得(ヒント名, ヒント種類::ヒント2),
            ヒント状況取得(ヒント名, ヒント種類::ヒント3)};
}

std::array<std::string, 3> gamefront_hint::ヒント内容取得(const std::string& ヒント名) {
    return {hint::getヒント1(ヒント名), hint::getヒント2(ヒント名), hint::getヒント3(ヒント名)};
}

void gamefront_hint::ヒント開放(const std::string& ヒント名, ヒント種類 種類) {
    const std::string key = 開放キー(ヒント名, 種類);
    Log::info("動画DEBUG ヒント開放=" + ヒント名);
    Log::info("動画DEBUG ヒント開放=" + key);
    // Set before the save, so a redraw in this run reads 1 even when writing to disk fails.
    platform::Prefs::setInt(key, 1);
    try {
        platform::Prefs::save();
    } catch (const platform::PrefsWriteError& e) {
        // The hint stays open for this run; the next unlock or setting write tries the disk again.
        Log::error("ヒントの開放を保存できませんでした key=" + key + " " + e.what());
    }
}

void gamefront_hint::onFinishインセンティブ(const std::string& 解放ヒント名, ヒント種類 種類) {
    // The unlock has to come first: the redraw reads the stored state and would otherwise still
    // find the hint locked.
    ヒント開放(解放ヒント名, 種類);
    ヒント画面描画(解放ヒント名, 種類);
}

// ---------------------------------------------------------------- the two ads

// The ads keep their actions class-wide, beyond this screen's life: every action reaches the
// screen through a handle and does nothing once the front layer is gone.

void gamefront_hint::動画広告報酬(const std::string& 解放ヒント名, ヒント種類 種類) {
    Log::info("動画広告報酬開始");
    auto* ad = Ad::get動画広告("ヒント動画");
    // Both early returns come before the busy flag is raised, so they leave nothing to undo and a
    // later tap can try again.
    if (!ad) {
        Log::info("動画DEBUG ad=null");
        return;
    }
    if (広告報酬実行中) {
        Log::info("動画DEBUG 広告報酬実行中でキャンセル");
        return;
    }
    // Stays up until a finish, skip or error closure lowers it in update(); a new outcome path
    // must lower it too, or no further rewarded ad could start.
    広告報酬実行中 = true;
    Log::info("動画DEBUG 広告報酬実行中 = true");

    const auto self = platform::handleOf(this);
    // The parameter may refer to 表示中のヒント名, which changes when another hint is opened. The copy
    // keeps the reward tied to the hint the ad was started for.
    const std::string id = 解放ヒント名;
    ad->setOnFinish([self, id, 種類](bool skipped) {
        gamefront_hint* h = self.get();
        if (!h) return;
        // The screen is not touched inside the ad's callback. `proc` holds a single closure, so
        // one stored later, before update() runs, replaces this one.
        h->proc = [self, id, 種類, skipped] {
            gamefront_hint* s = self.get();
            if (!s) return;
            if (skipped) {
                Log::info("スキップされました");
                s->広告報酬実行中 = false;
                s->テキスト表示(動画キャンセルテキスト);
                return;
            }
            Log::info("動画DEBUG setOnFinish");
            s->広告報酬実行中 = false;
            s->onFinishインセンティブ(id, 種類);
            Log::info("動画DEBUG 広告報酬実行中 = false");
        };
    });
    auto onError = std::make_shared<std::function<void()>>([self] {
        gamefront_hint* s = self.get();
        if (!s) return;
        Log::info("動画DEBUG 広告報酬実行中 = false");
        s->広告報酬実行中 = false;
        s->テキスト表示(動画エラーテキスト);
    });
    ad->setOnError([self, onError] {
        // Copies the shared closure instead of moving it, so the error callback can fire again and
        // still have something to hand over.
        if (gamefront_hint* h = self.get()) h->proc = *onError;
    });
    platform::Prefs::setString("広告報酬発生", "yes");
    Log::info("動画DEBUG ad.show");
    ad->show();
}

void gamefront_hint::ZOQ広告報酬(const std::string& 解放ヒント名, ヒント種類 種類) {
    Log::info("ZOQ広告報酬開始");
    auto* ad = Ad::getインセンティブ広告();
    if (!ad) {
        Log::info("ZOQ広告DEBUG ad=null");
        return;
    }
    // This is the same flag the video uses, so a pending ad of either kind blocks the other.
    if (広告報酬実行中) {
        Log::info("ZOQ広告DEBUG 広告報酬実行中でキャンセル");
        return;
    }
    広告報酬実行中 = true;
    Log::info("ZOQ広告DEBUG 広告報酬実行中 = true");

    const auto self = platform::handleOf(this);
    const std::string id = 解放ヒント名;
    ad->setOnFinish([self, id, 種類](bool skipped) {
        gamefront_hint* h = self.get();
        if (!h) return;
        h->proc = [self, id, 種類, skipped] {
            gamefront_hint* s = self.get();
            if (!s) return;
            Log::info("ZOQ広告DEBUG setOnFinish");
            // A skipped web ad lowers the flag and unlocks nothing; unlike a skipped video, it
            // leaves the text area as it was.
            if (skipped) {
                Log::info("スキップされました");
                s->広告報酬実行中 = false;
                return;
            }
            s->広告報酬実行中 = false;
            s->onFinishインセンティブ(id, 種類);
            Log::info("ZOQ広告DEBUG 広告報酬実行中 = false");
        };
    });
    auto onError = std::make_shared<std::function<void()>>([self] {
        gamefront_hint* s = self.get();
        if (!s) return;
        Log::info("ZOQ広告DEBUG 広告報酬実行中 = false");
        s->広告報酬実行中 = false;
        s->テキスト表示(ZOQエラーテキスト);
    });
    ad->setOnError([self, onError] {
        if (gamefront_hint* h = self.get()) h->proc = *onError;
    });
    platform::Prefs::setString("広告報酬発生", "yes");
    Log::info("ZOQ広告DEBUG ad.show");
    ad->show();
}
