#pragma once

namespace rumowana {

// What a process keeps beyond its engine: the game's class-wide flags and actions, the SDK
// stand-ins and the record of opened links. A restart in the same process puts them back to a
// fresh launch's, so the start-up runs again as on a device. Whoever adds such state to the game
// adds it here too.
void forgetProcessState();

}  // namespace rumowana
