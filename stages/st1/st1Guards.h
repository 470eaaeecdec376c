#pragma once
#include <string>
#include <vector>

#include "stages/template/Shapes.h"
#include "stages/template/Step.h"

// The guards of stage 1 as trap rows, and the steps of a shot that the machines' fatal outcomes share.

// The game-over keys, one per view, in the order the resume view reads them.
const std::vector<std::string>& st1TrapKeys();

// A guard close-up replacing the stack, then three shot frames 0.5 s apart, the shot sounding with
// the last.
stagekit::Steps st1Shot(const std::string& guardCloseUp, const std::vector<std::string>& frames);

// The eleven guard zones of views ex_01, ex_03, ex_05 and ex_07.
const std::vector<stagekit::Trap>& st1Guards();
