/*
 * Hands out copies of template elements and reuses the released ones. The pool keeps a list of
 * handles per template, keyed by its instance id; a released copy stays in that list and is merely
 * inactive, which is how _GetObject recognises it as free. The GetObject forms bypass the lists
 * and create a new copy. Trimming destroys surplus inactive copies at intervals.
 */
#include "framework/util/ObjectPool.h"

#include <algorithm>

#include "platform/Engine.h"

using platform::Element;
using platform::Engine;

// A field added to Pose must be copied here too, or clones lose it.
std::shared_ptr<platform::Component> ObjectPool::Pose::clone() const {
    auto c = std::make_shared<Pose>();
    c->position = position;
    c->rotation = rotation;
    return c;
}

void ObjectPool::place(Element& e, platform::Vec3 position, Rotation rotation) {
    auto& pose = e.getOrAddComponent<Pose>();
    pose.position = position;
    pose.rotation = rotation;
    if (auto* r = e.getComponent<platform::RectLayout>()) r->anchoredPosition = {position.x, position.y};
}

Element& ObjectPool::GetObject(const Element& tpl) { return Engine::current().instantiate(tpl); }

Element& ObjectPool::GetObject(const Element& tpl, platform::Vec3 position) {
    return GetObject(tpl, position, Rotation{});
}

Element& ObjectPool::GetObject(const Element& tpl, platform::Vec3 position, Rotation rotation) {
    Element& copy = Engine::current().instantiate(tpl);
    place(copy, position, rotation);
    return copy;
}

Element& ObjectPool::_GetObject(const Element& tpl, platform::Vec3 position, Rotation rotation) {
    auto& list = pooledObjects[tpl.instanceId()];
    // Drops destroyed copies first, so the loop below can use each handle without a null check.
    std::erase_if(list, [](const platform::Handle<Element>& h) {
        Element* e = h.get();
        return !e || e->destroyPending();
    });
    for (auto& h : list) {
        Element* e = h.get();
        if (e->activeInHierarchy()) continue;
        // Placed while still inactive, so it does not appear at its old position. It keeps the
        // parent it had.
        place(*e, position, rotation);
        e->setActive(true);
        return *e;
    }
    Element& copy = Engine::current().instantiate(tpl, &element());
    place(copy, position, rotation);
    list.push_back(copy.handle());
    return copy;
}

void ObjectPool::_ReleaseObject(Element& obj, bool poolparent) {
    obj.setActive(false);
    if (poolparent) obj.setParent(&element());
}

void ObjectPool::trim() {
    Engine& engine = Engine::current();
    for (auto& [id, list] : pooledObjects) {
        // Copies destroyed elsewhere are no longer in the pool.
        std::erase_if(list, [](const platform::Handle<Element>& h) {
            Element* e = h.get();
            return !e || e->destroyPending();
        });
        // A negative 期待値 counts as 0; cast directly it would become a huge size and nothing would
        // be trimmed.
        if (list.size() <= static_cast<size_t>(std::max(期待値, 0))) continue;
        // Iterates over a copy, because the loop erases from list. With 期待値 2 and five copies,
        // three of them active, both inactive ones go and three remain: active copies count but
        // are not destroyed.
        const auto walk = list;
        for (auto& h : walk) {
            if (list.size() <= static_cast<size_t>(std::max(期待値, 0))) break;
            Element* e = h.get();
            if (e->activeSelf()) continue;
            list.erase(std::find(list.begin(), list.end(), h));
            engine.destroy(*e);
        }
    }
}

platform::Sequence ObjectPool::trimLoop() {
    for (;;) {
        trim();
        co_await platform::waitSeconds(interval);
    }
}

void ObjectPool::PoolCheck() { startSequence(trimLoop()); }
