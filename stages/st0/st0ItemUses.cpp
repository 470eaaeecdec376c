/*
 * Builds the step lists that play when an item is used on a zone of st0, and the two lists that
 * need no item. makeRows joins waits, numbered frames and zone switches into one list per item,
 * and the two public functions build their tables once and hand out references. The uses are
 * linked through the zones they switch on: the axe turns on the zone where the wheel is used, and
 * the wheel turns on that of lock 09. Where a row has its own redraw list, that list describes the
 * room after a reload and must be kept in step with the row's steps by hand.
 */
#include "stages/st0/st0ItemUses.h"

#include "stages/template/StageScript.h"

using namespace stagekit;

namespace {

using S = Step;

Step W(double s) { return S::wait(s); }
Step progress() { return S::sound("progress"); }
// Belongs after the last wait of a sequence: a close button that came on earlier would let the
// player leave while steps are still to run. The wrench's row is the one use without it.
Step closeOn() { return S::on(kCloseButton); }

// The cover opener and the timed take: no item, no step 0 of a use.
Steps coverOpener() {
    // The key is saved before anything is drawn, so a break during the wait does not lose the
    // opening. The first zone is off before the second comes on 0.5 later, so a quick second tap
    // finds neither of them.
    return {S::store("proc_02_center_入力成功"), S::off("透明_02_center_1"), S::show("02_center_cl02_op"), W(0.5),
            S::on("透明_02_center_2")};
}

// The take shape, then a wait before the look-closer behind the shovel; the hint id stays.
Steps shovelTake() {
    // The item is handed over and saved before its zone and picture go. The big picture then
    // covers the view, and the zone behind it comes on only after 0.5, so the tap that took the
    // shovel cannot also open what lay behind it.
    return {S::sound("get"),
            S::put("shovel"),
            S::store("itm_shovel"),
            S::off("透明_02_left_tana_cl_left_shita_itm"),
            S::hide("02_left_tana_cl_left_shita_itm"),
            S::showTopKeepingButton("z_itm_shovel"),
            W(0.5),
            S::on("透明_02_left_tana_cl_left_shita_itm_2")};
}

// The pump cut-scene after its step 0; it plays no sound.
Steps pumpCutScene() {
    // The waits add up to 16.2: 7.2 up to and including the close that keeps the button, 4.0 of
    // blinking, 5.0 for the key. The blink picture is shown and hidden three times and ends
    // hidden; what stays on the wall is bg_01_obj05_03, shown near the end. The key's zone comes
    // on last, when the frames it would disturb are gone.
    const char* blink = "bg_01_obj05_02";
    return join({
        {W(0.7)},
        {S::show("01_right_wamill_pump_up_ani00"), W(0.7)},
        {S::show("01_right_wamill_pump_up_ani01"), S::show("01_right_wamill_pump_cl02_ani00"), W(1.3)},
        {S::close(), W(0.5)},
        {S::show("01_right_wamill_pump_cl02_ani01"), W(0.5)},
        {S::hide("01_right_wamill_pump_cl02_ani01"), W(1.5)},
        {S::close(), S::show("01_right_wamill_cl04_ani00"), S::show("bg_01_obj05"), W(1.5)},
        // The one close that leaves the close button as the base sets it.
        {S::closeKeepingButton(), W(0.5)},
        {S::show(blink), W(0.5), S::hide(blink), W(0.5), S::show(blink), W(0.5), S::hide(blink), W(0.5),
         S::show(blink), W(0.5), S::hide(blink), W(1.5)},
        {S::showTop("up_01_left"), W(1.5)},
        {S::showTop("up_01_left_key"), W(1.0)},
        {S::show("01_left_key_ani00"), W(1.0)},
        {S::show("01_left_key_ani01"), W(1.0)},
        hideAll({"01_left_key_ani01", "01_left_key_ani00", "01_left_key_cl", "01_left_cl01"}),
        showAll({"01_left_cl01_ani01", "01_left_key_itm", "bg_01_obj05_03", "bg_01_obj06"}),
        {W(0.5)},
        {closeOn(), S::on("透明_01_left_key")},
    });
}

// The step lists do not drop the item they use, while the redraw lists written out below start
// with a drop, because in play that belongs to step 0 of the use. A redraw written by hand
// therefore has to repeat the drop, switch off the row's zone and, as the totte row does, its
// alsoOff zones too.
std::vector<ItemUseRow> makeRows() {
    std::vector<ItemUseRow> rows;
    // Both ends count: four durations starting at frame 0 need F(place, 0, 3) to hide what they
    // showed. Whoever changes the number of durations in a row must change the range as well, or
    // the last frame stays on screen.
    auto F = [](const char* place, int from, int to) { return frameNames(place, from, to); };

    // Four frames take 2.5, so with the waits around them the use lasts 3.7. The _cl picture is
    // hidden along with the frames; left in place, it would show the old state again once they are
    // gone.
    rows.push_back({.item = "cutter",
                    .zone = "透明_02_left_tana_danbo_up",
                    .key = "proc_cutter_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("02_left_tana_danbo_up", 0, {0.5, 0.5, 0.5, 1.0}),
                                   {progress(), S::hide("02_left_tana_danbo_up_cl")},
                                   hideAll(F("02_left_tana_danbo_up", 0, 3)),
                                   {W(0.5), S::on("透明_02_left_tana_danbo_up_2"), closeOn()}})});

    // Opens the way to lock 06, whose answer is the blink order of the desk lamp. Its zone comes
    // on after the five frames, 0 to 4, are hidden, so the lock cannot be opened in the middle of
    // the sequence. No step here switches the alsoOff zone on again, unlike in the axe's row.
    rows.push_back({.item = "driver",
                    .zone = "透明_02_left_tana_cl_left_ue01_up",
                    .alsoOff = {"透明_02_left_tana_4"},
                    .key = "proc_driver_入力成功",
                    .steps = join({{W(1.3), S::close(), W(0.7)},
                                   frames("02_left_tana_cl_left_ue01_up", 0, {0.7, 0.7, 0.7, 0.4, 1.3}),
                                   {progress(), S::hide("02_left_tana_cl_left_ue01")},
                                   hideAll(F("02_left_tana_cl_left_ue01_up", 0, 4)),
                                   {S::show("bg_02_obj01"), W(0.5), S::on("透明_input_06"), closeOn()}})});

    {
        // The frames are shown by hand because a close falls between 03 and 04. Those two are
        // hidden first, when 01_right_wamill_cl02 appears, and 00 to 02 only at the end, together
        // with the picture w itself. The three alsoOff zones are needed again afterwards, so a
        // zone added to alsoOff must also be added to the onAll list, or it stays dead after the
        // use.
        const std::string w = "01_right_wamill_wheel_cl01";
        rows.push_back(
            {.item = "axe",
             .zone = "透明_01_right_wamill_wheel",
             .alsoOff = {"透明_01_right_wamill_1", "透明_01_right_wamill_2", "透明_01_right_wamill_3"},
             .key = "proc_axe_入力成功",
             .steps =
                 join({{W(0.7), S::show(w + "_ani00"), W(0.7), S::show(w + "_ani01"), W(0.7), S::show(w + "_ani02"),
                        S::show(w + "_ani03"), W(1.0), S::close(), W(0.7), S::show(w + "_ani04"), W(0.7)},
                       // No sound: the wheel comes loose, the windmill has not turned yet.
                       {S::hide(w + "_ani03"), S::hide(w + "_ani04"), S::show("01_right_wamill_cl02"), W(0.5)},
                       {closeOn()},
                       onAll({"透明_01_right_wamill_1", "透明_01_right_wamill_2", "透明_01_right_wamill_3",
                              "透明_01_right_wamill_4"}),
                       {S::show("bg_01_obj01")},
                       hideAll({w, w + "_ani00", w + "_ani01", w + "_ani02"}),
                       {S::off("透明_01_right_wamill_wheel"), S::on("透明_01_right_wamill_wheel_2")}})});
    }

    // The five frames take 0.7 + 0.7 + 0.7 + 0.4 + 1.3 = 3.8. When they are hidden, 01_center_cl02
    // takes their place, and lock 08's zone comes on as the very last step. As with the driver,
    // the alsoOff zone is left off.
    rows.push_back({.item = "hexbar",
                    .zone = "透明_01_center_cl01_up",
                    .alsoOff = {"透明_01_center"},
                    .key = "proc_hexbar_入力成功",
                    .steps = join({{W(1.3), S::close(), W(0.7)},
                                   frames("01_center_cl01", 0, {0.7, 0.7, 0.7, 0.4, 1.3}),
                                   {progress()},
                                   hideAll(F("01_center_cl01", 0, 4)),
                                   {S::show("01_center_cl02"), S::show("bg_01_obj02"), W(0.5), closeOn(),
                                    S::on("透明_input_08")}})});

    // Follows the axe, whose last step switches this zone on. Frame 00 is shown by hand before the
    // close, so the numbered run starts at 1 and its two durations cover 01 and 02; frame 03 is by
    // hand again, to come with the sound. The hide must therefore span 0 to 3, wider than the run
    // itself.
    rows.push_back({.item = "wheel",
                    .zone = "透明_01_right_wamill_wheel_2",
                    .key = "proc_wheel_入力成功",
                    .steps = join({{W(0.7), S::hide("01_right_wamill_wheel_cl02"),
                                    S::show("01_right_wamill_cl02_ani00"), W(1.3), S::close(), W(0.7)},
                                   frames("01_right_wamill_cl02", 1, {0.7, 0.7}),
                                   {progress(), S::show("01_right_wamill_cl02_ani03"),
                                    S::show("01_right_wamill_box02_cl02"), S::show("bg_01_obj04"), W(0.5)},
                                   hideAll(F("01_right_wamill_cl02", 0, 3)),
                                   {S::hide("01_right_wamill_cl02"), S::show("01_right_wamill_cl03"), closeOn(),
                                    S::on("透明_input_09"), S::show("01_right_wamill_pump_cl02")}})});

    // After a reload the cover's close-up is out of reach; its picture stays as the scene has it.
    rows.push_back({.item = "hammer",
                    .zone = "透明_04_right_tansu_cl03_cover_up",
                    .key = "proc_hammer_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("04_right_tansu_cl03_cover_up", 0, {0.7, 0.7, 0.7, 0.7, 0.7}),
                                   hideAll(F("04_right_tansu_cl03_cover_up", 0, 4)),
                                   {S::hide("04_right_tansu_cl03_cover_up_cl"), S::hide("04_right_tansu_cl03_cover"),
                                    S::show("bg_04_obj01"), W(1.3), progress(), S::close(), W(0.5), closeOn(),
                                    S::on("透明_input_10"), S::off("透明_input_10a")}}),
                    .redraw = {S::drop("hammer"), S::off("透明_04_right_tansu_cl03_cover_up"),
                               S::hide("04_right_tansu_cl03_cover"), S::show("bg_04_obj01"), S::off("透明_input_10a"),
                               S::on("透明_input_10")}});

    // The redraw leaves out the whole cut-scene and names only what remains of it: the wall's new
    // objects, the key's picture and zone, and the picture that replaces 01_left_cl01. Nothing
    // ties the two lists together, so a change to the end of pumpCutScene has to be made here as
    // well.
    rows.push_back({.item = "handle",
                    .zone = "透明_01_right_wamill_pump_up",
                    .key = "proc_handle_入力成功",
                    .steps = pumpCutScene(),
                    // The pump's look-closer goes off too: the running scene leaves it on.
                    .redraw = {S::drop("handle"), S::off("透明_01_right_wamill_pump_up"),
                               S::off("透明_01_right_wamill_pump"), S::show("01_right_wamill_pump_cl02_ani00"),
                               S::show("01_right_wamill_pump_cl02"), S::show("bg_01_obj05_03"), S::show("bg_01_obj06"),
                               S::hide("01_left_key_cl"), S::show("01_left_key_itm"), S::on("透明_01_left_key"),
                               S::hide("01_left_cl01"), S::show("01_left_cl01_ani01")}});

    // Six durations, hence frames 0 to 5. The new picture is held for 1.3 before the sound and the
    // close. Only then does the zone of lock 11 come on and 透明_04_right_desk_1 go off, so one
    // replaces the other in the same instant.
    rows.push_back({.item = "square",
                    .zone = "透明_04_right_desk_cl01_up",
                    .key = "proc_square_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("04_right_desk_cl01", 0, {0.7, 0.7, 0.7, 0.7, 0.7, 0.7}),
                                   hideAll(F("04_right_desk_cl01", 0, 5)),
                                   {S::hide("04_right_desk_cl01_cl"), S::show("04_right_desk_cl02"),
                                    S::show("bg_04_obj02"), W(1.3), progress(), S::close(), W(0.5), closeOn(),
                                    S::on("透明_input_11"), S::off("透明_04_right_desk_1")}})});

    // Switches on no zone: all it leaves is a change of pictures. The sound waits for the last
    // frame, which is held for 2.5, the longest wait in this table.
    rows.push_back({.item = "pan",
                    .zone = "透明_04_right_desk_toaster",
                    .key = "proc_pan_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("04_right_desk_toaster", 0, {0.7, 0.7, 0.7, 0.7, 0.7, 2.5}),
                                   {progress()},
                                   hideAll(F("04_right_desk_toaster", 0, 5)),
                                   {S::hide("04_right_desk_toaster_cl"), S::hide("04_right_desk_cl_toaster"),
                                    S::show("bg_04_obj03"), W(0.5), closeOn()}})});

    // Two frames only, 0 and 1, the second held for 2.0. Two old pictures go and one new one
    // comes; leaving either of the old ones up would show the state before the use beside
    // bg_02_obj02. Like the pan's, this use opens no further zone.
    rows.push_back({.item = "amp",
                    .zone = "透明_02_left_tana_bulb_up",
                    .key = "proc_amp_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("02_left_tana_bulb_up", 0, {0.7, 2.0}),
                                   {progress()},
                                   hideAll(F("02_left_tana_bulb_up", 0, 1)),
                                   {S::hide("02_left_tana_bulb_up_cl"), S::hide("up_02_left_tana_cl_bulb"),
                                    S::show("bg_02_obj02"), W(0.5), closeOn()}})});

    // Uses the item that shovelTake hands over. Besides frames 0 to 2, the still picture
    // 03_center_cl01 goes too, and lock 16's zone comes on once the wall has its new object.
    rows.push_back({.item = "shovel",
                    .zone = "透明_03_center",
                    .key = "proc_shovel_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("03_center_cl01", 0, {0.7, 0.7, 1.5}),
                                   {progress()},
                                   hideAll(F("03_center_cl01", 0, 2)),
                                   {S::hide("03_center_cl01"), S::show("bg_03_obj04"), W(0.5), closeOn(),
                                    S::on("透明_input_16")}})});

    // After a reload the handle's frames are not shown again.
    rows.push_back(
        {.item = "totte",
         .zone = "透明_02_left_tana_cl_right_shita01_up",
         .alsoOff = {"透明_02_left_tana_3"},
         .key = "proc_totte_入力成功",
         .steps = join(
             {{W(0.7)},
              frames("02_left_tana_cl_right_shita01_up", 0, {0.7, 1.5}),
              {progress(), S::show("02_left_tana_cl_right_shita01_up_ani02"), S::hide("02_left_tana_cl_right_shita01"),
               S::show("bg_02_obj04"), W(1.3), S::close(), W(0.5), closeOn(), S::on("透明_input_18")}}),
         .redraw = {S::drop("totte"), S::off("透明_02_left_tana_cl_right_shita01_up"), S::off("透明_02_left_tana_3"),
                    S::hide("02_left_tana_cl_right_shita01"), S::show("bg_02_obj04"), S::on("透明_input_18")}});

    // One zone of the box hands over to the next: the first is used up here, and
    // 透明_02_right_shelf_box_2 comes on 0.5 after all four frames are hidden.
    rows.push_back({.item = "key",
                    .zone = "透明_02_right_shelf_box",
                    .key = "proc_key_入力成功",
                    .steps = join({{W(0.7)},
                                   frames("02_right_shelf_box", 0, {0.7, 0.7, 0.7, 1.5}),
                                   {progress(), S::hide("02_right_shelf_box_cl")},
                                   hideAll(F("02_right_shelf_box", 0, 3)),
                                   {W(0.5), closeOn(), S::on("透明_02_right_shelf_box_2")}})});

    // Saved only at its end, as the fan's take: until then a reload gives the wrench back.
    rows.push_back(
        {.item = "wrench",
         .zone = "透明_02_center_cl02_op_up",
         .steps = join({{W(0.7)},
                        frames("02_center_cl02_op_up", 0, {0.7, 0.7, 1.7}),
                        hideAll(F("02_center_cl02_op_up", 0, 2)),
                        {S::show("02_center_cl02_op_up_ani03"), S::show("bg_02_obj05"), S::show("02_center_cl03"),
                         S::sound("get"), S::put("fan"), S::store("itm_fan"), S::showTopKeepingButton("z_itm_fan")}}),
         .redrawFlag = "itm_fan"});
    // The order of the pushes is the order of the table, with the wrench last. That row has no key
    // of its own: the itm_fan its steps store near the end is also its redrawFlag, and the two
    // must stay the same string.
    return rows;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so a caller may keep the
// reference or point into a row.
const std::vector<ItemUseRow>& st0ItemUses() {
    static const std::vector<ItemUseRow> all = makeRows();
    return all;
}

const std::vector<Scripted>& st0ScriptedZones() {
    // In each row the flag is the very key its steps store, proc_02_center_入力成功 for the opener and
    // itm_shovel for the take. If the two spellings drift apart, the sequence is saved under one
    // key and looked for under another.
    static const std::vector<Scripted> all{
        {.zone = "透明_02_center_1", .steps = coverOpener(), .flag = "proc_02_center_入力成功"},
        {.zone = "透明_02_left_tana_cl_left_shita_itm", .steps = shovelTake(), .flag = "itm_shovel"},
    };
    return all;
}
