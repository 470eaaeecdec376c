/*
 * Builds the locks and item uses of a room from their rows, then gathers what they hand out into
 * one binding list and one redraw list. build has to run first, since both lists are read from the
 * stored parts.
 */
#include "stages/template/RoomParts.h"

#include "stages/template/StageScript.h"

namespace stagekit {

void RoomParts::build(StageScript& room, const std::vector<DialLockRow>& dials,
                      const std::vector<SequenceLockRow>& sequences, const std::vector<ItemUseRow>& uses) {
    // A room may be set up again, and without clearing, the old parts would stay and each zone
    // would be bound twice.
    dialLocks_.clear();
    sequenceLocks_.clear();
    uses_.clear();
    for (const DialLockRow& row : dials) dialLocks_.emplace_back(row, room);
    for (const SequenceLockRow& row : sequences) sequenceLocks_.emplace_back(row, room);
    for (const ItemUseRow& row : uses) uses_.emplace_back(row, room);
}

Bindings RoomParts::bindings() const {
    Bindings b;
    for (const DialLock& l : dialLocks_) StageScript::append(b, l.bindings());
    for (const SequenceLock& l : sequenceLocks_) StageScript::append(b, l.bindings());
    for (const ItemUse& u : uses_) StageScript::append(b, u.bindings());
    return b;
}

RedrawBlocks RoomParts::redrawBlocks() const {
    RedrawBlocks all;
    // A lock that saves no key (a path whose answer is its own steps) has nothing to replay.
    for (const DialLock& l : dialLocks_)
        if (RedrawBlock r = l.redrawBlock(); !r.flag.empty()) all.push_back(std::move(r));
    for (const SequenceLock& l : sequenceLocks_)
        if (RedrawBlock r = l.redrawBlock(); !r.flag.empty()) all.push_back(std::move(r));
    // A use is judged by its replay, not its flag, since it can name a flag and still have no room
    // to replay in.
    for (const ItemUse& u : uses_)
        if (RedrawBlock r = u.redrawBlock(); r.replay) all.push_back(std::move(r));
    return all;
}

std::vector<LookCloser> dialLockZones(const std::vector<DialLockRow>& rows) {
    std::vector<LookCloser> out;
    for (const DialLockRow& d : rows) out.push_back({d.naming.lockZone(d.lock), d.naming.closeUp(d.lock)});
    return out;
}

}  // namespace stagekit
