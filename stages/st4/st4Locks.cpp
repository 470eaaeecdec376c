#include "stages/st4/st4Locks.h"

#include <string>

using namespace stagekit;

namespace {

using S = Step;

// Every lock of the stage is named by its number alone: "透明_lock_08" opens "lock_08", whose dial
// D shows "lock_08_" D "_" F and is turned by "透明_lock_08_" D; "btn_input_08" confirms.
LockNaming named(std::string dialZones, std::string faces) {
    return {.lockZoneForm = "透明_lock_{NN}", .closeUpForm = "lock_{NN}", .dialZoneForm = std::move(dialZones),
            .faceForm = std::move(faces), .confirmForm = "btn_input_{NN}", .faceDigits = 1};
}

// A solved dial lock opens its door: the lid goes, then the close-ups down to the wall close, the
// room behind the door is pushed, its zone comes on and the hint moves on.
Steps doorOpening(Steps lid, int closes, const std::string& room, const std::string& roomZone, const char* hint) {
    Steps out = join({lid, {S::wait(1.3)}});
    for (int i = 0; i < closes; ++i) out.push_back(S::closeKeepingButton());
    return join({out, {S::showTopKeepingButton(room), S::on(roomZone), S::hint(hint)}});
}

// After a reload the door zone is off and the room zone on; the lid is left as the scene has it,
// out of reach behind the door zone.
Steps doorRedraw(int lock, const std::string& doorZone, const std::string& roomZone, const char* hint) {
    return {S::off("透明_lock_" + LockNaming::number(lock)), S::off(doorZone), S::on(roomZone), S::hint(hint)};
}

}  // namespace

const std::vector<DialLockRow>& st4DialLocks() {
    static const std::vector<DialLockRow> rows{
        {.lock = 8, .dials = 6, .faces = ordinaryFaces(8), .answer = {1, 3, 2, 6, 5, 8}, .key = "proc_51_入力成功",
         .naming = named("透明_lock_{NN}_{D}", "lock_{NN}_{D}_{F}"),
         .opening = doorOpening({S::show("16_door_ani00"), S::wait(1), S::hide("16_door_ani00"), S::hide("16_door_cl")}, 1,
                                "up_16_room", "透明_16_room", "5002"),
         .redraw = doorRedraw(8, "透明_16_door", "透明_16_room", "5002"),
         .closePause = 1,
         .alsoOff = {"透明_16_door"}},
        {.lock = 9, .dials = 3, .faces = digitFaces(), .answer = {7, 1, 0}, .key = "proc_52_入力成功",
         .naming = named("透明_lock_{NN}_{D}", "lock_{NN}_{D}_{F}"),
         .opening = doorOpening({S::hide("14_door_cl")}, 1, "up_14_room", "透明_14_room", "5003"),
         .redraw = doorRedraw(9, "透明_14_door", "透明_14_room", "5003"),
         .alsoOff = {"透明_14_door"},
         // The poster's opening date is the code.
         .clues = {"開店 7月10日"}},
        // The sixteen-dial panel names its dials by its own word.
        {.lock = 11, .dials = 16, .faces = ordinaryFaces(6), .answer = {3, 4, 3, 4, 1, 1, 1, 1, 2, 1, 1, 5, 6, 2, 5, 6},
         .key = "proc_57_入力成功", .naming = named("透明_lock_o_{D}", "lock_o_{D}_{F}"),
         .opening = doorOpening({S::hide("13_cen_door_cl")}, 2, "up_13_room", "透明_13_room", "5006"),
         .redraw = doorRedraw(11, "透明_13_center", "透明_13_room", "5006"),
         .alsoOff = {"透明_13_center"},
         // The wall's letters, turned into numbers by the alphabet note.
         .clues = {"CDCD AAAA BAAE FBEF"}},
        {.lock = 12, .dials = 4, .faces = ordinaryFaces(6), .answer = {3, 6, 2, 1}, .key = "proc_59_入力成功",
         .naming = named("透明_lock_{NN}_{D}", "lock_{NN}_{D}_{F}"),
         .opening = doorOpening({S::hide("17_cen_door_cl")}, 2, "up_17_room", "透明_17_room", "5007"),
         .redraw = doorRedraw(12, "透明_17_center", "透明_17_room", "5007"),
         .alsoOff = {"透明_17_center"}},
    };
    return rows;
}

const std::vector<SequenceLockRow>& st4SequenceLocks() {
    static const std::vector<SequenceLockRow> rows{
        // The lever safe: fourteen real moves; the right path opens the pipe and hands over the cutter.
        {.lock = 10, .buttons = 2, .answer = {2, 2, 1, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 1}, .key = "proc_54_入力成功",
         .naming = {.lockZoneForm = "透明_lock_{NN}", .closeUpForm = "lock_{NN}", .buttonForm = "透明_lock_{NN}_{D}"},
         .right = join({{S::off("透明_lock_10"), S::off("透明_14_cen_パイプ"), S::off(kCloseButton), S::wait(1.5), S::close(),
                         S::wait(1.3), S::hide("14_room_pipe_cl")},
                        frames("14_room_pipe", 0, {1, 1, 1, 2}),
                        {S::sound("get"), S::put("glasscut"), S::store("itm_glasscut"), S::closeKeepingButton(),
                         S::showTopKeepingButton("z_itm_glasscut"), S::hint("5004")}}),
         // The pipe's lid and frames are left as the scene has them, out of reach behind the pipe zone.
         .redraw = {S::put("glasscut"), S::off("透明_14_cen_パイプ"), S::hint("5004")},
         .lever = {.positions = {"lock_10_1", "lock_10_2", "lock_10_3", "lock_10_4", "lock_10_5"}},
         // The shelf's note gives the path as ups (the right button) and downs (the left).
         .clues = {"上上下上上上下下下下上上上下"}},
    };
    return rows;
}
