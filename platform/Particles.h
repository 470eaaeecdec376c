#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Element.h"
#include "platform/Ui.h"

namespace platform {

// A particle emitter with nothing to draw: it keeps every burst so the game's effects can be checked.
class ParticleEmitter : public Component {
public:
    struct Emission {
        Vec3 position;
        int count = 0;
        uint64_t frame = 0;
    };

    Vec3 position{};

    void emit(int count);
    const std::vector<Emission>& emissions() const { return emissions_; }
    int emittedCount() const;  // particles over every burst
    void clearEmissions() { emissions_.clear(); }

    std::shared_ptr<Component> clone() const override;  // the settings, not the bursts

private:
    std::vector<Emission> emissions_;
};

}  // namespace platform
