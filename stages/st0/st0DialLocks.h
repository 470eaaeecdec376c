#pragma once
#include <vector>

#include "stages/template/DialLock.h"

// The fourteen dial locks of st0 (01, 02, 04, 05, 08 to 17), in lock order, with st0's naming.
const std::vector<stagekit::DialLockRow>& st0DialLocks();
