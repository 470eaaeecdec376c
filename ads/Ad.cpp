#include "ads/Ad.h"

#include <stdexcept>

#include "framework/env/GameEnv.h"
#include "platform/SceneFile.h"

namespace com::zelkora::ad {

Ad* Ad::instance = nullptr;

AdWakuVars AdWakuVars::fromDocument(const pugi::xml_document&) { return {}; }

void Ad::setup(AdWakuVars x) { 広告設定の塊 = std::move(x); }

void Ad::awake() { instance = this; }

void Ad::onDestroy() {
    if (instance == this) instance = nullptr;
}

void install() {
    GameEnv::広告設定の受け渡し = [](const pugi::xml_document& doc) {
        // The frames are read first: a malformed frame is the failure to report even without a manager.
        AdWakuVars vars = AdWakuVars::fromDocument(doc);
        if (!Ad::instance) throw std::runtime_error("no ad manager (Ad) in the scenes");
        Ad::instance->setup(std::move(vars));
    };
    platform::SceneFile::registerComponent("Ad", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<Ad>();
    });
}

}  // namespace com::zelkora::ad
