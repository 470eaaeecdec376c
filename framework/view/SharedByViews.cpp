/*
 * Moves a shared panel in step with the manager on its parent. awake keeps the scene's place and
 * adds a switch listener; at each switch the manager's current name is looked up in the panel's
 * list, and the position is set from the answer.
 */
#include "framework/view/SharedByViews.h"

#include <algorithm>

#include "framework/view/GameViews.h"
#include "platform/Handle.h"
#include "platform/Log.h"

namespace com::zelkora::adv {

namespace {
GameViews* managerOf(const platform::Element& e) {
    const platform::Element* parent = e.parent();
    return parent ? parent->getComponent<GameViews>() : nullptr;
}
}  // namespace

void SharedByViews::awake() {
    // Read before the first follow, which may overwrite it.
    offPlace_ = element().getOrAddComponent<platform::RectLayout>().anchoredPosition;
    GameViews* manager = managerOf(element());
    if (!manager) {
        platform::Log::error("SharedByViews: no GameViews on the parent of " + objectName());
        return;
    }
    // The manager keeps its listeners, so this one can outlive the panel; the handle then gives
    // null and nothing is done.
    manager->addSwitchListener([self = platform::handleOf(this)] {
        if (SharedByViews* s = self.get()) s->follow();
    });
    // Covers a view that became current before this listener was added.
    follow();
}

bool SharedByViews::shownNow() const {
    const GameViews* manager = managerOf(element());
    if (!manager || manager->現在のview名.empty()) return false;
    return std::find(views.begin(), views.end(), manager->現在のview名) != views.end();
}

void SharedByViews::follow() {
    element().getOrAddComponent<platform::RectLayout>().anchoredPosition = shownNow() ? platform::Vec2{0, 0} : offPlace_;
}

}  // namespace com::zelkora::adv
