/*
 * Records bursts on the emitter itself, each stamped with the engine's frame count, or 0 when no
 * engine is current.
 */
#include "platform/Particles.h"

#include "platform/Engine.h"

namespace platform {

void ParticleEmitter::emit(int count) {
    // Keeps every stored count positive, so emittedCount() can simply add them up.
    if (count <= 0) return;
    Engine* engine = Engine::tryCurrent();
    emissions_.push_back({position, count, engine ? engine->frameCount() : 0});
}

int ParticleEmitter::emittedCount() const {
    int n = 0;
    for (auto& e : emissions_) n += e.count;
    return n;
}

std::shared_ptr<Component> ParticleEmitter::clone() const {
    auto c = std::make_shared<ParticleEmitter>();
    c->position = position;
    return c;
}

}  // namespace platform
