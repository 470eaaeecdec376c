#include "framework/env/GameEnv.h"

#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"

namespace com::zelkora {

GameEnv* GameEnv::instance = nullptr;

void GameEnv::awake() {
    if (instance && instance != this) {
        // A second load of the environment scene leaves the first environment in charge.
        platform::Engine::current().destroy(element());
        return;
    }
    element().root()->markSurvive();
    instance = this;
    adv::SceneObject::キャッシュをする = true;
    // The scene puts the canvases' camera on the environment's element or under it.
    if (!Canvas表示用カメラ) {
        auto cams = element().getComponentsInChildren<platform::Camera>();
        if (!cams.empty()) Canvas表示用カメラ = platform::handleOf(cams.front());
    }
}

void GameEnv::onDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace com::zelkora
