/*
 * Turns the stage's item uses and scripted zones into rows of step lists. st1ItemUses and
 * st1ScriptedZones are the entry points; they build the branches of a row up front, and S::when
 * picks one at play time from pictures on show or saved flags. The rows depend on each other
 * through those pictures, flags and zones: the radio's success shows ex_05_obj, which the
 * boomerang then tests. A branching run stores its key at the head of its success, while its
 * failures end in the steps that `room` builds for a trap.
 */
#include "stages/st1/st1Machines.h"

#include <optional>
#include <string>

#include "stages/st1/st1Guards.h"
#include "stages/template/StageScript.h"

using namespace stagekit;
using S = Step;

namespace {

// st1Shot spells the same sound name out as a literal, so a different shot sound has to be changed
// there too.
const char* const kShot = "gun_gameover";

// A fatal outcome: its frames, then the game-over zone and the room's trap writes of `key`.
Steps fatal(const StageScript& room, Steps frames, const std::string& gameOverZone, const std::string& key) {
    // Only the fatal half of the trap is filled in: there is no zone or safe side, because the
    // branch that leads here has already been chosen.
    return room.trapSteps({.fatal = std::move(frames), .gameOverZone = gameOverZone, .key = key});
}

// A run of frames of one outcome, each shown after its wait-before.
Steps shownFrames(const std::vector<std::pair<std::string, double>>& frames) {
    // The number is the pause after the picture: {"x", 1.3} shows x and then waits 1.3 s. Nothing
    // is hidden, so the pictures pile up, unlike in runOfFrames.
    Steps out;
    for (const auto& [name, wait] : frames) {
        out.push_back(S::show(name));
        out.push_back(S::wait(wait));
    }
    return out;
}

// Each frame hides the one before it.
Steps runOfFrames(const std::vector<std::pair<std::string, double>>& frames) {
    Steps out;
    // {A, 0.7}, {B, 2} gives show A, wait 0.7, hide A, show B, wait 2. The last picture stays up,
    // so the caller has to hide it if the view lives on; fuseSucceeds does this for
    // ex_06_wall_up_ani08.
    for (size_t i = 0; i < frames.size(); ++i) {
        // The first frame has no predecessor; without the test, i - 1 would wrap round to a huge
        // index.
        if (i > 0) out.push_back(S::hide(frames[i - 1].first));
        out.push_back(S::show(frames[i].first));
        out.push_back(S::wait(frames[i].second));
    }
    return out;
}

// ---------------------------------------------------------------- the fire in the hole

Steps fireCommon(const std::string& frame7) {
    // The part shared by the three outcomes, with waits adding up to 8.1 s. Only frame7 differs,
    // shown once the close-up is gone. The way out and the four zones of the view go off here, so
    // a success must switch on again whatever the player still needs.
    return {S::wait(0.7),
            S::show("ex_04_holl_bk_ani00"), S::wait(1.3),
            S::sound("bomb"), S::show("ex_04_holl_bk_ani01"), S::wait(0.7),
            S::show("ex_04_holl_bk_ani02"), S::wait(0.7),
            S::show("ex_04_holl_bk_ani03"), S::wait(1.3),
            S::replace("up_ex_04_holl_bucket_ani06"), S::wait(0.7),
            S::show("ex_04_holl_bk_ani05"), S::wait(0.7),
            S::hide("ex_04_holl_bk_ani04"), S::hide("ex_04_holl_bk_ani05"), S::wait(1.3),
            S::closeKeepingButton(), S::show(frame7),
            S::off("移動_ex_04_左"), S::off("透明_ex04_1"), S::off("透明_ex04_2"), S::off("透明_ex04_3"), S::off("透明_ex04_4"),
            S::wait(0.7)};
}

// `er` picks only the wall pictures: "er01" gives ex_04_holl_bk_er01_ani07 to ani10, the first of
// them passed through fireCommon. The guard's close-up and shot are the er00 pictures for both
// failures.
Steps fireFails(const StageScript& room, const std::string& er) {
    const std::string p = "ex_04_holl_bk_" + er + "_ani";
    return join({fireCommon(p + "07"),
                 shownFrames({{p + "08", 1.3}, {p + "09", 0.7}, {p + "10", 1.3}}),
                 fatal(room,
                       {S::replace("up_ex_04_holl_bucket_er00_ani11"), S::wait(0.7),
                        S::show("ex_04_holl_bucket_er00_ani12"), S::wait(0.7), S::sound(kShot),
                        S::show("ex_04_holl_bucket_er00_ani13"), S::wait(0.5)},
                       "透明_ゲームオーバー_3", "ex4_err")});
}

// The key is stored before the animation, so the story step is already recorded while the pictures
// run. Of what fireCommon switched off, only the way left and 透明_ex04_4 return. The steps then
// reach into view ex_03: ex_03_obj makes two of its guarded zones safe, and the gate and the case
// become usable.
Steps fireSucceeds() {
    return join({{S::store("proc_Ex_7入力成功")},
                 fireCommon("ex_04_holl_bk_ani07"),
                 shownFrames({{"ex_04_holl_bk_ani08", 1.3}, {"ex_04_holl_bk_ani09", 1.3}}),
                 {S::sound("progress"), S::show("ex_04_holl_bk_ani10"), S::wait(0.5), S::on("移動_ex_04_左"),
                  S::on("透明_ex04_4"), S::show("ex_03_obj"), S::on("透明_ex_03_gate"), S::on("透明_ex_03_case_1"),
                  S::hint("2005")}});
}

// Decided at the first step from the two pictures of the hole: dug, carpet only, or nothing done.
Steps fireInTheHole(const StageScript& room) {
    // The dug hole is tested first. The carpet shows ex_04_obj_01, and the shovel swaps it for
    // ex_04_obj_02: obj_02 succeeds, obj_01 alone runs er01, and neither runs er00.
    return {S::when(Condition::shown("ex_04_obj_02"), fireSucceeds(),
                    {S::when(Condition::shown("ex_04_obj_01"), fireFails(room, "er01"), fireFails(room, "er00"))})};
}

// ---------------------------------------------------------------- the boomerang at the tower

const std::vector<std::string> kEx05Ways{"移動_ex_05_back", "移動_ex_05_右", "移動_ex_05_左"};
// The boomerang's success switches only the fourth of these on again, so both guards' zones and
// the tower stay off from then on.
const std::vector<std::string> kEx05Zones{"透明_ex05_1", "透明_ex05_2", "透明_ex05_3", "透明_ex05_4"};

// Stops at ani06 because the callers treat ani07 differently: success plays the progress sound
// with it, failure holds it for 1.5 s before the guard. The ways and zones go off only after the
// close-up has closed, and the waits add up to 3.5 s.
Steps towerCommon() {
    return join({{S::show("ex_05_tower_ani01"), S::wait(0.5), S::show("ex_05_tower_ani02"), S::wait(0.5),
                  S::show("ex_05_tower_ani03"), S::wait(0.5), S::show("ex_05_tower_ani04"), S::wait(0.5), S::close()},
                 offAll(kEx05Ways), offAll(kEx05Zones),
                 {S::wait(0.5), S::show("ex_05_tower_ani05"), S::wait(0.5), S::show("ex_05_tower_ani06"), S::wait(0.5)}});
}

Steps boomerangAtTower(const StageScript& room) {
    // The ways out come back only after the last picture, so the player can't leave the view
    // halfway through the throw.
    Steps success = join({{S::store("proc_Ex_23入力成功")}, towerCommon(),
                          {S::sound("progress"), S::show("ex_05_tower_ani07"), S::wait(0.5)}, onAll(kEx05Ways),
                          {S::on("透明_ex05_4"), S::on("透明_ex_05_gate")}});
    // Frames, game-over zone and key repeat the row of 透明_ex05_2 in st1Guards.cpp; keep the two
    // alike so that the same guard ends the game in the same way. The zones stay off because the
    // game over follows.
    Steps failure = join({towerCommon(), {S::show("ex_05_tower_ani07"), S::wait(1.5)},
                          fatal(room, st1Shot("up_ex_05_right_mib", {"ex_05_right_mib_ani00", "ex_05_right_mib_ani01",
                                                                     "ex_05_right_mib_ani01_2"}),
                                "透明_ゲームオーバー_52", "ex5_err")});
    // The radio's success shows the right guard's picture; without it he sees the throw.
    return {S::when(Condition::shown("ex_05_obj"), success, failure)};
}

}  // namespace

