/*
 * Keeps a scene's root elements and searches them by name, depth first and in order, each element
 * before its children.
 */
#include "platform/Scene.h"

namespace platform {

Scene::Scene(std::string name, std::string path, int number)
    : name_(std::move(name)), path_(std::move(path)), number_(number) {}

Scene::~Scene() = default;

Element& Scene::createRoot(std::string n) {
    auto e = Element::make(std::move(n), this, nullptr);
    roots_.push_back(e);
    noteTreeChange();
    return *e;
}

namespace {
Element* findIn(Element& e, std::string_view name, bool activeOnly, const std::function<bool(Element&)>& accept = {}) {
    // An inactive element ends the search of its whole subtree, so active children below it are
    // not found either.
    if (activeOnly && !e.activeSelf()) return nullptr;
    // An element that `accept` turns down is not the end: its children are still searched.
    if (e.name() == name && (!accept || accept(e))) return &e;
    for (auto& c : e.children())
        if (auto* f = findIn(*c, name, activeOnly, accept)) return f;
    return nullptr;
}
}  // namespace

Element* Scene::findActive(std::string_view name, const std::function<bool(Element&)>& accept) const {
    for (auto& r : roots_)
        if (auto* f = findIn(*r, name, true, accept)) return f;
    return nullptr;
}

Element* Scene::findAny(std::string_view name) const {
    for (auto& r : roots_)
        if (auto* f = findIn(*r, name, false)) return f;
    return nullptr;
}

}  // namespace platform
