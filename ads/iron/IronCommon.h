#pragma once
#include <string>

#include "platform/Element.h"
#include "platform/sdk/IronSourceSdk.h"

namespace com::zelkora::ad::iron {

inline constexpr const char* kAlreadySetUp = "Ironのセットアップはすでに行われています。buildはキャンセルされました";
// What the SDK's integration check asks of the engine under it.
inline constexpr const char* kEngineVersion = "rumowana-headless 1.0";

// Subscribes a handler of the attachment; once the attachment is gone its events go nowhere.
template <class T, class F>
void subscribe(T* self, platform::IronSourceEvent e, F handler) {
    platform::Handle<T> h = platform::handleOf(self);
    platform::IronSourceSdk::subscribe(e, [h, handler](const platform::IronSourceEventData& d) {
        if (T* a = h.get()) handler(*a, d);
    });
}

inline std::string errorText(const platform::IronSourceError& e) {
    return "code=" + std::to_string(e.code) + " description=" + e.description;
}

}  // namespace com::zelkora::ad::iron
