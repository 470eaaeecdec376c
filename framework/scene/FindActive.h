#pragma once
#include <string>

#include "platform/Engine.h"

namespace com::zelkora::adv {

// The T of the active element of that name, or null (also without an engine): no cache, no log.
template <class T>
T* findActiveComponent(const std::string& objname) {
    platform::Engine* engine = platform::Engine::tryCurrent();
    // Names are not unique across loaded scenes (a stage's script element and the select's button
    // of that stage): the first active object of the name that carries one is meant.
    platform::Element* e =
        engine ? engine->findActive(objname, [](platform::Element& x) { return x.getComponent<T>() != nullptr; }) : nullptr;
    return e ? e->getComponent<T>() : nullptr;
}

}  // namespace com::zelkora::adv
