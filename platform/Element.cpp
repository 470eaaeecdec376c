#include "platform/Element.h"

#include <algorithm>
#include <iterator>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"

namespace platform {

int nextInstanceId() {
    static int next = 0;
    return ++next;
}

namespace {
// A failing creation hook is logged and ends that hook alone, as the engine does for every hook.
void runAwake(Component& c) {
    try {
        c.awake();
    } catch (const std::exception& e) {
        Log::error("awake failed on " + c.objectName() + ": " + e.what());
    } catch (...) {
        Log::error("awake failed on " + c.objectName() + ": unknown failure");
    }
}
}  // namespace

const std::string& Component::objectName() const { return element_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && element_ && element_->activeInHierarchy(); }

SequenceHandle Component::startSequence(Sequence s) { return Engine::current().start(*element_, std::move(s)); }

Element::Element(std::string name, Scene* scene, Element* parent)
    : name_(std::move(name)), id_(nextInstanceId()), scene_(scene), parent_(parent) {}

Element::~Element() {
    // A component kept alive past its element must not reach it.
    for (auto& c : components_) c->element_ = nullptr;
}

// One allocation for the element and its count, as make_shared gives, with the constructor private.
struct Element::Made : Element {
    Made(std::string name, Scene* scene, Element* parent) : Element(std::move(name), scene, parent) {}
};

std::shared_ptr<Element> Element::make(std::string name, Scene* scene, Element* parent) {
    return std::make_shared<Made>(std::move(name), scene, parent);
}

bool Element::activeInHierarchy() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->active_) return false;
    return true;
}

void Element::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    on ? noteTreeChange() : noteTreeShrink();
    if (on && activeInHierarchy() && !AwakeBatch::active()) awakePending();
}

Element* Element::root() {
    Element* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

Element* Element::child(std::string_view n) const {
    for (auto& c : children_)
        if (c->name_ == n) return c.get();
    return nullptr;
}

bool Element::isDescendantOf(const Element& ancestor) const {
    for (const Element* e = this; e; e = e->parent_)
        if (e == &ancestor) return true;
    return false;
}

Scene* Element::scene() const {
    const Element* e = this;
    while (e->parent_) e = e->parent_;
    return e->scene_;
}

std::string Element::path() const {
    std::string p = name_;
    for (const Element* e = parent_; e; e = e->parent_) p = e->name_ + "/" + p;
    return p;
}

Element& Element::createChild(std::string n) {
    auto c = make(std::move(n), nullptr, this);
    children_.push_back(c);
    noteTreeChange();
    return *c;
}

void Element::setParent(Element* newParent) {
    if (newParent == parent_) return;
    for (Element* e = newParent; e; e = e->parent_)
        if (e == this) return;  // never under its own subtree
    Scene* sc = scene();
    std::shared_ptr<Element> self = shared_from_this();
    noteTreeChange();
    // From the back: a rolled-back scene file takes its newest elements away first.
    auto detach = [&](std::vector<std::shared_ptr<Element>>& list) {
        auto it = std::find(list.rbegin(), list.rend(), self);
        if (it != list.rend()) list.erase(std::next(it).base());
    };
    if (parent_) detach(parent_->children_);
    else if (sc) detach(sc->roots_);
    parent_ = newParent;
    if (newParent) {
        scene_ = nullptr;
        newParent->children_.push_back(self);
    } else {
        scene_ = sc;
        if (sc) sc->roots_.push_back(self);
    }
}

void Element::attach(std::shared_ptr<Component> c) {
    c->element_ = this;
    c->id_ = nextInstanceId();
    components_.push_back(c);
    noteTreeChange();
    if (AwakeBatch::active()) {
        AwakeBatch::defer(*this);
        return;
    }
    if (activeInHierarchy()) {
        c->awoken_ = true;
        runAwake(*c);
    }
}

void Element::awakePending() {
    if (!active_) return;
    // Hooks may add components or children; walk by index over what is there now.
    for (size_t i = 0; i < components_.size(); ++i) {
        if (components_[i]->awoken_) continue;  // most, when a batch ends: no reference taken
        auto c = components_[i];
        c->awoken_ = true;
        noteTreeChange();
        runAwake(*c);
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        auto ch = children_[i];
        ch->awakePending();
    }
}

void Element::markSurvive() {
    if (parent_) {
        Log::warning("only a root element can survive scene moves: " + name_);
        return;
    }
    if (survive_) return;
    survive_ = true;
    if (auto* engine = Engine::tryCurrent()) {
        Scene* from = scene_;
        Scene& to = engine->survivorScene();
        if (from && from != &to) {
            auto self = shared_from_this();
            auto& list = from->roots_;
            list.erase(std::remove(list.begin(), list.end(), self), list.end());
            to.roots_.push_back(self);
            scene_ = &to;
            noteTreeChange();
        }
    }
}

namespace {
AwakeBatch*& currentBatch() {
    static AwakeBatch* b = nullptr;
    return b;
}

uint64_t nextBatchSerial() {
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

AwakeBatch::AwakeBatch() : outer_(currentBatch()), serial_(nextBatchSerial()) { currentBatch() = this; }

AwakeBatch::~AwakeBatch() {
    currentBatch() = outer_;
    if (outer_) {
        for (auto& w : pending_) {
            outer_->pending_.push_back(w);
            if (auto e = w.lock()) e->deferredIn_ = outer_->serial_;
        }
        return;
    }
    // Awake in the order the elements were first touched; awakePending skips what has awoken.
    for (auto& w : pending_) {
        auto e = w.lock();
        if (e && e->activeInHierarchy()) e->awakePending();
    }
}

bool AwakeBatch::active() { return currentBatch() != nullptr; }

void AwakeBatch::defer(Element& e) {
    auto* b = currentBatch();
    if (!b) return;
    // A mark on the element instead of a search of the list: a scene build stays linear.
    if (e.deferredIn_ == b->serial_) return;
    e.deferredIn_ = b->serial_;
    b->pending_.push_back(e.weak_from_this());
}

}  // namespace platform
