#pragma once
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Particles.h"

// The burst of particles that marks every press on the screen. One lives for the whole run.
class tapeffect : public platform::Component {
public:
    static tapeffect* instance;
    // Taken from the element or its children when the scene leaves it unset.
    platform::Handle<platform::ParticleEmitter> ps;

    void awake() override;
    void update() override;
    void onDestroy() override;
};
