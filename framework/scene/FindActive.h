#pragma once
#include <string>

#include "platform/Engine.h"

namespace com::zelkora::adv {

// The T of the active element of that name, or null (also without an engine): no cache, no log.
template <class T>
T* findActiveComponent(const std::string& objname) {
    platform::Engine* engine = platform::Engine::tryCurrent();
    platform::Element* e = engine ? engine->findActive(objname) : nullptr;
    return e ? e->getComponent<T>() : nullptr;
}

}  // namespace com::zelkora::adv
