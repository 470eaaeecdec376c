#pragma once
// Small helpers that build screens in code, the way a scene file would.
#include <string>

#include "platform/Engine.h"
#include "platform/Ui.h"

namespace testsupport {

inline platform::Element& canvas(platform::Scene& s, const std::string& name, int order = 0) {
    auto& e = s.createRoot(name);
    e.addComponent<platform::Canvas>().sortingOrder = order;
    e.addComponent<platform::RectLayout>().stretch();
    return e;
}

// A rectangle at (x, y) of the given size, centre-anchored in its parent.
inline platform::Element& box(platform::Element& parent, const std::string& name, float x, float y, float w,
                              float h) {
    auto& e = parent.createChild(name);
    auto& r = e.addComponent<platform::RectLayout>();
    r.anchoredPosition = {x, y};
    r.sizeDelta = {w, h};
    return e;
}

// A panel that fills its parent, moved by (x, y).
inline platform::Element& panel(platform::Element& parent, const std::string& name, float x = 0, float y = 0) {
    auto& e = parent.createChild(name);
    auto& r = e.addComponent<platform::RectLayout>();
    r.stretch();
    r.anchoredPosition = {x, y};
    return e;
}

inline platform::Image& picture(platform::Element& e) { return e.addComponent<platform::Image>(); }

// An invisible zone that takes presses.
inline platform::Button& zone(platform::Element& e) {
    auto& img = e.addComponent<platform::Image>();
    img.color.a = 0;
    return e.addComponent<platform::Button>();
}

}  // namespace testsupport
