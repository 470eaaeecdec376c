/*
 * Sizes one view panel, remembers where the scene put it and registers it with a manager under its
 * element's name. After awake, showing and hiding only swap the panel's position between the
 * canvas origin and the remembered place. The layout is reached through a handle, so both do
 * nothing before awake or once the layout is gone.
 */
#include "framework/view/GameView.h"

#include "framework/view/GameViews.h"
#include "platform/Log.h"

namespace com::zelkora::adv {

void GameView::awake() {
    auto& r = element().getOrAddComponent<platform::RectLayout>();
    rectTransform = platform::handleOf(&r);
    applyLayout(r);
    // The scene places every hidden panel off the canvas; that place is where hiding returns it.
    firstpos = {r.anchoredPosition->x, r.anchoredPosition->y, 0};
    registerWithManager();
}

void GameView::applyLayout(platform::RectLayout& r) const {
    if (動的な画面サイズ) {
        r.stretch();
    } else {
        r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        r.sizeDelta = 縦横 == 画面向き::縦 ? platform::Vec2{platform::kDesignShort, platform::kDesignLong}
                                           : platform::Vec2{platform::kDesignLong, platform::kDesignShort};
    }
    r.pivot = {0.5f, 0.5f};
}

void GameView::registerWithManager() {
    const std::string& name = element().name();
    // A manager name, when given, decides alone: if no such manager is found the view stays
    // unregistered, and the parent is not tried instead.
    if (!管理Views名.empty()) {
        GameViews* manager = GameViews::Find(管理Views名);
        if (!manager) {
            platform::Log::error("GameViewの登録中にエラー。GameViewsの名前が不正です");
            return;
        }
        manager->regist(name, *this);
        return;
    }
    platform::Element* parent = element().parent();
    GameViews* manager = parent ? parent->getComponent<GameViews>() : nullptr;
    if (!manager) {
        platform::Log::error("管理Views名が未指定のGameViewのParentにGameViewsが存在しません。name=" + name);
        return;
    }
    manager->regist(name, *this);
}

void GameView::show() {
    if (auto* r = rectTransform.get()) r->anchoredPosition = {0, 0};
}

void GameView::hide() {
    if (auto* r = rectTransform.get()) r->anchoredPosition = {firstpos.x, firstpos.y};
}

}  // namespace com::zelkora::adv
