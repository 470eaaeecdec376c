#pragma once
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "stages/template/Handler.h"
#include "stages/template/ItemUse.h"

namespace stagekit {
class StageScript;
}

// st0's desk lamp (two sockets, then the blink signal that answers lock 06, replayable) and the
// windmill ending (the fan housing's cover, then the fan's use, which switches on the all-clear
// zone "透明_オールクリアー").
//
// Usage, in st0 (build it inside bindings() and keep it for redrawBlocks()):
//   lamp_.emplace(*this);
//   append(b, lamp_->bindings());   // the three lamp zones, then the two fan zones
// In redrawBlocks(), by flag at its place in story order:
//   after "proc_driver_入力成功": redrawBlock("z_itm_bulb01_つける"), "z_itm_bulb02_つける",
//                                 "z_itm_bulb01_2_つける", "z_itm_bulb02_2_つける" (in this order);
//   last of all, after "itm_fan": redrawBlock("proc_01_left_fan_入力成功").
// redrawBlocks() gives the same five in that order. The all-clear zone itself is st0's own
// (its AllClear row); nothing here binds it.
class st0Lamp {
public:
    explicit st0Lamp(stagekit::StageScript& room);

    stagekit::Bindings bindings() const;
    stagekit::RedrawBlocks redrawBlocks() const;
    // An unknown flag logs and gives an empty block, which the redraw skips.
    stagekit::RedrawBlock redrawBlock(const std::string& flag) const;

    // The frames of the signal in blink order: 1 is "03_right_desk_lamp_ani00", 2 "..._ani01".
    static const std::vector<int>& pattern();
    // Each blink shows its frame this long, then is dark this long (the last blink less).
    static constexpr double kLit = 1.0;
    static constexpr double kDark = 1.0;
    static constexpr double kLastDark = 0.5;
    static constexpr double kBeforeSignal = 1.5;

    platform::Sequence firstSocket() const;
    platform::Sequence secondSocket() const;
    platform::Sequence replaySignal() const;
    platform::Sequence windmillEnding() const;

private:
    platform::Handle<stagekit::StageScript> room_;
    stagekit::ItemUse windmill_;

    static platform::Sequence socket(platform::Handle<stagekit::StageScript> room, bool second);
    static stagekit::UseSteps signal();
};
