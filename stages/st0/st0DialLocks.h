#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/LockNaming.h"

// st0's names of its locks: "透明_input_" + NN opens "input_" + NN, keys "proc_" + N + "入力成功",
// faces in two digits.
inline stagekit::LockNaming st0LockNaming() { return stagekit::LockNaming::numbered("透明_input_", "input_", "proc_", 2); }

// The fourteen dial locks of st0 (01, 02, 04, 05, 08 to 17), in lock order.
const std::vector<stagekit::DialLockRow>& st0DialLocks();
