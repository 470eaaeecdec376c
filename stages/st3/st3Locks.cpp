#include "stages/st3/st3Locks.h"

#include "stages/st3/st3.h"
#include "stages/st3/st3Watchers.h"

using namespace stagekit;

namespace {

using S = Step;

LockNaming dialNaming() {
    LockNaming n = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc_Ex_", 1);
    n.lockZoneForm = "透明_lock_input_{NN}_ex";
    n.closeUpForm = "lock_input_{NN}_ex";
    n.confirmForm = "btn_input_{NN}";
    return n;
}

// The box behind a dial lock: lid hidden, item shown, 0.5 s, then the close button and the take.
DialLockRow dial(int nn, int dials, int faces, std::vector<int> answer, const char* key, const std::string& place) {
    return {.lock = nn,
            .dials = dials,
            .faces = ordinaryFaces(faces),
            .answer = std::move(answer),
            .key = key,
            .naming = dialNaming(),
            .answerPause = 1.5,
            .opening = commonOpening({place + "_cl"}, {place + "_itm"}, {"透明_" + place + "_itm"}),
            .closePause = 1.3};
}

SequenceLockRow chestButtons() {
    LockNaming n = LockNaming::numbered("", "lock_input_{NN}_ex", "proc_Ex_", 1);
    n.lockZoneForm = "透明_ex_02_room_tansu_right_3";
    n.closeUpForm = "lock_input_{NN}_ex";
    // A press shows its button's own picture for 0.2 s with only that button off.
    auto press = [](const char* zone, const char* picture) {
        return Steps{S::off(zone), S::show(picture), S::wait(0.2), S::hide(picture)};
    };
    return {.lock = 12,
            .buttons = 2,
            .answer = {2, 2, 1, 2, 2, 1, 1, 2, 1},
            .highlight = 0.2,
            .key = "proc_Ex_14入力成功",
            .naming = n,
            .right = {S::off("透明_ex_02_room_tansu_right_3"), S::off("透明_input_12_1"), S::off("透明_input_12_2"),
                      S::wait(1.5), S::close(), S::wait(1.3), S::hide("ex_02_room_tansu_right_cl02"), S::wait(0.5),
                      S::on(kCloseButton), S::on("透明_ex_02_room_tansu_right_4")},
            .press = {press("透明_input_12_1", "input_12_a"), press("透明_input_12_2", "input_12_b")},
            .backAfterCheck = false,
            .redraw = {S::off("透明_ex_02_room_tansu_right_3"), S::hide("ex_02_room_tansu_right_cl02"),
                       S::on("透明_ex_02_room_tansu_right_4")}};
}

SequenceLockRow path() {
    LockNaming n;
    n.lockZoneForm = "透明_ex06_門_2";
    n.closeUpForm = "ex42";
    n.buttonNames = {"透明_ex42_左", "透明_ex42_右"};
    // Both arrows off for the whole press, right first; the frames of the arrow, then its value.
    auto press = [](const char* frame) {
        return Steps{S::off("透明_ex42_右"), S::off("透明_ex42_左"), S::wait(0.3), S::show("lock_e_ani00"), S::wait(0.3),
                     S::show(frame), S::wait(0.3), S::hide("lock_e_ani00"), S::hide(frame)};
    };
    const Steps back{S::on("透明_ex42_右"), S::on("透明_ex42_左")};
    Steps wrong{S::off("透明_ex42_右"), S::off("透明_ex42_左"), S::wait(1), S::wall("ex_09"), S::show("ex_09_ani00"),
                S::wait(1.5)};
    for (int k = 1; k <= 4; ++k) wrong = join({wrong, {S::show("obj_ex_09_ani" + padded(k, 2)), S::wait(0.5)}});
    wrong = join({wrong, gameOverEnding("透明_ゲームオーバー_15", st3Writes("ex_06"))});
    return {.lock = 42,
            .buttons = 2,
            .answer = {2, 2, 1, 2, 2, 1, 2},
            .naming = n,
            .right = {S::wait(1.5), S::wall("ex_09"), S::on("透明_オールクリア")},
            .wrong = wrong,
            .press = {press("lock_e_ani01_hidari"), press("lock_e_ani01_migi")},
            .back = {back, back},
            .backAfterCheck = false,
            .open = {S::wall("ex42")},
            // Its clue is the paper of the story's last step: read once the whole story is done.
            .clueBefore = std::to_string(st3::story().size())};
}

}  // namespace

const std::vector<DialLockRow>& st3DialLocks() {
    static const std::vector<DialLockRow> rows = [] {
        std::vector<DialLockRow> r{dial(8, 5, 4, {1, 3, 2, 2, 4}, "proc_Ex_2入力成功", "ex_02_room_tansu_left"),
                                   dial(7, 4, 5, {4, 2, 1, 3}, "proc_Ex_8入力成功", "ex_07_room_box")};
        // The board's marks decode to the box's faces in the board's order.
        r[1].clues = {"天＝４ 下＝２ 一＝１ 三＝３。札の順に 天・下・一・三"};
        // The solved box of "ex_07" redraws its confirm button off as well; the chest's does not.
        r[1].redraw = {S::off("btn_input_07"), S::off("透明_lock_input_07_ex"), S::hide("ex_07_room_box_cl"),
                       S::show("ex_07_room_box_itm"), S::on("透明_ex_07_room_box_itm")};
        return r;
    }();
    return rows;
}

const std::vector<SequenceLockRow>& st3SequenceLocks() {
    static const std::vector<SequenceLockRow> rows{chestButtons(), path()};
    return rows;
}
