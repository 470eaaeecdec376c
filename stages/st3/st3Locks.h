#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/LockNaming.h"
#include "stages/template/SequenceLock.h"

// st3's locks: the dial locks 08 and 07 (one-digit faces, opened by "透明_lock_input_NN_ex"), the
// button lock of the right chest (12, its press pictures in place of flash covers) and the path
// lock of "ex42" (its arrows named by their own words; a wrong path is a game over).
const std::vector<stagekit::DialLockRow>& st3DialLocks();
const std::vector<stagekit::SequenceLockRow>& st3SequenceLocks();
