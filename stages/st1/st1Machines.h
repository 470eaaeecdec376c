#pragma once
#include <vector>

#include "stages/template/ItemUse.h"
#include "stages/template/Shapes.h"

namespace stagekit {
class StageScript;
}

// Stage 1's item uses (the three plain ones and the machines that need an item) and its scripted
// zones (timed takes, lids, the case switch, the tower, the gas, the fuse box, the radio, the
// ending). Fatal outcomes end with the room's own trap writes, so the room is asked for them.
// The hint rules of the item sets: "2006" once the cigarette set and the blue item are both taken,
// "2008" once the money, the hex bar and the battery are; otherwise the id stays.
stagekit::HintId st1TwoItemsHint();
stagekit::HintId st1ThreeItemsHint();

std::vector<stagekit::ItemUseRow> st1ItemUses(const stagekit::StageScript& room);
std::vector<stagekit::Scripted> st1ScriptedZones(const stagekit::StageScript& room);
