#include "framework/SceneTypes.h"

#include "framework/env/GameEnv.h"
#include "framework/items/ItemTypes.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/ViewTypes.h"
#include "platform/SceneFile.h"

namespace com::zelkora::adv {

void registerSceneTypes() {
    using platform::ElementDefaults;
    using platform::SceneFile;
    if (!platform::SceneFile::firstRegistration("framework")) return;

    SceneFile::registerComponent("SceneObject", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<SceneObject>();
    });
    SceneFile::registerComponent("GameEnv", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<GameEnv>();
    });
    SceneFile::registerComponent("GameStat", [](platform::Element& e, platform::Attrs&) {
        e.getOrAddComponent<GameStat>();
    });
    registerViewTypes();
    registerItemTypes();
    com::zelkora::registerEnvSceneTypes();

    // Game code finds what it drives by name, so every drawn part of a screen is a scene object.
    SceneFile::registerTag("img", {{"Image", "SceneObject"}, {}});
    SceneFile::registerTag("text", {{"Text", "SceneObject"}, {}});
    SceneFile::registerTag("button", {{"Image", "Button", "SceneObject"}, {}});
    // A tap zone: an invisible picture that takes presses.
    SceneFile::registerTag("zone", {{"Image", "Button", "SceneObject"}, {{"alpha", "0"}}});
    // A view waits off the canvas until it is shown; hiding brings it back there.
    SceneFile::registerTag("view", {{"Image", "GameView", "SceneObject"}, {{"x", "2000"}}});

    // Name roles: what an object's name says it is.
    SceneFile::registerRole("透明_*", {{"Image", "Button", "SceneObject"}, {{"alpha", "0"}}});
    SceneFile::registerRole("移動_*", {{"Image", "Button", "SceneObject"}, {}});
    SceneFile::registerRole("半透明_*", {{"Image", "SceneObject"}, {}});
}

}  // namespace com::zelkora::adv
