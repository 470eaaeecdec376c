#include "stages/template/StageScript.h"

#include <climits>
#include <exception>
#include <type_traits>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using platform::Log;

namespace stagekit {

StageScript::StageScript(RoomInfo room) : room_(std::move(room)) {}

// ---------------------------------------------------------------- start

void StageScript::awake() {
    基礎 = &element().getOrAddComponent<gamebase>();
    // The base calls this last in its own set-up, once the shared scenes and their parts are found.
    基礎->set設定終了([self = platform::handleOf(this)] {
        if (StageScript* me = self.get()) {
            me->baseReady_ = true;
            me->setup();
        }
    });
}

void StageScript::setup() {
    if (!baseReady_) {
        Log::error("StageScript: 基礎の設定が終わる前のsetupは行いません name=" + objectName());
        return;
    }
    if (setUp_) {
        Log::warning("StageScript: setupは一度だけです name=" + objectName());
        return;
    }
    setUp_ = true;
    beforeSetup();
    GameStat::set値("ステージ", room_.stage);
    Bindings all;
    all.push_back({"HELPTESTボタン", PlainHandler([this](SceneObject& me) { onTapHELPTESTボタン(me); })});
    append(all, bindings());
    bindAll(all);
    画面描画();
}

void StageScript::bindAll(const Bindings& all) {
    std::set<std::string> seen;
    const auto self = platform::handleOf(this);
    for (const Binding& b : all) {
        // One handler per object: a second row for the same name is a fault of the room's table.
        if (!seen.insert(b.objectName).second) {
            Log::error("StageScript: 同じオブジェクトに二つ目のハンドラがあります。最初のものを残します name=" + b.objectName);
            continue;
        }
        SceneObject* so = SceneObject::Find(b.objectName);
        if (!so) {
            Log::warning("StageScript: ハンドラを付けるオブジェクトがありません name=" + b.objectName);
            continue;
        }
        std::visit(
            [&](const auto& h) {
                using H = std::decay_t<decltype(h)>;
                if (!h) {
                    Log::error("StageScript: 空のハンドラです name=" + b.objectName);
                    return;
                }
                // Zones may outlive the script in a scene of another owner; a tap then does nothing.
                if constexpr (std::is_same_v<H, PlainHandler>) {
                    so->onClick([self, h](SceneObject& me) {
                        if (self.get()) h(me);
                    });
                } else {
                    so->onClickCoroutine([self, h](SceneObject& me) -> platform::Sequence {
                        if (!self.get()) return {};
                        return h(me);
                    });
                }
            },
            b.handler);
    }
}

// ---------------------------------------------------------------- redraw

void StageScript::画面描画() {
    beforeHint();
    changeHint(room_.firstHint);
    firstView();
    for (const RedrawBlock& b : redrawBlocks()) {
        if (!b.replay || !GameStat::get状態(b.flag, false)) continue;
        // One broken block must not keep the later steps from coming back.
        try {
            b.replay();
        } catch (const std::exception& e) {
            Log::error("画面描画: ブロックが失敗しました flag=" + b.flag + " " + e.what());
        }
    }
    afterRedraw();
}

void StageScript::openingOrWall(const std::string& doneFlag, const std::string& music, const std::string& wall,
                                const std::string& opening) {
    if (GameStat::get状態(doneFlag, false)) {
        GameEnv::bgm再生(music);
        showWall(wall);
    } else {
        showWall(opening);
    }
}

// ---------------------------------------------------------------- hint

void StageScript::changeHint(const HintId& id) {
    const auto v = id.resolve();
    if (!v) return;
    if (!HintId::wellFormed(*v)) Log::warning("StageScript: ヒントIDが4桁の数字ではありません id=" + *v);
    help_str = *v;
    setActive("ヒントボタン", true);
    setActive("ヒントボタン2", true);
    setActive("ヒントボタン3", room_.noThirdHint.count(*v) == 0);
}

std::function<void(const std::string&)> StageScript::hintChange() {
    return [self = platform::handleOf(this)](const std::string& id) {
        if (StageScript* me = self.get()) me->changeHint(id);
    };
}

void StageScript::onTapHELPTESTボタン(SceneObject&) {
    gamefront* f = 基礎 ? 基礎->front.get() : nullptr;
    if (f && f->ヒント画面) f->ヒント画面->ヒント画面表示(help_str);
}

// ---------------------------------------------------------------- objects, views, items

void StageScript::setActive(const std::string& name, bool b) {
    if (SceneObject* so = SceneObject::Find(name)) so->setアクティブ(b);
}

void StageScript::setShown(const std::string& name, bool b) {
    if (SceneObject* so = SceneObject::Find(name)) so->set表示可(b, false);
}

std::shared_ptr<std::vector<std::string>> StageScript::orderList(const std::string& view) {
    auto& list = orderLists_[view];
    if (!list) list = std::make_shared<std::vector<std::string>>(1, view);
    return list;
}

void StageScript::showWall(const std::string& view) {
    auto* views = 基礎 ? 基礎->Views.get() : nullptr;
    if (!views) return;
    views->set順序(orderList(view));
    views->show(view, false);
}

void StageScript::showCloseUp(const std::string& closeUp) {
    if (auto* up = 基礎 ? 基礎->UpViews.get() : nullptr) up->showTop(closeUp);
}

void StageScript::putItem(const std::string& x) {
    auto* box = 基礎 ? 基礎->itembox.get() : nullptr;
    if (!box) return;
    // A picture missing from the catalogue leaves the box as it was; the step goes on.
    try {
        box->setitem(itemName(x), itemPicture(x));
    } catch (const platform::ResourceError& e) {
        Log::error("StageScript: アイテムの画像がありません name=" + itemName(x) + " " + e.what());
    }
}

void StageScript::dropItem(const std::string& x) {
    if (auto* box = 基礎 ? 基礎->itembox.get() : nullptr) box->deleteitem(itemName(x));
}

// ---------------------------------------------------------------- shapes

Binding StageScript::move(const Move& row) {
    return {row.zone, PlainHandler([this, view = row.view](SceneObject&) { showWall(view); })};
}

Binding StageScript::lookCloser(const LookCloser& row) {
    return {row.zone, PlainHandler([this, closeUp = row.closeUp](SceneObject&) { showCloseUp(closeUp); })};
}

Binding StageScript::take(const Take& row) {
    return {row.zone, PlainHandler([this, row](SceneObject&) { takeItem(row); })};
}

void StageScript::takeItem(const Take& row) {
    GameEnv::se再生("get");
    putItem(row.item);
    GameStat::set状態(itemKey(row.item), true);
    setActive(row.zone, false);
    setShown(row.picture, false);
    for (const std::string& p : row.alsoHidden) setShown(p, false);
    showCloseUp(itemName(row.item));
    changeHint(row.hint);
}

Bindings StageScript::combine(const Combine& row) {
    return {{combineZone(row.a), PlainHandler([this, row](SceneObject&) { combineItems(row, row.b); })},
            {combineZone(row.b), PlainHandler([this, row](SceneObject&) { combineItems(row, row.a); })}};
}

void StageScript::combineItems(const Combine& row, const std::string& required) {
    auto* box = 基礎 ? 基礎->itembox.get() : nullptr;
    if (!box || box->選択中アイテム名 != itemName(required)) return;
    dropItem(row.a);
    dropItem(row.b);
    GameEnv::se再生("get");
    putItem(row.result);
    GameStat::set状態(itemKey(row.result), true);
    // Shown, not stacked: closing the result goes back to the wall.
    if (auto* up = 基礎->UpViews.get()) up->show(itemName(row.result), false);
    changeHint(row.hint);
}

Bindings StageScript::reveal(const Reveal& row) {
    return {{row.opener, PlainHandler([this, row](SceneObject&) {
                 showCloseUp(row.closeUp);
                 setShown(row.frame, false);
                 setActive(row.uncover, true);
                 if (!row.gated.empty()) setActive(row.gated, false);
             })},
            {row.uncover, PlainHandler([this, row](SceneObject&) {
                 setShown(row.frame, true);
                 setActive(row.uncover, false);
                 if (!row.gated.empty()) setActive(row.gated, true);
             })}};
}

Binding StageScript::textPages(const TextPages& row) {
    return {row.zone, PlainHandler([this, row](SceneObject&) { turnPage(row); })};
}

void StageScript::turnPage(const TextPages& row) {
    if (!row.counter) {
        Log::error("StageScript: ページの数え値がありません zone=" + row.zone);
        return;
    }
    GameEnv::se再生("ok");
    int& k = *row.counter;
    const int n = static_cast<int>(row.pages.size());
    if (k >= 1 && k < n) {
        setShown(row.pages[k - 1], false);
        setShown(row.pages[k], true);
    } else if (n > 0 && k == n) {
        setShown(row.pages[k - 1], false);
        if (row.finish) row.finish();
    }
    if (k < INT_MAX) ++k;
}

Binding StageScript::allClear(const AllClear& row) {
    return {row.zone, SequenceHandler([this, row](SceneObject&) { return allClearSequence(row); })};
}

platform::Sequence StageScript::allClearSequence(AllClear row) {
    const auto self = platform::handleOf(this);
    if (基礎) 基礎->セリフ閉じる();
    // Off at once, so a second tap cannot start the ending twice.
    setActive(row.zone, false);
    GameEnv::bgm停止(row.music);
    GameEnv::se再生("clear");
    co_await platform::waitSeconds(row.wait);
    if (!self.get()) co_return;
    if (基礎) 基礎->onTap閉じるボタン(nullptr);
    showWall(row.endingView);
}

// ---------------------------------------------------------------- redraw blocks

RedrawBlock StageScript::replay(const Take& row) {
    return {itemKey(row.item), [this, row] {
                putItem(row.item);
                setActive(row.zone, false);
                setShown(row.picture, false);
                for (const std::string& p : row.alsoHidden) setShown(p, false);
                changeHint(row.hint);
            }};
}

RedrawBlock StageScript::replay(const Combine& row) {
    return {itemKey(row.result), [this, row] {
                dropItem(row.a);
                dropItem(row.b);
                putItem(row.result);
                changeHint(row.hint);
            }};
}

RedrawBlock StageScript::block(std::string flag, std::vector<Change> changes) {
    return {std::move(flag), [changes = std::move(changes)] {
                for (const Change& c : changes)
                    if (c) c();
            }};
}

StageScript::Change StageScript::on(std::string name) {
    return [this, name = std::move(name)] { setActive(name, true); };
}
StageScript::Change StageScript::off(std::string name) {
    return [this, name = std::move(name)] { setActive(name, false); };
}
StageScript::Change StageScript::show(std::string name) {
    return [this, name = std::move(name)] { setShown(name, true); };
}
StageScript::Change StageScript::hide(std::string name) {
    return [this, name = std::move(name)] { setShown(name, false); };
}
StageScript::Change StageScript::put(std::string item) {
    return [this, item = std::move(item)] { putItem(item); };
}
StageScript::Change StageScript::drop(std::string item) {
    return [this, item = std::move(item)] { dropItem(item); };
}
StageScript::Change StageScript::hint(HintId id) {
    return [this, id = std::move(id)] { changeHint(id); };
}

void StageScript::append(Bindings& out, Bindings more) {
    for (Binding& b : more) out.push_back(std::move(b));
}

void StageScript::append(Bindings& out, Binding one) { out.push_back(std::move(one)); }

}  // namespace stagekit
