#pragma once
#include "platform/Element.h"
#include "platform/Ui.h"

namespace com::zelkora {

// The app-wide environment, carried by the environment scene and kept across scene moves.
class GameEnv : public platform::Component {
public:
    static GameEnv* instance;

    platform::Handle<platform::Camera> Canvas表示用カメラ;

    void awake() override;
    void onDestroy() override;
};

}  // namespace com::zelkora
