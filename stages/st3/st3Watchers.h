#pragma once
#include <string>
#include <utility>
#include <vector>

#include "stages/template/Shapes.h"

// The ninjas' watch over st3: nineteen guarded places, each safe while its guard allows and
// otherwise a game over whose trap keys are its view's own row.

// The trap keys a game over writes, in its row's order: "ex_01", "ex_02", "ex_02 bomb" (the bomb
// at the second vase), "ex_04", "ex_05" or "ex_06".
std::vector<std::pair<std::string, bool>> st3Writes(const std::string& row);

// The guarded places with one fatal branch (the tree vase and the horse with their item uses as
// their safe branch).
std::vector<stagekit::Trap> st3Traps();
// The guarded places whose fatal branch depends on the selected item, and the vase of "ex_05"
// (its item use, its key-guarded look, its game over).
std::vector<stagekit::Scripted> st3GuardedByItem();
