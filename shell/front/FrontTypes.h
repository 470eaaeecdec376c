#pragma once

// Teaches the scene reader the front layer and the hints: "gamefront", "hint", "gamefront_hint".
// Calling again changes nothing.
void registerFrontShellTypes();
