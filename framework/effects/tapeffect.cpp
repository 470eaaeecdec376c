/*
 * Marks a press by moving one particle emitter to the pressed point and calling emit(1). The first
 * tapeffect to wake becomes the instance and survives scene changes. On each new press, update
 * takes the canvas camera from GameEnv to turn the screen position into a world position, so
 * nothing is drawn until an environment with a camera exists.
 */
#include "framework/effects/tapeffect.h"

#include "framework/env/GameEnv.h"
#include "platform/Engine.h"
#include "platform/Log.h"

tapeffect* tapeffect::instance = nullptr;

namespace {
// The canvas camera looks along +z; a burst sits one unit in front of it.
constexpr platform::Vec3 kCameraForward{0, 0, 1};
}  // namespace

void tapeffect::awake() {
    if (instance && instance != this) {
        platform::Engine::current().destroy(element());
        return;
    }
    element().markSurvive();
    instance = this;
    if (!ps) {
        auto emitters = element().getComponentsInChildren<platform::ParticleEmitter>(true);
        if (!emitters.empty()) ps = platform::handleOf(emitters.front());
    }
}

void tapeffect::update() {
    if (instance != this) return;
    platform::Engine& engine = platform::Engine::current();
    if (!engine.pressedDownThisFrame()) return;
    auto* env = com::zelkora::GameEnv::instance;
    platform::Camera* camera = env ? env->Canvas表示用カメラ.get() : nullptr;
    platform::ParticleEmitter* emitter = ps.get();
    if (!camera || !emitter) {
        platform::Log::warning(std::string("tapeffect: no ") + (camera ? "particle emitter" : "canvas camera") +
                               " for the press");
        return;
    }
    const platform::Vec2 press = engine.pressPosition();
    // A press at (120, 300) becomes (120, 300, 1). Only x and y go through the camera; the 1 is
    // used directly as the emitter's depth.
    const platform::Vec3 screen{press.x + kCameraForward.x, press.y + kCameraForward.y, 0 + kCameraForward.z};
    const platform::Vec2 world = camera->screenToWorld({screen.x, screen.y});
    emitter->position = {world.x, world.y, screen.z};
    emitter->emit(1);
}

void tapeffect::onDestroy() {
    // A duplicate removed by awake also ends up here and must not clear the pointer to the
    // surviving one.
    if (instance == this) instance = nullptr;
}