// "2006" is the fallback, reached only once both flags are set, whichever item came first. The
// step that takes the blue item stores itm_blue before its hint step, so the item just taken
// counts. The three-item list below works in the same way for the battery.
HintId st1TwoItemsHint() { return HintId::firstUnset({{"itm_cigarset", ""}, {"itm_blue", ""}}, "2006"); }
HintId st1ThreeItemsHint() {
    return HintId::firstUnset({{"itm_money", ""}, {"itm_hexbar", ""}, {"itm_battery", ""}}, "2008");
}

// Gives one row for each pair of item and zone. The fire and the boomerang carry no key in their
// rows, because a failed use must not count as done; their success branches store it themselves.
// The other rows have a single outcome and name their key directly, or through `plain`.
std::vector<ItemUseRow> st1ItemUses(const StageScript& room) {
    std::vector<ItemUseRow> rows;
    // The three plain uses: in the frame of the tap, the close button left alone, the key last.
    auto plain = [&](std::string item, std::string zone, Steps steps, std::string key) {
        // The key goes in as the final step, and the same key becomes the redraw flag. The append
        // must stay ahead of the std::move of `steps` in the next statement, or the stored key
        // would be missing from the row.
        steps.push_back(S::store(key));
        ItemUseRow r{.item = std::move(item), .zone = std::move(zone), .steps = std::move(steps), .redrawFlag = key};
        r.keepButton = true;
        r.plain = true;
        rows.push_back(std::move(r));
    };
    // The money's flag is one of the two that radioSwitch reads. The pictures of the next two
    // uses, ex_06_gas_itm and ex_06_drum_itm, are what fuseBox tests, so renaming either means
    // changing its conditions as well.
    plain("money", "透明_ex08_5", {S::show("ex_08_obj_04_money"), S::sound("progress")}, "proc_Ex_20入力成功");
    plain("blue", "透明_ex_06_gas_2", {S::show("ex_06_gas_itm"), S::show("ex_06_obj_01")}, "proc_Ex_14入力成功");
    plain("cigarset", "透明_ex_06_drum_itm", {S::show("ex_06_drum_itm")}, "proc_Ex_12入力成功");

    // The pole: the guards of ex_01 lose sight of the box and the gate.
    rows.push_back({.item = "chainsaw",
                    .zone = "透明_ex_01_pole",
                    .key = "proc_Ex_2入力成功",
                    .steps = join({{S::wait(0.7), S::sound("chainsaw")},
                                   frames("ex_01_pole", 0, {0.7, 0.7, 0.7, 0.7, 1.3}),
                                   {S::closeKeepingButton(), S::off("移動_ex_01_左"), S::off("透明_ex01_1"),
                                    S::off("透明_ex01_2"), S::off("透明_ex01_3"), S::off("透明_ex01_4"), S::wait(1)},
                                   frames("ex_01_pole", 5, {0.7, 0.7}),
                                   {S::sound("progress"), S::show("ex_01_pole_ani07"), S::wait(0.5),
                                    S::on("移動_ex_01_左"), S::on("透明_ex01_1"), S::on("透明_ex01_2"),
                                    S::on("透明_ex_01_gate"), S::on("透明_lock_input_16"), S::hint("2003")}})});
    // The carpet, cut loose and taken.
    rows.push_back(
        {.item = "hasami",
         .zone = "透明_ex_04_house_carpet",
         .key = "proc_Ex_4入力成功",
         .steps = {S::wait(0.7), S::sound("hasami"), S::show("ex_04_house_carpet_ani00"), S::wait(1),
                   S::show("ex_04_house_carpet_ani01"), S::wait(1), S::hide("ex_04_house_carpet_ani00"),
                   S::hide("ex_04_house_carpet_ani01"), S::hide("ex_04_house_carpet_cl"), S::hide("ex_04_house_cl"),
                   S::wait(1.3), S::sound("get"), S::put("carpet"), S::showTopKeepingButton("z_itm_carpet"),
                   S::hint(HintId::firstUnset({{"itm_shovel", ""}, {"proc_Ex_4入力成功", ""}}, "2004"))}});
    // Laying the carpet switches on 透明_ex_04_holl_2, the zone the shovel needs, which keeps the
    // two in order. It also shows ex_04_obj_01, the picture by which the fire recognises a hole
    // that isn't dug yet.
    rows.push_back({.item = "carpet",
                    .zone = "透明_ex_04_holl_1",
                    .key = "proc_Ex_5入力成功",
                    .steps = {S::wait(0.5), S::show("ex_04_holl_ani00"), S::show("ex_04_obj_01"), S::wait(0.5),
                              S::on("透明_ex_04_holl_2"), S::on(kCloseButton)}});
    // ex_04_obj_02 is shown before ex_04_obj_01 is hidden, with no wait between, so the hole never
    // loses its picture. From here on the fire succeeds.
    rows.push_back({.item = "shovel",
                    .zone = "透明_ex_04_holl_2",
                    .key = "proc_Ex_6入力成功",
                    .steps = {S::wait(0.7), S::show("ex_04_holl_ani01"), S::wait(1.3), S::sound("progress"),
                              S::hide("ex_04_holl_ani01"), S::show("ex_04_holl_ani02"), S::show("ex_04_obj_02"),
                              S::hide("ex_04_obj_01"), S::wait(0.5), S::on(kCloseButton)}});
    // The fire leaves the box whatever the hole holds; only the dug hole keeps it from the guard.
    rows.push_back({.item = "fire", .zone = "透明_ex_04_holl_bucket", .steps = fireInTheHole(room)});
    // Needs the radio's success first, since that is what shows ex_05_obj; thrown earlier, the
    // boomerang ends the game.
    rows.push_back({.item = "boomerang", .zone = "透明_ex_05_tower", .steps = boomerangAtTower(room)});
    // The battery exchanges the radio's zones: 3_2 gives way to 3, and 4 to 4_2. Zone 4 plays the
    // run without a battery, while 4_2 leads to radioSwitch, so leaving out this exchange would
    // cut off the four outcomes there.
    rows.push_back(
        {.item = "battery",
         .zone = "透明_ex_08_radio_5",
         .key = "proc_Ex_19入力成功",
         .steps = {S::wait(0.8), S::show("ex_08_radio_up_ani04"), S::wait(0.8), S::show("ex_08_radio_up_ani05"),
                   S::wait(1.8), S::replaceKeepingButton("up_ex_08_radio_up"), S::sound("progress"),
                   S::off("透明_ex_08_radio_3_2"), S::on("透明_ex_08_radio_3"), S::off("透明_ex_08_radio_4"),
                   S::on("透明_ex_08_radio_4_2")}});
    // The four waits stand for four frames, counted from 0. The range given to hideAll has to
    // follow if a frame is added or dropped, or pictures would be left over the opened tank. The
    // key is the second flag that radioSwitch reads.
    rows.push_back({.item = "hexbar",
                    .zone = "透明_ex_08_tank_bolt",
                    .key = "proc_Ex_21入力成功",
                    .steps = join({{S::wait(0.3)},
                                   frames("ex_08_tank_bolt", 0, {0.7, 0.7, 0.7, 1.3}),
                                   {S::sound("progress")},
                                   hideAll(frameNames("ex_08_tank_bolt", 0, 3)),
                                   {S::hide("ex_08_tank_bolt_cl"), S::hide("ex_08_tank_cl"), S::wait(0.5),
                                    S::on(kCloseButton)}})});
    return rows;
}

