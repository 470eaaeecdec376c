#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/SequenceLock.h"

// Stage 4's four dial locks, each opening a door onto a room, and its lever safe.
const std::vector<stagekit::DialLockRow>& st4DialLocks();
const std::vector<stagekit::SequenceLockRow>& st4SequenceLocks();
