#pragma once
#include "platform/Element.h"

namespace com::zelkora {

// Sits in the scenes beside the audio player; all sound goes through GameEnv, so it does nothing.
class GameSound : public platform::Component {
public:
    void awake() override {}
    void update() override {}
};

}  // namespace com::zelkora
