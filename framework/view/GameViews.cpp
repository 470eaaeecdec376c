/*
 * Keeps the views of a group by name and switches between them. Showing by name, by number or by
 * stepping first records the previous and current names, then calls _show, which works from those
 * two names: it hides the previous view, shows the current one and tells the listeners and
 * callbacks. The position in the order list is kept apart from the names, so a view outside the
 * list can be shown too.
 */
#include "framework/view/GameViews.h"

#include "framework/scene/FindActive.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Ui.h"

namespace com::zelkora::adv {

GameViews* GameViews::Find(const std::string& objname) {
    return findActiveComponent<GameViews>(objname);
}

void GameViews::awake() {
    auto& r = element().getOrAddComponent<platform::RectLayout>();
    r.anchoredPosition = {0, 0};
    r.stretch();
    r.pivot = {0.5f, 0.5f};
}

void GameViews::regist(const std::string& name, GameView& g) {
    // The first view of a name stays; a later one is logged and dropped, so it can never be shown
    // through this manager.
    if (views.count(name)) {
        platform::Log::error("同一名のGameViewを登録しようとしました。name=" + name);
        return;
    }
    views.emplace(name, platform::handleOf(&g));
}

void GameViews::set順序(std::shared_ptr<std::vector<std::string>> names) {
    // Null becomes an empty list, because the show and step methods dereference the pointer
    // unchecked. The current position is not reset.
    順番 = names ? std::move(names) : std::make_shared<std::vector<std::string>>();
}

void GameViews::set順序(std::vector<std::string> names) {
    // The list moves into a new one of the manager's own, so the caller has no hold on it
    // afterwards.
    set順序(std::make_shared<std::vector<std::string>>(std::move(names)));
}

GameView* GameViews::viewOf(const std::string& name) const {
    auto it = views.find(name);
    return it == views.end() ? nullptr : it->second.get();
}

void GameViews::show(const std::string& name, bool force) {
    if (name == 現在のview名) return;
    if (!viewOf(name)) {
        platform::Log::info("存在しないGameViewを呼びました name=" + name);
        return;
    }
    const auto& order = *順番;
    if (!order.empty()) {
        // A name outside the order is shown all the same; only the position differs. With the
        // order a, b, c and position 2, showing x leaves 2, so showNext goes on to a; with force
        // the position becomes 0 and showNext goes to b.
        int pos = -1;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == name) {
                pos = static_cast<int>(i);
                break;
            }
        if (pos >= 0) 現在の順番 = pos;
        else if (force) 現在の順番 = 0;
        else platform::Log::info("順番中に存在しないViewを呼びましていますよ？ name=" + name);
    }
    前回のview名 = 現在のview名;
    現在のview名 = name;
    _show();
}

void GameViews::show(int num) {
    if (num == 現在の順番) return;
    const auto& order = *順番;
    if (num < 0 || static_cast<size_t>(num) >= order.size()) {
        platform::Log::info("指定した番号が不正です num=" + std::to_string(num));
        return;
    }
    stepTo(num);
}

void GameViews::hide() {
    // The position is left as it is, so showNext after a hide goes on from there.
    前回のview名 = 現在のview名;
    現在のview名.clear();
    _hide();
}

void GameViews::showNext() {
    const auto& order = *順番;
    if (order.empty()) {
        platform::Log::info("順序が指定されていません");
        return;
    }
    // With three names last is 2: position 1 steps to 2, while 2 or 7 steps to 0.
    const int last = static_cast<int>(order.size()) - 1;
    // A position outside a shortened list wraps to the first, as the last one does.
    stepTo(現在の順番 < 0 || 現在の順番 >= last ? 0 : 現在の順番 + 1);
}

void GameViews::showBefore() {
    const auto& order = *順番;
    if (order.empty()) {
        platform::Log::info("順序が指定されていません");
        return;
    }
    // With three names position 2 steps to 1, while 0 or 7 steps to 2.
    const int last = static_cast<int>(order.size()) - 1;
    // A position outside a shortened list wraps to the last, as the first one does.
    stepTo(現在の順番 <= 0 || 現在の順番 > last ? last : 現在の順番 - 1);
}

// Stepping never compares with the current view: the same view is hidden and shown again.
void GameViews::stepTo(int i) {
    const std::string name = (*順番)[static_cast<size_t>(i)];
    // Checked before anything changes: a missing view leaves the position and both names
    // untouched.
    if (!viewOf(name)) {
        platform::Log::info("存在しないGameViewを呼びました name=" + name);
        return;
    }
    現在の順番 = i;
    前回のview名 = 現在のview名;
    現在のview名 = name;
    _show();
}

void GameViews::_show() {
    // Hiding comes first because both names may be the same view; the other order would leave that
    // view off the canvas.
    _hide();
    if (auto* v = viewOf(現在のview名)) v->show();
    tellSwitch();
    if (onShow) {
        // Copies: the callback may replace itself or move the manager on.
        auto cb = onShow;
        const std::string name = 現在のview名;
        cb(name);
    }
}

void GameViews::_hide() {
    // With no previous view nothing moves, yet the listeners and onHide are still called, the
    // latter with an empty name.
    if (auto* v = viewOf(前回のview名)) v->hide();
    tellSwitch();
    if (onHide) {
        auto cb = onHide;
        const std::string name = 前回のview名;
        cb(name);
    }
}

void GameViews::tellSwitch() {
    const auto listeners = switchListeners_;  // a listener may add another
    for (auto& listener : listeners) listener();
}

void GameViews::set表示中のView名(std::string name) {
    // Only the names change here: no panel moves and no listener or callback is told.
    前回のview名 = std::move(現在のview名);
    現在のview名 = std::move(name);
}

std::string GameViews::ToString() const { return 現在のview名; }

}  // namespace com::zelkora::adv