namespace {

// ---------------------------------------------------------------- the fuse box

Steps fuseCommon() {
    // The part shared by the success and the three failures, 8.9 s of waits in all. The alarm's
    // two pictures go on, off and on again, for 0.7, 0.7 and 1.3 s, before the guard of ex_07 is
    // shown hearing it. It ends on the wall with ex_06_wall_fuse_up_ani_all up.
    return {S::wait(0.5),
            S::show("ex_06_wall_fuse_up_ani00"), S::sound("switch_kachi"), S::wait(1.3),
            S::replace("up_ex_06_wall_fuse_up_ani01"), S::wait(0.5),
            S::sound("alarm"), S::show("ex_06_wall_fuse_up_ani02"), S::show("ex_06_wall_fuse_up_ani02_onoff"), S::wait(0.7),
            S::hide("ex_06_wall_fuse_up_ani02"), S::hide("ex_06_wall_fuse_up_ani02_onoff"), S::wait(0.7),
            S::show("ex_06_wall_fuse_up_ani02"), S::show("ex_06_wall_fuse_up_ani02_onoff"), S::wait(1.3),
            S::replace("up_ex_07_mib_ani02"), S::wait(0.7),
            S::show("ex_07_mib_ani03"), S::wait(0.7),
            S::show("ex_07_mib_ani04"), S::wait(1.3),
            S::close(), S::show("ex_06_wall_fuse_up_ani_all"), S::wait(1.2)};
}

// `run` is the approach on the wall, and the guard's close-up follows it. With `slow`, two more
// pictures and 2 s come in between, so the shot sounds 2.7 s after the close-up instead of 0.7 s.
// The shot picture is the same er01 one for the three failures.
Steps fuseFails(const StageScript& room, const std::vector<std::pair<std::string, double>>& run, bool slow) {
    Steps shot{S::replace("up_ex_06_wall_fuse_up_er00_ani06")};
    if (slow) {
        shot.push_back(S::show("ex_06_wall_fuse_up_er01_ani07"));
        shot.push_back(S::wait(2));
        shot.push_back(S::show("ex_06_wall_fuse_up_er01_ani08"));
    }
    shot.push_back(S::wait(0.7));
    shot.push_back(S::sound(kShot));
    shot.push_back(S::show("ex_06_wall_fuse_up_er01_ani09"));
    shot.push_back(S::wait(0.5));
    return join({fuseCommon(), runOfFrames(run), fatal(room, shot, "透明_ゲームオーバー_61", "ex6_err")});
}

// The view changes to ex_07 for the explosion, and that view's ways and zones are off while it
// plays. 透明_ex07_1, the guard who is always fatal, doesn't come back, whereas 透明_ex07_2 does and
// is safe now that ex_07_obj_01 is on show. In ex_06 only the way right and 透明_ex06_1 return from
// what fuseBox switched off.
Steps fuseSucceeds() {
    return join({{S::store("proc_Ex_15入力成功")},
                 fuseCommon(),
                 runOfFrames({{"ex_06_wall_up_ani03", 0.7}, {"ex_06_wall_up_ani04", 0.7}, {"ex_06_wall_up_ani05", 0.7},
                              {"ex_06_wall_up_ani06", 0.7}, {"ex_06_wall_up_ani07", 0.7}, {"ex_06_wall_up_ani08", 2}}),
                 {S::wall("ex_07"), S::show("ex_07_obj_01"), S::off("移動_ex_07_右"), S::off("移動_ex_07_左"),
                  S::off("透明_ex07_1"), S::off("透明_ex07_2"), S::wait(2),
                  S::sound("gas_bomb"), S::show("ex_06_wall_fuse_up_ani09"), S::wait(1.2),
                  S::hide("ex_06_wall_fuse_up_ani09"), S::hide("ex_06_wall_up_ani08"), S::show("ex_06_obj_01"),
                  S::on("移動_ex_06_右"), S::on("透明_ex06_1"), S::on("移動_ex_07_右"), S::on("移動_ex_07_左"),
                  S::on("透明_ex07_2"), S::hint("2007")}});
}

// Decided at the first step from three pictures, in this order: the drum, the valve, the blue item.
Steps fuseBox(const StageScript& room) {
    // No drum item: 8.9 s of common steps, 3.4 s of approach and 0.7 s of close-up put the shot at
    // 13 s.
    Steps a = fuseFails(room, {{"ex_06_wall_up_er00_ani03", 0.7}, {"ex_06_wall_up_er00_ani04", 0.7}, {"ex_06_wall_up_er00_ani05", 2}}, false);
    // Drum ready but valve closed. This is the only run with the slow shot: 8.9 + 4.7 + 2.7 puts
    // it at 16.3 s.
    Steps b = fuseFails(room, {{"ex_06_wall_up_er01_ani03", 0.7}, {"ex_06_wall_up_er01_ani04", 0.7},
                               {"ex_06_wall_up_er01_ani05", 1.3}, {"ex_06_wall_up_er01_ani06", 2}}, true);
    // Drum and valve ready, but the blue item isn't in place.
    Steps c = fuseFails(room, {{"ex_06_wall_up_er02_ani03", 0.7}, {"ex_06_wall_up_er02_ani04", 1.3},
                               {"ex_06_wall_up_er02_ani05", 1.3}, {"ex_06_wall_up_er02_ani06", 2}}, false);
    // Switching off comes before the choice, so neither the zones nor the fuse itself can be
    // tapped in any outcome. The tests are nested, and the first thing missing decides: with drum
    // and blue item both absent, the drum's failure runs.
    return join({offAll({"移動_ex_06_右", "透明_ex06_1", "透明_ex06_2", "透明_ex06_3", "透明_ex06_4", "透明_ex06_5",
                         "透明_ex_06_wall_fuse_up"}),
                 {S::when(!Condition::shown("ex_06_drum_itm"), a,
                          {S::when(!Condition::shown("ex_06_gas_up_ani01"), b,
                                   {S::when(!Condition::shown("ex_06_gas_itm"), c, fuseSucceeds())})})}});
}

// ---------------------------------------------------------------- the radio with the battery

Steps radioCommon() {
    // Two closes take the player back from the radio's close-ups to the wall before the
    // switched-on radio is shown. The guard's picture then replaces the stack, so a single close
    // is enough after it. The way out and the five zones of ex_08 go off at the end, for the
    // outcome to restore; the waits add up to 6.8 s.
    return {S::wait(0.2),
            S::show("ex_08_radio_up_switch_on"), S::wait(1.5),
            S::closeKeepingButton(), S::closeKeepingButton(), S::showTop("up_ex_08_radio_up_ani06"), S::sound("radio"), S::wait(1.5),
            S::replace("up_ex_05_right_mib_ani02"), S::wait(0.7),
            S::show("ex_05_right_mib_ani03"), S::wait(0.7),
            S::show("ex_05_right_mib_ani04"), S::wait(1.5),
            S::closeKeepingButton(), S::off("移動_ex_08_左"), S::off("透明_ex08_1"), S::off("透明_ex08_2"), S::off("透明_ex08_3"),
            S::off("透明_ex08_4"), S::off("透明_ex08_5"), S::show("ex_08_obj_02_radio_on"), S::wait(0.7)};
}

// `last` names two pictures: "X" opens the close-up "up_X" and then shows "X_1" with the shot.
// Both must exist under that scheme.
Steps radioFails(const StageScript& room, const std::vector<std::pair<std::string, double>>& run,
                 const std::string& last, const std::string& gameOverZone) {
    return join({radioCommon(), shownFrames(run),
                 fatal(room, {S::showTop("up_" + last), S::wait(0.5), S::sound(kShot), S::show(last + "_1"), S::wait(0.5)},
                       gameOverZone, "ex8_err")});
}

// Money and bolt together succeed, money alone runs b, the bolt alone runs c, and neither runs a.
// Failure c has its own er01 approach of five pictures but ends on the er00 close-up and game-over
// zone of a. Zone 4_2 goes off before the choice, so the switch can't be thrown twice.
Steps radioSwitch(const StageScript& room) {
    const std::string er00 = "ex_08_radio_up_er00_ani", er01 = "ex_08_radio_up_er01_ani", er02 = "ex_08_radio_up_er02_ani";
    Steps a = radioFails(room, {{er00 + "09", 0.7}, {er00 + "10", 0.7}, {er00 + "11", 2}}, er00 + "12", "透明_ゲームオーバー_81");
    Steps b = radioFails(room, {{er02 + "09", 0.7}, {er02 + "10", 0.7}, {er02 + "11", 2}}, er02 + "12", "透明_ゲームオーバー_83");
    Steps c = radioFails(room, {{er01 + "09", 0.7}, {er01 + "10", 0.7}, {er01 + "11", 0.7}, {er01 + "12", 0.7}, {er01 + "13", 2}},
                         er00 + "12", "透明_ゲームオーバー_81");
    // The effect lies in view ex_05: the right guard's zone goes off and ex_05_obj appears, which
    // lets the boomerang succeed. In ex_08 only the way left and 透明_ex08_2 are switched on again.
    Steps success = join({{S::store("proc_Ex_22入力成功")}, radioCommon(),
                          shownFrames({{"ex_08_radio_up_ani09", 0.7}, {"ex_08_radio_up_ani10", 0.7},
                                       {"ex_08_radio_up_ani11", 0.7}, {"ex_08_radio_up_ani12", 0.7}}),
                          {S::sound("progress"), S::show("ex_08_radio_up_ani13"), S::wait(0.5), S::on("移動_ex_08_左"),
                           S::on("透明_ex08_2"), S::off("透明_ex05_2"), S::show("ex_05_obj"), S::hint("2009")}});
    // Only the two saved flags decide: no money is A (with or without the bolt), money alone is B.
    return {S::on(kCloseButton), S::off("透明_ex_08_radio_4_2"),
            S::when(Condition::flag("proc_Ex_20入力成功"),
                    {S::when(Condition::flag("proc_Ex_21入力成功"), success, b)},
                    {S::when(Condition::flag("proc_Ex_21入力成功"), c, a)})};
}

}  // namespace

