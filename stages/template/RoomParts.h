#pragma once
#include <vector>

#include "stages/template/DialLock.h"
#include "stages/template/Handler.h"
#include "stages/template/ItemUse.h"
#include "stages/template/SequenceLock.h"
#include "stages/template/Shapes.h"

namespace stagekit {

class StageScript;

// A room's locks and item uses, built from their rows in each set-up (they need the stage base,
// which is ready only then), handing out their bindings and redraw blocks.
class RoomParts {
public:
    void build(StageScript& room, const std::vector<DialLockRow>& dials, const std::vector<SequenceLockRow>& sequences,
               const std::vector<ItemUseRow>& uses);

    // The dial locks, then the sequence locks, then the uses, each in row order.
    Bindings bindings() const;
    // Likewise; a use with no flag to read gives no block.
    RedrawBlocks redrawBlocks() const;

    const std::vector<DialLock>& dialLocks() const { return dialLocks_; }
    const std::vector<SequenceLock>& sequenceLocks() const { return sequenceLocks_; }
    const std::vector<ItemUse>& uses() const { return uses_; }

private:
    std::vector<DialLock> dialLocks_;
    std::vector<SequenceLock> sequenceLocks_;
    std::vector<ItemUse> uses_;
};

// The look-closers that open the dial locks' close-ups; a sequence lock binds its own zone, which
// also starts its count afresh.
std::vector<LookCloser> dialLockZones(const std::vector<DialLockRow>& rows);

}  // namespace stagekit
