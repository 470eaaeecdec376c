#pragma once
#include <string>
#include <vector>

#include "stages/template/Handler.h"
#include "stages/template/ItemUse.h"
#include "stages/template/Shapes.h"

// st0's desk lamp (two sockets, either bulb in either, then the blink signal that answers lock 06,
// replayable) and the windmill ending (the fan housing's cover, then the fan's use, which switches
// on the all-clear zone "透明_オールクリアー").
namespace st0lamp {

// The frames of the signal in blink order: 1 is "03_right_desk_lamp_ani00", 2 "..._ani01".
const std::vector<int>& pattern();
// Each blink shows its frame this long, then is dark this long (the last blink less).
inline constexpr double kLit = 1.0;
inline constexpr double kDark = 1.0;
inline constexpr double kLastDark = 0.5;
inline constexpr double kBeforeSignal = 1.5;

// The two sockets, the signal's replay and the fan housing's cover.
const std::vector<stagekit::Scripted>& zones();
// What each bulb in each socket saves, with the steps whose end state its redraw replays.
const std::vector<stagekit::Scripted>& socketSteps();
// The fan on the housing: no key, so after a reload the fan is back in the box.
const stagekit::ItemUseRow& windmill();

}  // namespace st0lamp
