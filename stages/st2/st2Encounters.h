#pragma once
#include <string>
#include <utility>
#include <vector>

#include "stages/template/ItemUse.h"
#include "stages/template/Shapes.h"

// The zombies, the guarded places, the item uses, the free boxes and the exit of st2, as rows.

// The trap keys a game over writes, in the room's order: ex3, ex4, ex5, then ex7 where it is written.
std::vector<std::pair<std::string, bool>> st2TrapWrites(bool ex3, bool ex5, bool ex7 = false);

// The five zombies: their weapon kills (a step key saved at step 0, except the last zombie's),
// any other item or none is the game-over branch and leaves the weapon in the box.
std::vector<stagekit::ItemUseRow> st2Zombies();
// The candle, the second box, the fire place, the oil and the upper place.
std::vector<stagekit::ItemUseRow> st2ItemUses();
// The shelf, the lighter shelf and the box of "ex_03a": safe once their zombie is dead.
std::vector<stagekit::Trap> st2Traps();
// The two free boxes (each with its key) and the exit (nothing saved).
std::vector<stagekit::Scripted> st2FreeBoxesAndExit();
