#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/ItemUse.h"
#include "stages/template/SequenceLock.h"
#include "stages/template/Shapes.h"

// The locks, traps and item sequences of st5, as rows.

// The switch lock of the PC room's box (lock_c, 16 switches) and the dial locks of the right
// room (lock_l, 3 dials of 8 faces) and of the first room's box (lock_o, 16 dials of 6 faces).
const std::vector<stagekit::DialLockRow>& st5DialLocks();
// The path under the hole: eight presses of two arrows; the right path shows "ex07", a wrong one
// is the game over of "ex08". It saves no key of its own.
const std::vector<stagekit::SequenceLockRow>& st5Path();
// The seven guarded places: the guard of ex01, the door of ex02, the dog's hole, the policeman's
// ball and PC room.
std::vector<stagekit::Trap> st5Traps();
// The smoke, the scalpel, the ball (twice: from the room and from its close-up), the frisbee
// (from two places) and the money.
std::vector<stagekit::ItemUseRow> st5ItemUses();
// The bin's lid, the left box, the hole and the goal's frisbee: timed, nothing saved.
std::vector<stagekit::Scripted> st5Openings();
