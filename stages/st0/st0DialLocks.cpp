/*
 * Builds the rows of the room's dial locks: dials, faces, answer, saved key and the steps that run
 * when the lock opens. Most rows go through common(), which derives those steps from the lid and
 * item pictures; lock() takes steps written by hand, and withHint() adds a hint to a finished row.
 * The room reads the rows through st0DialLocks(), once for the input zones in looks() and again
 * when it builds its parts. Numbers 3, 6, 7 and 18 have flags in the room's story but no row here.
 */
#include "stages/st0/st0DialLocks.h"

#include <string>

using stagekit::DialLockRow;
using stagekit::Step;
using stagekit::Steps;

namespace {

// Set at program start and copied into each row, so a static initialiser in another file must not
// call st0DialLocks(): the rows could be built before this value is.
const stagekit::LockNaming kNaming = st0LockNaming();

using Names = std::vector<std::string>;

// redraw: only where it differs from what the opening leaves behind.
DialLockRow lock(int nn, int dials, std::vector<int> faces, std::vector<int> answer, Steps opening, Steps redraw = {}) {
    return {nn,      dials, std::move(faces), std::move(answer), kNaming.key(nn), kNaming, 1.3, std::move(opening),
            std::move(redraw)};
}

// Most locks: lids hidden, the item shown, its zone ("透明_" + the item picture) on.
DialLockRow common(int nn, int dials, std::vector<int> faces, std::vector<int> answer, const Names& lids,
                   const std::string& item) {
    // The zone's name is derived from the picture's: "03_right_desk_itm01" gives
    // "透明_03_right_desk_itm01", the zone of the driver_e row in the room's takes(). A picture
    // whose zone is named otherwise needs lock() instead.
    return lock(nn, dials, std::move(faces), std::move(answer), stagekit::commonOpening(lids, {item}, {"透明_" + item}));
}

// The common opening with a hint change at its end.
DialLockRow withHint(DialLockRow row, const std::string& id) {
    // Only the opening is extended. A row with its own redraw steps has to repeat the hint there,
    // as lock 12 does with "1015".
    row.opening.push_back(Step::hint(id));
    return row;
}

std::vector<int> faces(int k) { return stagekit::ordinaryFaces(k); }

// In each row the answer has as many values as there are dials, and with faces(k) each value lies
// from 1 to k; lock 4 has three dials of seven faces and the answer 6, 5, 2. The long openings of
// locks 8 and 12 turn 閉じるボタン on only after their last wait. The redraw steps of lock 12 leave out
// the waits and the change of view, so a reload goes straight to the end state.
std::vector<DialLockRow> build() {
    using S = Step;
    std::vector<DialLockRow> rows;
    rows.push_back(common(1, 4, faces(5), {5, 4, 2, 3}, {"03_right_desk_cl01"}, "03_right_desk_itm01"));   // itm_driver_e
    rows.push_back(common(2, 4, faces(5), {3, 4, 2, 5}, {"04_right_tansu_cl01"}, "04_right_tansu_itm01")); // itm_cutter
    rows.push_back(common(4, 3, faces(7), {6, 5, 2}, {"04_right_tansu_cl02"}, "04_right_tansu_itm02"));    // itm_bulb02
    rows.push_back(common(5, 3, faces(8), {8, 5, 5}, {"01_right_desk_cl"}, "01_right_desk_itm"));          // itm_axe_bou

    // itm_wheel: the item picture lies under the two lids, so the reveal never touches it.
    rows.push_back(lock(8, 8, faces(2), {2, 1, 1, 2, 2, 2, 1, 1},
                        {S::show("01_center_cl02_ani00"), S::wait(1), S::show("01_center_cl02_ani01"), S::wait(1),
                         S::show("01_center_cl02_ani02"), S::wait(1), S::hide("01_center_cl02_ani00"),
                         S::hide("01_center_cl02_ani01"), S::hide("01_center_cl02_ani02"), S::hide("01_center_cl01"),
                         S::hide("01_center_cl02"), S::show("bg_01_obj03"), S::wait(0.5), S::on("閉じるボタン"),
                         S::on("透明_01_center_itm")}));

    rows.push_back(common(9, 3, faces(6), {4, 3, 6}, {"01_right_wamill_box02_cl01", "01_right_wamill_box02_cl02"},
                          "01_right_wamill_box02_itm"));  // itm_hammer
    rows.push_back(common(10, 12, faces(2), {2, 1, 1, 1, 2, 1, 2, 1, 2, 2, 1, 2}, {"04_right_tansu_cl03"},
                          "04_right_tansu_itm03"));  // itm_handle

    // No item: the reward is the zone of the keyboard close-up.
    {
        const Names lids{"04_right_desk_cl01", "04_right_desk_cl02"};
        const Names zones{"透明_04_right_desk_2"};
        // common() does not fit here, as it would derive the zone from an item picture. The item
        // list stays empty and the zone is named outright; the room's looks() leads it to
        // up_04_right_desk_keyboard.
        rows.push_back(withHint(lock(11, 4, faces(5), {3, 2, 5, 4}, stagekit::commonOpening(lids, {}, zones)), "1014"));
    }

    // itm_memo: the reveal moves to the mask's close-up and ends with it open; after a reload the
    // cover's first frames are not shown again.
    rows.push_back(lock(12, 3, faces(6), {2, 6, 3},
                        {S::show("02_center_cl01_ani00"), S::wait(1), S::show("02_center_cl01_ani01"), S::wait(1),
                         S::show("02_center_cl02"), S::wait(1.3), S::show("02_center_cl02_ani01"), S::wait(1.5),
                         S::replace("up_03_left_mask"), S::hide("02_center_cl02_ani01"),
                         S::wait(0.7), S::show("03_left_mask_ani00"), S::wait(0.7), S::show("03_left_mask_ani01"),
                         S::wait(0.7), S::show("03_left_mask_ani02"), S::wait(0.7), S::hide("03_left_mask_ani02"),
                         S::hide("03_left_mask_ani01"), S::hide("03_left_mask_ani00"), S::hide("03_left_mask_cl"),
                         S::show("bg_02_obj03"), S::show("bg_03_obj_itm"), S::show("03_left_zou_itm"),
                         S::on("透明_03_left_zou_itm"), S::on("透明_02_center_1"), S::wait(0.5), S::on("閉じるボタン"),
                         S::hint("1015")},
                        {S::off("透明_input_12"), S::show("02_center_cl02"), S::hide("03_left_mask_cl"),
                         S::show("bg_02_obj03"), S::show("bg_03_obj_itm"), S::show("03_left_zou_itm"),
                         S::on("透明_03_left_zou_itm"), S::on("透明_02_center_1"), S::hint("1015")}));

    rows.push_back(common(13, 5, stagekit::digitFaces(), {3, 2, 1, 4, 2}, {"03_right_desk_cl03"},
                          "03_right_desk_itm03"));                                                          // itm_pan
    rows.push_back(common(14, 3, faces(5), {4, 2, 4}, {"04_left_shelf_box_cl"}, "04_left_shelf_box_itm"));  // itm_amp
    // "1018" is also what the key's row in takes() yields while itm_totte is unset, so taking the
    // key first leads back to this hint.
    rows.push_back(withHint(common(15, 4, faces(5), {4, 5, 2, 3}, {"02_left_tana_cl_left_shita"},
                                   "02_left_tana_cl_left_shita_itm"),
                            "1018"));                                                                       // itm_shovel
    rows.push_back(common(16, 6, faces(5), {5, 2, 3, 2, 3, 4}, {"03_center_cl02"}, "03_center_itm"));       // itm_totte
    rows.push_back(common(17, 4, faces(4), {3, 4, 2, 1}, {"02_left_oven_cl"}, "02_left_oven_itm"));         // itm_key
    return rows;
}

}  // namespace

const std::vector<DialLockRow>& st0DialLocks() {
    // Built at the first call and shared afterwards, so the returned reference stays valid and
    // looks() and bindings() see the same rows.
    static const std::vector<DialLockRow> rows = build();
    return rows;
}
