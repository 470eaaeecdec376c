#include "stages/st1/st1Locks.h"

using stagekit::DialLockRow;
using stagekit::SequenceLockRow;
using stagekit::Step;

const std::vector<DialLockRow>& st1DialLocks() {
    const stagekit::LockNaming n = st1LockNaming();
    // The answer is held 1.5 s before the close-up closes; neither lock changes the hint.
    static const std::vector<DialLockRow> rows{
        // Both items of the house box show, but only the first can be taken yet.
        {15, 3, {0, 1, 2, 3, 4, 5}, {5, 1, 2}, n.key(1), n, 1.5,
         stagekit::commonOpening({"ex_02_house_box_cl"}, {"ex_02_house_box_itm_01", "ex_02_house_box_itm_02"},
                                 {"透明_02_house_box_itm_01"})},
        {19, 4, {1, 2, 3, 4}, {2, 3, 1, 4}, n.key(16), n, 1.5,
         stagekit::commonOpening({"ex_08_box_cl"}, {"ex_08_box_itm"}, {"透明_ex_08_box_itm"}),
         // Its confirm button stays off after a reload too.
         {Step::off(n.confirmButton(19)), Step::off(n.lockZone(19)), Step::hide("ex_08_box_cl"), Step::show("ex_08_box_itm"),
          Step::on("透明_ex_08_box_itm")}},
    };
    return rows;
}

const std::vector<SequenceLockRow>& st1Keypads() {
    const stagekit::LockNaming n = st1LockNaming();
    // lock, buttons, answer, highlight, key, lid, item picture, zone switched on at the end
    static const std::vector<SequenceLockRow> rows{
        {16, 4, {2, 3, 1, 4, 2, 4}, 0.05, n.key(3), "ex_01_box_cl", "ex_01_box_itm", "透明_ex_01_box_itm", n},
        // The fuse box's cover: no item, its end opens the way to the fuses.
        {.lock = 17, .buttons = 2, .answer = {1, 2, 1, 1, 1, 2}, .highlight = 0.1, .key = n.key(10),
         .lid = "ex_06_wall_fuse_cl", .itemZone = "透明_ex_06_wall_fuse", .naming = n},
        {18, 6, {1, 5, 6, 3, 2, 4}, 0.05, n.key(11), "ex_06_box_cl", "ex_06_box_itm", "透明_ex_06_box_itm", n},
        {20, 5, {2, 5, 1, 4, 3}, 0.1, n.key(17), "ex_07_box_cl", "ex_07_box_itm", "透明_ex_07_box_itm", n},
    };
    return rows;
}
