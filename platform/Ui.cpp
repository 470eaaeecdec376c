/*
 * Works out where elements lie on the screen, copies UI components and runs the listeners of a
 * tapped button. For a placement, the outermost canvas turns the screen size into a rectangle in
 * canvas points and a scale, and each RectLayout on the way down to the element then derives its
 * rectangle from the one before.
 */
#include "platform/Ui.h"

#include <cmath>
#include <exception>

#include "platform/Log.h"
#include "platform/Screen.h"

namespace platform {

// Anchors are fractions of the parent and sizeDelta is added to the box they span. In a parent 640
// wide, the default layout has both anchors at 320, so it is 100 wide and runs from 270 to 370; a
// stretched one with the default pivot and position runs from 0 to 640.
Rect RectLayout::rectIn(const Rect& p) const {
    const Vec2 lo = anchorMin, hi = anchorMax, size = sizeDelta, piv = pivot, at = anchoredPosition;
    const float ax0 = p.x0 + lo.x * p.width();
    const float ay0 = p.y0 + lo.y * p.height();
    const float ax1 = p.x0 + hi.x * p.width();
    const float ay1 = p.y0 + hi.y * p.height();
    const float w = (ax1 - ax0) + size.x;
    const float h = (ay1 - ay0) + size.y;
    // The anchored position places the pivot relative to the pivot's point in the anchor box.
    const float px = ax0 + (ax1 - ax0) * piv.x + at.x;
    const float py = ay0 + (ay1 - ay0) * piv.y + at.y;
    return {px - w * piv.x, py - h * piv.y, px + w * (1 - piv.x), py + h * (1 - piv.y)};
}

// Fields are copied one by one here and in the other clones, so a new field left out would
// silently return to its default in the copy.
std::shared_ptr<Component> RectLayout::clone() const {
    auto c = std::make_shared<RectLayout>();
    c->anchoredPosition = anchoredPosition;
    c->anchorMin = anchorMin;
    c->anchorMax = anchorMax;
    c->sizeDelta = sizeDelta;
    c->pivot = pivot;
    return c;
}

std::shared_ptr<Component> Camera::clone() const { return std::make_shared<Camera>(); }

Vec2 Canvas::screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

namespace {
// Keeps zero out of the divisions below; NaN fails the comparisons, and infinity needs the finite
// test.
bool usable(Vec2 screen) { return screen.x > 0 && screen.y > 0 && std::isfinite(screen.x) && std::isfinite(screen.y); }
}  // namespace

float Canvas::scaleFactorFor(Vec2 screen) const {
    if (!usable(screen)) return 1;
    return (orientation == Orientation::Portrait ? screen.x : screen.y) / kDesignShort;
}

// A portrait canvas on a 1280 by 1920 screen is 640 by 960 points, with a scale factor of 2. This
// must pick the same side as scaleFactorFor, or points times scale would no longer cover the
// screen.
Rect Canvas::rectFor(Vec2 screen) const {
    if (!usable(screen)) return {0, 0, designSize().x, designSize().y};
    // The matched side stays exactly 640 points; only the other one follows the screen.
    if (orientation == Orientation::Portrait) return {0, 0, kDesignShort, kDesignShort * screen.y / screen.x};
    return {0, 0, kDesignShort * screen.x / screen.y, kDesignShort};
}

std::shared_ptr<Component> Canvas::clone() const {
    auto c = std::make_shared<Canvas>();
    c->sortingOrder = sortingOrder;
    c->orientation = orientation;
    c->camera = camera;
    c->planeDistance = planeDistance;
    return c;
}

// The drawn switch is the component's enabled state and is not carried over here.
void Graphic::copyGraphicTo(Graphic& to) const {
    to.hitTest = hitTest;
    to.color = color;
}

std::shared_ptr<Component> Graphic::clone() const {
    auto c = std::make_shared<Graphic>();
    copyGraphicTo(*c);
    return c;
}

std::shared_ptr<Component> Image::clone() const {
    auto c = std::make_shared<Image>();
    copyGraphicTo(*c);
    c->sprite = sprite;
    return c;
}

std::shared_ptr<Component> Text::clone() const {
    auto c = std::make_shared<Text>();
    copyGraphicTo(*c);
    c->text = text;
    return c;
}

std::shared_ptr<Component> Button::clone() const {
    auto c = std::make_shared<Button>();
    c->interactable = interactable;
    c->persistent_ = persistent_;
    return c;
}

const std::string& Image::picture() const {
    // Static, so that a reference can be returned when there is no sprite.
    static const std::string none;
    return sprite ? sprite->path : none;
}

void Button::click() {
    // Copies: a listener may rebind the button while it runs.
    auto run = [this](std::vector<Listener> list) {
        for (auto& l : list) {
            try {
                l();
            } catch (const std::exception& e) {
                Log::error("tap handler failed on " + objectName() + ": " + e.what());
            } catch (...) {
                Log::error("tap handler failed on " + objectName() + ": unknown failure");
            }
        }
    };
    // Both lists are copied before the first call, so a persistent listener that adds or clears
    // listeners changes the next click, not this one.
    std::vector<Listener> persistent = persistent_;
    std::vector<Listener> listeners = listeners_;
    run(std::move(persistent));
    run(std::move(listeners));
}

std::optional<Placement> placementOf(const Element& e) { return placementOf(e, Canvas::screenSize()); }

std::optional<Placement> placementOf(const Element& e, Vec2 screen) {
    // Canvas points of every ancestor, outermost canvas first.
    std::vector<const Element*> chain;
    for (const Element* p = &e; p; p = p->parent()) chain.push_back(p);
    std::optional<Placement> place;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Element* el = *it;
        if (auto* c = uiComponent<Canvas>(*el)) {
            if (!place) {
                // The outermost canvas takes its rectangle from the screen, so a RectLayout on the
                // same element is passed over.
                place = Placement{c, c->rectFor(screen), c->scaleFactorFor(screen)};
                continue;
            }
            place->canvas = c;  // a nested canvas keeps its parent's space
        }
        // Layouts above the outermost canvas have no effect, and without a canvas the result stays
        // empty.
        if (!place) continue;
        // On a 1280 by 2272 portrait screen the canvas is 640 by 1136 at scale 2; a default layout
        // directly in it gets x 270 to 370 and y 518 to 618, which screenRect turns into 540 to
        // 740 and 1036 to 1236 pixels.
        if (auto* r = uiComponent<RectLayout>(*el)) place->rect = r->rectIn(place->rect);
    }
    return place;
}

}  // namespace platform
