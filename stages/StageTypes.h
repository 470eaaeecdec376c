#pragma once

// Teaches the scene reader the stage scripts ("st0" ...). Call once before a stage scene loads.
void registerStageTypes();
