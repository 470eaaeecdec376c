#pragma once
#include <vector>

#include "stages/st0/st0DialLocks.h"
#include "stages/template/SequenceLock.h"

// The four sequence locks of st0 (03, 06, 07, 18), in lock order. Lock zones 03 and 07 are
// tappable from the start; 06 comes on with the driver's use, 18 with the handle's.
const std::vector<stagekit::SequenceLockRow>& st0SequenceLocks();
