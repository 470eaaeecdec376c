#pragma once
#include <vector>

#include "stages/template/ItemUse.h"
#include "stages/template/Shapes.h"

// st0's fourteen item uses (the pump cut-scene is the handle's), in the order of the uses' table.
const std::vector<stagekit::ItemUseRow>& st0ItemUses();
// The zones whose sequences need no item: the cover opener "透明_02_center_1" and the timed take of
// the shovel "透明_02_left_tana_cl_left_shita_itm".
const std::vector<stagekit::Scripted>& st0ScriptedZones();
