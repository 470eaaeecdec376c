#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handle.h"

namespace platform {

class Element;
class Scene;
class Sequence;
class SequenceHandle;

// Moves on with every change that can alter what the frame loop visits: the trees of the scenes,
// the active and enabled switches, and which components have run their creation and first-frame
// hooks. The engine keeps its per-frame list while this stands still.
inline uint64_t treeGeneration_ = 0;
inline uint64_t treeGeneration() { return treeGeneration_; }
// Of those, the ones that can bring a hook into the frame loop or free one: elements and
// components made, moved or freed, switched on, awoken. A change that only takes hooks out of it
// (switched off, started, renamed) moves the tree's count alone.
inline uint64_t growthGeneration_ = 0;
inline uint64_t growthGeneration() { return growthGeneration_; }
inline void noteTreeChange() { ++treeGeneration_, ++growthGeneration_; }
inline void noteTreeShrink() { ++treeGeneration_; }
// Moves on with every change of where a graphic lies or whether it takes presses (layouts, the
// hit-test switch, a canvas's sorting order and orientation): with the tree's, it keeps the draw
// order between changes.
inline uint64_t lookGeneration_ = 0;
inline uint64_t lookGeneration() { return lookGeneration_; }
inline void noteLookChange() { ++lookGeneration_; }

// Behaviour attached to an element. Hooks: awake (creation, inside addComponent or after a whole
// scene is built), start (before its first update), update (each frame), onDestroy.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Element& element() const { return *element_; }
    bool attached() const { return element_ != nullptr; }  // on an element that still exists
    const std::string& objectName() const;
    int instanceId() const { return id_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) {
        if (enabled_ == on) return;
        enabled_ = on;
        on ? noteTreeChange() : noteTreeShrink();
    }
    // Enabled and on an element that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // A timed sequence owned by this component's element; its first step runs inside this call.
    SequenceHandle startSequence(Sequence s);

    virtual void awake() {}
    virtual void start() {}
    // The base does nothing: a component that keeps it leaves the per-frame list after its first call.
    virtual void update() {
        if (plainUpdate_) return;
        plainUpdate_ = true;
        noteTreeShrink();
    }
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // A fresh copy of this component's settings for Engine::instantiate, not yet on any element;
    // null for a component that is not copied with its element.
    virtual std::shared_ptr<Component> clone() const { return nullptr; }

    // The few types the layout and the hit test look for on every element mark themselves, so that
    // search needs no dynamic_cast (see uiComponent in Ui.h).
    uint8_t kinds() const { return kinds_; }

protected:
    void addKind(uint8_t k) { kinds_ |= k; }

private:
    friend class Element;
    friend class Engine;
    Element* element_ = nullptr;
    int id_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool plainUpdate_ = false;
    uint8_t kinds_ = 0;
};

class Element : public std::enable_shared_from_this<Element> {
public:
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) {
        name_ = std::move(n);
        noteTreeShrink();  // what was found by name stands no longer
    }
    int instanceId() const { return id_; }
    Handle<Element> handle() { return Handle<Element>(shared_from_this()); }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    Element* parent() const { return parent_; }
    Element* root();
    const std::vector<std::shared_ptr<Element>>& children() const { return children_; }
    Element* child(std::string_view name) const;
    bool isDescendantOf(const Element& ancestor) const;  // true for the element itself too
    Scene* scene() const;
    std::string path() const;  // "Canvas/Views/bg_01"

    Element& createChild(std::string name);
    // Moves this element under another (or to its scene's roots with null). Keeps the scene.
    void setParent(Element* newParent);

    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(c);
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T& getOrAddComponent() {
        if (auto* t = getComponent<T>()) return *t;
        return addComponent<T>();
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // Itself and its descendants in hierarchy order; only those active in the hierarchy unless asked.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Element* e = this; e; e = e->parent_)
            if (auto* t = e->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Kept when scenes are replaced (only a root element can be).
    void markSurvive();
    bool survives() const { return survive_; }
    bool destroyPending() const { return destroyPending_; }

    // Awake every component that has not awoken yet, in hierarchy order (active ones only).
    void awakePending();

private:
    friend class Scene;
    friend class Engine;
    friend class AwakeBatch;
    Element(std::string name, Scene* scene, Element* parent);
    struct Made;
    static std::shared_ptr<Element> make(std::string name, Scene* scene, Element* parent);
    void attach(std::shared_ptr<Component> c);

    // A final type is found by its exact type, without walking class hierarchies.
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>) return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !active_) return;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out, includeInactive);
    }

    std::string name_;
    int id_ = 0;
    bool active_ = true;
    bool survive_ = false;
    bool destroyPending_ = false;
    uint64_t deferredIn_ = 0;  // the serial of the awake batch that last listed this element
    Scene* scene_ = nullptr;
    Element* parent_ = nullptr;
    std::vector<std::shared_ptr<Element>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
Handle<T> handleOf(T* c) {
    if (!c) return {};
    return Handle<T>(std::dynamic_pointer_cast<T>(c->shared_from_this()));
}

// While one is alive, added components wait to awake until it ends: a scene's components are all
// constructed before any of their creation hooks run.
class AwakeBatch {
public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
    static bool active();
    static void defer(Element& e);

private:
    std::vector<std::weak_ptr<Element>> pending_;
    AwakeBatch* outer_;
    uint64_t serial_;
};

int nextInstanceId();

}  // namespace platform
