#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/LockNaming.h"
#include "stages/template/SequenceLock.h"

// st2's names of its locks: "透明_lock_input_" + NN opens "lock_input_" + NN; faces in one digit.
// Keys follow the story step, not the lock number, so each row names its own.
inline stagekit::LockNaming st2LockNaming() {
    return stagekit::LockNaming::numbered("透明_lock_input_", "lock_input_", "proc", 1);
}

// The dial locks 20, 22, 24 and 25, and the button locks 21 and 23.
const std::vector<stagekit::DialLockRow>& st2DialLocks();
const std::vector<stagekit::SequenceLockRow>& st2SequenceLocks();
