#pragma once

// Teaches the scene reader the start-up, the stage base, the paged item box, the shared-item
// handlers, "初期状態" (a scene object that starts hidden or untappable), the name roles that give
// it where a name fixes the start state, and "環境の重複防止" (keeps a second load of the
// environment scene from taking over). Only the first call registers.
void registerStageShellTypes();
