#pragma once
#include <vector>

#include "stages/template/ItemUse.h"

// Stage 4's item uses along its chain: the card on the desk, the showcase glass, the padlock, the
// car window, the car hood (with its wrong-item branch) and the drive through the gate.
const std::vector<stagekit::ItemUseRow>& st4ItemUses();
