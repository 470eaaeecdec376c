/*
 * Lays a stack of names over the base manager, which itself knows just one current view. showTop
 * pushes a name and shows it, and hide pops one and shows the name then on top. Both show
 * overloads empty the stack first, so nothing lies beneath what they open.
 */
#include "framework/view/GameViewsForFront.h"

#include "framework/scene/FindActive.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace com::zelkora::adv {

GameViewsForFront* GameViewsForFront::Find(const std::string& objname) {
    return findActiveComponent<GameViewsForFront>(objname);
}

void GameViewsForFront::showTop(const std::string& name) {
    // Pushed even when nothing is shown for it, so each showTop pairs with one hide.
    views.push_back(name);
    GameViews::show(name, false);
}

void GameViewsForFront::show(const std::string& name, bool force) {
    views.clear();
    GameViews::show(name, force);
}

void GameViewsForFront::show(int num) {
    views.clear();
    GameViews::show(num);
}

void GameViewsForFront::hide() {
    // Cleared first, because showing the view beneath sets it again through _show.
    表示中か = false;
    if (!views.empty()) views.pop_back();
    // This empties the current name. Without it, a view stacked twice would not return, as the
    // base show ignores the name that is already current.
    GameViews::hide();
    if (!views.empty()) {
        const std::string beneath = views.back();
        GameViews::show(beneath, false);
    }
}

void GameViewsForFront::hide_force() {
    // With the stack emptied first, hide finds nothing beneath to bring back.
    views.clear();
    hide();
}

std::string GameViewsForFront::ToString() const {
    std::string out;
    int pos = 0;
    for (auto it = views.rbegin(); it != views.rend(); ++it, ++pos)
        out += "重なったview[" + std::to_string(pos) + "]" + *it + "\n";
    return out;
}

void GameViewsForFront::dump() const { platform::Log::info(ToString()); }

void GameViewsForFront::_show() {
    表示中か = true;
    GameViews::_show();
}

}  // namespace com::zelkora::adv
