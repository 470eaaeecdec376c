#pragma once

// Teaches the scene reader the shell's behaviours (and everything below them). Call once before
// the first scene loads.
void registerShellTypes();
