#include "stages/st0/st0SequenceLocks.h"

using stagekit::SequenceLockRow;

const std::vector<SequenceLockRow>& st0SequenceLocks() {
    const stagekit::LockNaming n = st0LockNaming();
    // lock, buttons, answer, highlight, key, lid, item picture, item zone, naming
    static const std::vector<SequenceLockRow> rows{
        {3, 4, {2, 3, 1, 4}, 0.1, "proc_3入力成功", "02_left_tana_cl_right_ue", "02_left_tana_cl_right_ue_itm",
         "透明_02_left_tana_cl_right_ue_itm", n},
        // The order of the desk lamp's blinks: frame ani00 is button 1, ani01 button 2.
        {6, 2, {1, 1, 2, 2, 1, 2, 1}, 0.1, "proc_6入力成功", "02_left_tana_cl_left_ue02",
         "02_left_tana_cl_left_ue02_itm", "透明_02_left_tana_cl_left_ue02_itm", n},
        {7, 2, {2, 1, 2, 2, 2, 1, 2}, 0.1, "proc_7入力成功", "03_right_desk_cl02", "03_right_desk_itm02",
         "透明_03_right_desk_itm02", n},
        {18, 2, {1, 2, 1, 1, 2, 2, 2, 1}, 0.1, "proc_18入力成功", "02_left_tana_cl_right_shita02",
         "02_left_tana_cl_right_shita02_itm", "透明_02_left_tana_cl_right_shita02_itm", n},
    };
    return rows;
}
