#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Element.h"

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};
struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vec2 center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// A field of what is drawn where: reads as its value, and a write that changes it is noted, so the
// draw order is only walked again after a change. Members are read through ->.
template <class T>
class Tracked {
public:
    constexpr Tracked(T v = {}) : v_(v) {}
    Tracked(const Tracked& o) : v_(o.v_) {}
    Tracked& operator=(const Tracked& o) { return *this = o.v_; }
    Tracked& operator=(const T& v) {
        const bool changed = !(v_ == v);
        v_ = v;  // as given even when equal: -0 stays -0
        if (changed) noteLookChange();
        return *this;
    }
    operator const T&() const { return v_; }
    const T& get() const { return v_; }
    const T* operator->() const { return &v_; }

private:
    T v_;
};

enum class Orientation { Portrait = 0, Landscape = 1 };
constexpr float kDesignShort = 640, kDesignLong = 1136;

// Anchored layout: the element's rectangle in its parent's, as anchors, size and pivot give it.
class RectLayout final : public Component {
public:
    static constexpr uint8_t kKind = 1;
    RectLayout() { addKind(kKind); }
    Tracked<Vec2> anchoredPosition{};
    Tracked<Vec2> anchorMin{Vec2{0.5f, 0.5f}};
    Tracked<Vec2> anchorMax{Vec2{0.5f, 0.5f}};
    Tracked<Vec2> sizeDelta{Vec2{100, 100}};
    Tracked<Vec2> pivot{Vec2{0.5f, 0.5f}};

    void stretch() {  // fill the parent
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
    }
    Rect rectIn(const Rect& parent) const;
    std::shared_ptr<Component> clone() const override;
};

class Camera : public Component {
public:
    // The game's canvases are drawn in screen space: screen points are canvas points.
    Vec2 screenToWorld(Vec2 screen) const { return screen; }
    std::shared_ptr<Component> clone() const override;
};

class Canvas : public Component {
public:
    static constexpr uint8_t kKind = 2;
    Canvas() { addKind(kKind); }
    Tracked<int> sortingOrder = 0;
    Tracked<Orientation> orientation = Orientation::Portrait;
    Handle<Camera> camera;
    float planeDistance = 1;
    Vec2 designSize() const {
        return orientation == Orientation::Portrait ? Vec2{kDesignShort, kDesignLong}
                                                    : Vec2{kDesignLong, kDesignShort};
    }
    // Scaled with the screen from the design size so that its 640-point side fills the screen:
    // a portrait canvas matches the screen's width, a landscape one its height. The other side
    // follows the screen's shape. Without a usable screen size, canvas points are pixels.
    float scaleFactor() const { return scaleFactorFor(screenSize()); }  // screen pixels per canvas point
    float scaleFactorFor(Vec2 screen) const;
    Rect rect() const { return rectFor(screenSize()); }  // the canvas in its own points
    Rect rectFor(Vec2 screen) const;
    static Vec2 screenSize();  // the device screen in pixels
    std::shared_ptr<Component> clone() const override;
};

// A drawn part: its component switch is the drawn switch.
class Graphic : public Component {
public:
    static constexpr uint8_t kKind = 4;
    Graphic() { addKind(kKind); }
    bool drawn() const { return enabled(); }
    void setDrawn(bool on) { setEnabled(on); }
    Tracked<bool> hitTest = true;
    Color color{};
    std::shared_ptr<Component> clone() const override;

protected:
    void copyGraphicTo(Graphic& to) const;
};

struct Sprite {
    std::string path;
    Rect rect;          // in pixels of the picture
    Vec2 pivot{0, 0};   // origin, lower-left by default
};

class Image final : public Graphic {
public:
    std::optional<Sprite> sprite;
    const std::string& picture() const;  // empty when none
    std::shared_ptr<Component> clone() const override;
};

class Text final : public Graphic {
public:
    std::string text;
    std::shared_ptr<Component> clone() const override;
};

class Button final : public Component {
public:
    static constexpr uint8_t kKind = 8;
    Button() { addKind(kKind); }
    using Listener = std::function<void()>;
    bool interactable = true;
    void addListener(Listener l) { listeners_.push_back(std::move(l)); }
    void removeAllListeners() { listeners_.clear(); }
    // Listeners from scene data; code cannot remove them.
    void addPersistentListener(Listener l) { persistent_.push_back(std::move(l)); }
    size_t listenerCount() const { return listeners_.size(); }
    // Calls every listener; a failure escaping one is logged and ends that listener alone.
    void click();
    // Keeps the scene data's listeners; listeners bound by code belong to the original.
    std::shared_ptr<Component> clone() const override;

private:
    std::vector<Listener> persistent_;
    std::vector<Listener> listeners_;
};

// getComponent for RectLayout, Canvas, Graphic and Button (and what derives from them): the first such
// component, found by the mark each sets on itself.
template <class T>
T* uiComponent(const Element& e) {
    for (auto& c : e.components())
        if (c->kinds() & T::kKind) return static_cast<T*>(c.get());
    return nullptr;
}

// The element's rectangle in canvas points, and its canvas; none when not under a canvas.
struct Placement {
    Canvas* canvas = nullptr;
    Rect rect;
    float scale = 1;  // screen pixels per point, from the outermost canvas
    // The rectangle on the screen in pixels, y up from the bottom edge: the world of a screen-space canvas.
    Rect screenRect() const { return {rect.x0 * scale, rect.y0 * scale, rect.x1 * scale, rect.y1 * scale}; }
};
std::optional<Placement> placementOf(const Element& e);
// The same for a screen size read once (Canvas::screenSize), for many placements in a row.
std::optional<Placement> placementOf(const Element& e, Vec2 screen);

}  // namespace platform