// Gives the zones whose tap runs a fixed list of steps without an item. Many rows form chains in
// which one switches on the zone of the next, often after a short wait that keeps the new zone
// dead for a moment. Taking out a row, or its last step, blocks what follows it.
std::vector<Scripted> st1ScriptedZones(const StageScript& room) {
    std::vector<Scripted> rows;
    // The two items of the house box, one after the other.
    rows.push_back({.zone = "透明_02_house_box_itm_01",
                    .steps = {S::sound("get"), S::put("fire"), S::store("itm_fire"), S::off("透明_02_house_box_itm_01"),
                              S::hide("ex_02_house_box_itm_01"), S::showTopKeepingButton("z_itm_fire"), S::wait(0.5),
                              S::on("透明_02_house_box_itm_02")}});
    // The battery and the blue item replace the stack: closing their close-up shows the wall.
    rows.push_back({.zone = "透明_ex_03_case_up_ani01_2",
                    .steps = {S::sound("get"), S::put("battery"), S::store("itm_battery"), S::off("透明_ex_03_case_2"),
                              S::off("透明_ex_03_case_up_ani01_2"), S::show("ex_03_case_up_ani03"),
                              S::replaceKeepingButton("z_itm_battery"), S::hint(st1ThreeItemsHint())},
                    .plain = true});
    // Three pictures change together: the item leaves the close-up, ex_08_wood_obj takes its
    // place, and the wall gets ex_08_obj_03_blue_out. The flag is stored before the hint, which
    // reads it.
    rows.push_back(
        {.zone = "透明_ex_08_wood_blue",
         .steps = {S::sound("get"), S::put("blue"), S::store("itm_blue"), S::off("透明_ex_08_wood_blue"),
                   S::hide("ex_08_wood_blue_itm"), S::show("ex_08_wood_obj"), S::show("ex_08_obj_03_blue_out"),
                   S::replaceKeepingButton("z_itm_blue"), S::wait(0.5), S::hint(st1TwoItemsHint())}});
    // 透明_ex_08_radio_2 comes on only after the boomerang is taken, so the radio can't be reached
    // before that.
    rows.push_back({.zone = "透明_ex_08_radio",
                    .steps = {S::sound("get"), S::put("boomerang"), S::store("itm_boomerang"),
                              S::off("透明_ex_08_radio"), S::hide("ex_08_radio_itm"), S::show("ex_08_obj_01_boomerang"),
                              S::replaceKeepingButton("z_itm_boomerang"), S::wait(0.5), S::on("透明_ex_08_radio_2")}});
    // Only hides the picture; no flag is stored and no zone is changed, so the tap leaves nothing
    // for other rows to test.
    rows.push_back({.zone = "透明_ex_08_tank_choco", .steps = {S::hide("ex_08_tank_choco_cl")}, .plain = true});
    // The case: its lid, its inner lid, and a switch that only sounds the alarm's light.
    rows.push_back({.zone = "透明_ex_03_case_1",
                    .steps = {S::store("proc_Ex_8入力成功"), S::off("透明_ex_03_case_1"), S::hide("ex_03_case_cl"),
                              S::wait(0.2), S::on("透明_ex_03_case_2")}});
    // Opens the way to the battery: 透明_ex_03_case_up_ani01_2, switched on at the end, is the zone
    // of the battery's row above.
    rows.push_back({.zone = "透明_ex_03_case_up_ani01_1",
                    .steps = {S::store("proc_Ex_9入力成功"), S::off("透明_ex_03_case_up_ani01_1"),
                              S::show("ex_03_case_up_ani02"), S::wait(0.2), S::on("透明_ex_03_case_up_ani01_2")}});
    // The switch's close-up closes onto the case, whose show brings the close button back.
    rows.push_back({.zone = "透明_ex_03_case_up_switch_1",
                    .steps = {S::off("透明_ex_03_case_up_switch_1"), S::off("透明_ex_03_case_up_1"),
                              S::off(kCloseButton), S::wait(0.3), S::show("ex_03_case_up_switch_ani00"),
                              S::show("ex_03_case_up_ani00"), S::wait(1.3), S::closeKeepingButton()}});
    // The tower blinks; its zone waits for the blinking to end.
    rows.push_back(
        {.zone = "透明_ex05_3",
         .steps = {S::showTop("up_ex_05_tower"), S::off("透明_ex_05_tower"), S::wait(0.5), S::show("ex_05_tower_ani00"),
                   S::wait(0.5), S::hide("ex_05_tower_ani00"), S::wait(0.5), S::show("ex_05_tower_ani00"), S::wait(0.5),
                   S::hide("ex_05_tower_ani00"), S::on("透明_ex_05_tower"), S::on(kCloseButton)}});
    // The valve has to be opened before the blue item can go in, since 透明_ex_06_gas_2 comes on
    // only here. The close button is away for the 2.5 s of waits, so the close-up can't be shut
    // before ex_06_gas_up_ani01, which fuseBox tests, is shown.
    rows.push_back({.zone = "透明_ex_06_gas_up",
                    .steps = {S::off("透明_ex_06_gas_up"), S::off("透明_ex_06_gas"), S::off(kCloseButton),
                              S::store("proc_Ex_13入力成功"), S::wait(1), S::show("ex_06_gas_up_ani00"), S::wait(1),
                              S::sound("gas_more"), S::show("ex_06_gas_up_ani01"), S::show("ex_06_gas_obj"),
                              S::wait(0.5), S::on(kCloseButton), S::on("透明_ex_06_gas_2")}});
    // The failures and the success are all built into this row now; which one plays depends on the
    // pictures at the time of the tap.
    rows.push_back({.zone = "透明_ex_06_wall_fuse_up", .steps = fuseBox(room)});
    // Without the battery the radio only opens its back; it works once.
    rows.push_back({.zone = "透明_ex_08_radio_4",
                    .steps = {S::on(kCloseButton),
                              S::off("透明_ex_08_radio_4"),
                              S::off("透明_ex_08_radio_3"),
                              S::store("proc_Ex_18入力成功"),
                              S::wait(0.3),
                              S::show("ex_08_radio_up_switch_on"),
                              S::show("ex_08_radio_up_ani00"),
                              S::wait(1.5),
                              S::close(),
                              S::wait(0.7),
                              S::hide("ex_08_radio_up_ani00"),
                              S::wait(0.7),
                              S::show("ex_08_radio_up_ani00"),
                              S::wait(0.7),
                              S::hide("ex_08_radio_up_ani00"),
                              S::wait(0.7),
                              S::show("ex_08_radio_up_ani00"),
                              S::wait(0.7),
                              S::hide("ex_08_radio_up_ani00"),
                              S::hide("ex_08_radio_up_switch_on"),
                              S::wait(1.5),
                              S::showTop("up_ex_08_radio_up_ani02"),
                              S::wait(0.7),
                              S::show("ex_08_radio_up_ani03"),
                              S::on("透明_ex_08_radio_3_2"),
                              S::on(kCloseButton)}});
    // This zone is switched on by the battery's use, so the flags of money and bolt matter only
    // from then on.
    rows.push_back({.zone = "透明_ex_08_radio_4_2", .steps = radioSwitch(room)});
    // The ending; its last step lets the all-clear zone take over, the close button still off.
    rows.push_back({.zone = "透明_ex09_1",
                    .steps = {S::off("透明_ex09_1"), S::showTop("up_ex_09"), S::wait(1), S::show("ex_09_ani00"),
                              S::sound("ending_ufo"), S::wait(1), S::show("ex_09_ani01"), S::wait(1),
                              S::show("ex_09_ani02"), S::wait(0.5), S::on("透明_オールクリア")}});
    return rows;
}
