#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/LockNaming.h"
#include "stages/template/SequenceLock.h"

// Stage 1's names of its locks: "透明_lock_input_" + NN opens "lock_input_" + NN, keys
// "proc_Ex_" + the story step + "入力成功", faces in one digit.
inline stagekit::LockNaming st1LockNaming() {
    return stagekit::LockNaming::numbered("透明_lock_input_", "lock_input_", "proc_Ex_", 1);
}

// The dial locks 15 and 19.
const std::vector<stagekit::DialLockRow>& st1DialLocks();
// The keypads 16, 17, 18 and 20.
const std::vector<stagekit::SequenceLockRow>& st1Keypads();
