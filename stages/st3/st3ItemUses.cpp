/*
 * Describes, as lists of steps, what happens when an item is used in the room. A use on its own
 * zone is a row with a played scene and, save for the basket, a redraw that reaches the same
 * lasting state without waits or sounds. Three more scenes are bare steps, run as the safe
 * branches of guarded places; with no row behind them, they drop the item and store the flag
 * themselves. Scenes lead on to each other: one switches on the zone, or hides the watcher, that a
 * later one depends on.
 */
#include "stages/st3/st3ItemUses.h"

#include "stages/template/StageScript.h"

using namespace stagekit;

namespace {

using S = Step;

Steps W(double s) { return {S::wait(s)}; }
// The frame stays up afterwards: later frames pile on top of it until a scene hides it or next()
// replaces it.
Steps shownFor(const std::string& frame, double wait) { return {S::show(frame), S::wait(wait)}; }
// One frame replaces the one before: hidden, shown, waited for.
Steps next(const std::string& before, const std::string& frame, double wait) {
    // Only the earlier frame is hidden, so a run of next() calls ends with its last frame still
    // showing.
    return {S::hide(before), S::show(frame), S::wait(wait)};
}

// Both arrows moves() gives "ex_01". The scenes that take the player there switch them off while
// their frames run, since a change of view halfway would leave the remaining steps playing out of
// sight.
const std::vector<std::string> kEx01Arrows{"移動_ex_01_右", "移動_ex_01_左"};
const std::vector<std::string> kEx04Arrows{"移動_ex_04_左", "移動_ex_04_右", "移動_ex_04_下"};

}  // namespace

// The played steps of a row neither drop the item nor store the flag, which .item and .key name;
// the redraws do spell out the drop and switch their own zone off. Waits are in seconds and add
// up: the fence key's scene waits 0.7 + 0.7 + 0.7 + 0.7 + 1.3 = 4.1 s before the "unlock" sound
// and 7.1 s in all.
std::vector<ItemUseRow> st3ItemUses() {
    // The first three rows form one chain. The key switches on "透明_ex03_right_4", where the basket
    // is used; that gives "basket_stone" and switches on "透明_ex_03_cannon_itm_2"; the stones fired
    // there hide "obj_ex_01_01ninja", the picture st3Traps() tests before the box and the gate of
    // "ex_01" become safe. The same scene swaps two zones of "ex_02" for their "_2" forms, because
    // another ninja now watches them.
    std::vector<ItemUseRow> rows;
    // The key opens the fence: four turns of the lock, its click, and the fence's lid gone.
    rows.push_back({.item = "orikey01",
                    .zone = "透明_ex03_up_key",
                    .key = "proc_Ex_3入力成功",
                    .steps = join({{S::off("透明_ex03_right_2"), S::off("透明_ex03_right_3")}, W(0.7),
                                   shownFor("ex_03_right_up_key_ani00", 0.7),
                                   next("ex_03_right_up_key_ani00", "ex_03_right_up_key_ani01", 0.7),
                                   next("ex_03_right_up_key_ani01", "ex_03_right_up_key_ani02", 0.7),
                                   next("ex_03_right_up_key_ani02", "ex_03_right_up_key_ani03", 1.3),
                                   {S::sound("unlock")}, shownFor("ex_03_right_up_key_ani04", 1.5),
                                   {S::close(), S::wait(1), S::hide("ex_03_right_cl"), S::wait(0.5), S::on(kCloseButton),
                                    S::on("透明_ex03_right_4")}}),
                    .redraw = {S::drop("orikey01"), S::off("透明_ex03_up_key"), S::off("透明_ex03_right_2"),
                               S::off("透明_ex03_right_3"), S::hide("ex_03_right_cl"), S::on("透明_ex03_right_4")}});
    // The stones fill the basket; no sound but the take's, no close button of its own.
    rows.push_back({.item = "basket",
                    .zone = "透明_ex03_right_4",
                    .key = "itm_basket_stone",
                    .steps = {S::sound("get"), S::put("basket_stone"), S::hide("ex_03_right_itm"),
                              S::on("透明_ex_03_cannon_itm_2"), S::showTopKeepingButton("z_itm_basket_stone")},
                    .keepButton = true,
                    .plain = true});
    // The stones fired from the seesaw break the vase of "ex_01" and knock its ninja down; the ninja
    // of "ex_02" takes over the watch there.
    rows.push_back({.item = "basket_stone",
                    .zone = "透明_ex_03_cannon_itm_2",
                    .key = "proc_Ex_4入力成功",
                    .steps = join({shownFor("ex_03_cannon_ani00", 1), shownFor("ex_03_cannon_ani01", 0.3),
                                   shownFor("ex_03_cannon_ani02", 0.3), shownFor("ex_03_cannon_ani03", 1),
                                   {S::closeKeepingButton(), S::wall("ex_01")}, offAll(kEx01Arrows), W(0.5),
                                   shownFor("ex_01_cannon_ani06", 0.7), next("ex_01_cannon_ani06", "ex_01_cannon_ani07", 0.7),
                                   {S::sound("tubowareru")}, next("ex_01_cannon_ani07", "ex_01_cannon_ani08", 0.7),
                                   {S::hide("ex_01_cannon_ani08"), S::wait(0.7)}, shownFor("ex_01_cannon_ani09", 0.7),
                                   {S::hide("obj_ex_01_01ninja")}, next("ex_01_cannon_ani09", "ex_01_cannon_ani10", 1.5),
                                   {S::hide("ex_01_cannon_ani10"), S::show("obj_ex_02_03ninja"), S::off("透明_ex02_mon"),
                                    S::on("透明_ex02_mon_2"), S::off("透明_ex01_ninja"), S::off("透明_ex02_左のつぼ"),
                                    S::on("透明_ex02_左のつぼ_2")},
                                   hideAll(frameNames("ex_03_cannon", 0, 3)), onAll(kEx01Arrows), {S::hint("4004")}}),
                    .redraw = {S::drop("basket_stone"), S::off("透明_ex_03_cannon_itm_2"), S::hide("obj_ex_01_01ninja"),
                               S::show("obj_ex_02_03ninja"), S::off("透明_ex01_ninja"), S::off("透明_ex02_左のつぼ"),
                               S::on("透明_ex02_左のつぼ_2"), S::off("透明_ex02_mon"), S::on("透明_ex02_mon_2"),
                               S::hint("4004")}});
    // The koban in the shadow's hand: the ninja of "ex_05" stoops for it behind his vase.
    rows.push_back({.item = "koban",
                    .zone = "透明_ex_05_kage_置く",
                    .key = "proc_Ex_6入力成功",
                    .steps = join({{S::show("ex_05_kage_ani00"), S::off("透明_ex05_影"), S::off("透明_ex05_忍者"), S::wait(1.5),
                                    S::close(), S::wait(1)},
                                   shownFor("ex_05_kage_ani01", 0.7), shownFor("ex_05_kage_ani02", 0.7),
                                   {S::sound("progress"), S::hide("ex_05_kage_ani01"), S::hide("ex_05_kage_ani02"),
                                    S::hide("obj_ex_05_01ninja"), S::show("obj_ex_05_02vase_ninjadown"), S::on("透明_ex05_影_2")}}),
                    .redraw = {S::drop("koban"), S::off("透明_ex_05_kage_置く"), S::show("ex_05_kage_ani00"),
                               S::hide("obj_ex_05_01ninja"), S::show("obj_ex_05_02vase_ninjadown"), S::off("透明_ex05_影"),
                               S::off("透明_ex05_忍者"), S::on("透明_ex05_影_2")}});
    // The sickle cuts the dog loose; it runs to "ex_04" and drives the right-hand ninja off.
    rows.push_back({.item = "kama",
                    .zone = "透明_ex_05_dog_s_ani02",
                    .key = "proc_Ex_9入力成功",
                    .steps = join({W(0.7), shownFor("ex_05_dog_s_ani00", 0.7), next("ex_05_dog_s_ani00", "ex_05_dog_s_ani01", 1.5),
                                   {S::closeKeepingButton(), S::off("移動_ex_05_左"), S::hide("ex_05_dog_cl"),
                                    S::show("ex_05_dog_itm"), S::wait(0.7), S::show("obj_ex_05_04key"), S::hide("obj_ex_05_03dog")},
                                   shownFor("obj_ex_05_dog_ani00", 0.7), next("obj_ex_05_dog_ani00", "obj_ex_05_dog_ani01", 0.7),
                                   {S::on("移動_ex_05_左"), S::hide("obj_ex_05_dog_ani01"), S::wall("ex_04")}, offAll(kEx04Arrows),
                                   {S::off("透明_ex04_忍者_2"), S::wait(0.7)}, shownFor("obj_ex_04_dog_ani00", 0.7),
                                   {S::hide("obj_ex_04_dog_ani00"), S::hide("obj_ex_04_01right_ninja")},
                                   shownFor("obj_ex_04_dog_ani01", 1),
                                   {S::sound("progress"), S::hide("obj_ex_04_dog_ani01"), S::wait(0.5)}, onAll(kEx04Arrows),
                                   {S::on("透明_ex_05_dog_s_ani03"), S::hide("ex_05_dog_s_ani01")}}),
                    .redraw = {S::drop("kama"), S::off("透明_ex_05_dog_s_ani02"), S::hide("ex_05_dog_cl"),
                               S::show("ex_05_dog_itm"), S::show("obj_ex_05_04key"), S::hide("obj_ex_05_03dog"),
                               S::off("透明_ex04_忍者_2"), S::hide("obj_ex_04_01right_ninja"), S::on("透明_ex_05_dog_s_ani03")}});
    // The dog's key opens the cage of "ex_07".
    rows.push_back({.item = "orikey02",
                    .zone = "透明_ex_07_room_box_4",
                    .alsoOff = {"透明_ex_07_room_box_3"},
                    .key = "proc_Ex_10入力成功",
                    .steps = join({W(0.7), shownFor("ex_07_room_cage_up_ani00", 1), {S::sound("unlock")},
                                   shownFor("ex_07_room_cage_up_ani01", 1.5),
                                   {S::close(), S::wait(1), S::hide("ex_07_room_cl"), S::hide("ex_07_room_cage_cl"),
                                    S::show("ex_07_room_cage_itm"), S::wait(0.5), S::on(kCloseButton),
                                    S::on("透明_ex_07_room_box_6")}}),
                    .redraw = {S::drop("orikey02"), S::off("透明_ex_07_room_box_4"), S::off("透明_ex_07_room_box_3"),
                               S::hide("ex_07_room_cl"), S::hide("ex_07_room_cage_cl"), S::show("ex_07_room_cage_itm"),
                               S::on("透明_ex_07_room_box_6")}});
    // The meat draws the dog to "ex_04", where a tiger chases the left-hand ninja off and leaves
    // the bomb. The meat's frames stay where they are until the next load.
    rows.push_back({.item = "meat",
                    .zone = "透明_ex_05_dog_s_ani04",
                    .key = "proc_Ex_11入力成功",
                    .steps = join({W(0.7), {S::show("ex_05_dog_meat_ani00"), S::show("obj_ex_05_meat_ani00"), S::wait(1.5),
                                            S::closeKeepingButton(), S::wall("ex_04")},
                                   offAll(kEx04Arrows),
                                   {S::off("透明_ex04_忍者_1"), S::on("透明_ex04_忍者_1_2"), S::off("透明_ex05_子犬"), S::wait(1)},
                                   shownFor("obj_ex_04_meat_ani00", 1),
                                   {S::show("obj_ex_04_meat_ani01"), S::show("obj_ex_05_05tiger"), S::wait(1.5), S::sound("progress"),
                                    S::hide("obj_ex_04_meat_ani01"), S::hide("obj_ex_04_meat_ani00"),
                                    S::hide("obj_ex_04_02left_ninja"), S::show("obj_ex_04_03bomb")},
                                   onAll(kEx04Arrows), {S::hint("4007")}}),
                    .redraw = {S::drop("meat"), S::off("透明_ex_05_dog_s_ani04"), S::off("透明_ex04_忍者_1"),
                               S::on("透明_ex04_忍者_1_2"), S::off("透明_ex05_子犬"), S::show("obj_ex_05_05tiger"),
                               S::hide("obj_ex_04_02left_ninja"), S::show("obj_ex_04_03bomb"), S::hint("4007")}});
    // The bomb fired from the seesaw breaks the vase of "ex_02" and its ninja's watch. Its frames
    // on the seesaw stay shown until the next load.
    rows.push_back({.item = "bomb",
                    .zone = "透明_ex_03_cannon_itm_3",
                    .key = "proc_Ex_12入力成功",
                    .steps = join({shownFor("ex_03_cannon2_ani00", 1), shownFor("ex_03_cannon2_ani01", 0.3),
                                   shownFor("ex_03_cannon2_ani02", 0.3), shownFor("ex_03_cannon2_ani03", 1),
                                   {S::closeKeepingButton(), S::wall("ex_01")}, offAll(kEx01Arrows), W(0.5),
                                   shownFor("obj_ex_01_cannon2_ani00", 0.7),
                                   next("obj_ex_01_cannon2_ani00", "obj_ex_01_cannon2_ani01", 0.7), {S::sound("tubowareru")},
                                   next("obj_ex_01_cannon2_ani01", "ex_01_cannon_ani08", 0.7),
                                   {S::hide("ex_01_cannon_ani08"), S::wait(1.5)}, onAll(kEx01Arrows),
                                   {S::hide("obj_ex_02_03ninja"), S::hide("obj_ex_02_02vase"), S::off("透明_ex02_左のつぼ_2")}}),
                    .redraw = {S::drop("bomb"), S::off("透明_ex_03_cannon_itm_3"), S::hide("obj_ex_02_03ninja"),
                               S::hide("obj_ex_02_02vase"), S::off("透明_ex02_左のつぼ_2")}});
    // The box key opens the first lid of the right chest; the button lock lies under it.
    rows.push_back({.item = "boxkey",
                    .zone = "透明_ex_02_room_tansu_right_2",
                    .alsoOff = {"透明_ex_02_room_tansu_right_1"},
                    .key = "proc_Ex_13入力成功",
                    .steps = join({W(0.7), shownFor("ex_02_room_tansu_right_up_ani00", 1), {S::sound("unlock")},
                                   shownFor("ex_02_room_tansu_right_up_ani01", 1.5),
                                   {S::close(), S::wait(1), S::hide("ex_02_room_tansu_right_cl01"), S::wait(0.5),
                                    S::on(kCloseButton), S::on("透明_ex_02_room_tansu_right_3")}}),
                    .redraw = {S::drop("boxkey"), S::off("透明_ex_02_room_tansu_right_2"), S::off("透明_ex_02_room_tansu_right_1"),
                               S::hide("ex_02_room_tansu_right_cl01"), S::on("透明_ex_02_room_tansu_right_3")}});
    // What a scene shows, hides or switches for good belongs in its redraw too, while passing
    // frames, waits and sounds do not. The redraws also depend on story order: the one for the
    // stones shows "obj_ex_02_03ninja" and the one for the bomb hides it, so replaying the bomb
    // first would put the ninja back on watch. Zones named in .alsoOff are written out again in
    // the redraws of their rows.
    return rows;
}

Scripted st3BoxOfEx01() {
    // No item is used here, so the steps store the flag themselves and .flag repeats its name for
    // the redraw; the two must stay equal. Only the first item's zone is switched on, 0.1 s after
    // both pictures appear. The take of the shuriken2 opens the zone of the koban, which fixes
    // their order.
    return {.zone = "透明_ex01_box_open",
            .steps = {S::store("proc_Ex_5入力成功"), S::off("透明_ex01_box_open"), S::hide("ex_01_box_cl"),
                      S::show("ex_01_box_itm1"), S::show("ex_01_box_itm2"), S::wait(0.1), S::on("透明_ex01_box_itm_1")},
            .flag = "proc_Ex_5入力成功"};
}

// Run by the trap on the tree vase when the shuriken is selected. Hiding "obj_ex_02_01ninja" is
// what frees the gate and the left vase, as their traps test that picture.
Steps st3ShurikenOnTheTreeVase() {
    // The flag and the item are settled before the first wait, so the step counts as done from the
    // start of the scene. Five zones go off and three come back; the tree vase and the ninja stay
    // off for good. Frames 02 to 04 pile up and are hidden together. The waits add up to 8.5 s.
    return join({{S::store("proc_Ex_1入力成功"), S::drop("shuriken"), S::replace("up_ex_02_tree")},
                 offAll({"透明_ex02_木の上のつぼ", "移動_ex_02_右", "透明_ex02_ninja", "透明_ex02_mon", "透明_ex02_左のつぼ"}), W(1),
                 shownFor("ex_02_tree_s_ani00", 0.5), next("ex_02_tree_s_ani00", "ex_02_tree_s_ani01", 1.5),
                 {S::close(), S::wait(1.5)}, shownFor("ex_02_tree_s_ani02", 1), shownFor("ex_02_tree_s_ani03", 1),
                 shownFor("ex_02_tree_s_ani04", 1.5),
                 hideAll({"ex_02_tree_s_ani02", "ex_02_tree_s_ani03", "ex_02_tree_s_ani04", "obj_ex_02_01ninja"}),
                 {S::sound("progress"), S::wait(0.5)}, onAll({"移動_ex_02_右", "透明_ex02_mon", "透明_ex02_左のつぼ"}),
                 {S::hint("4002")}});
}

// Reached only with the shuriken2 selected while "obj_ex_05_02vase_ninjadown" shows, so after the
// koban's scene. The flag stored here makes the dog and the gate of "ex_05" safe in st3Traps().
Steps st3Shuriken2OnTheVase() {
    // The vase's zone goes off before the first wait and stays off. The room's own vase picture is
    // hidden once the close-up is shut and before frame 02, so that the later frames do not play
    // over it.
    return join({{S::drop("shuriken2"), S::showTop("up_ex_05_tubo"), S::store("proc_Ex_7入力成功"), S::off("透明_ex05_ツボ"),
                  S::wait(1)},
                 shownFor("ex_05_tubo_s_ani00", 0.5), next("ex_05_tubo_s_ani00", "ex_05_tubo_s_ani01", 1.5),
                 {S::close(), S::wait(1), S::hide("obj_ex_05_02vase_ninjadown")}, shownFor("ex_05_tubo_s_ani02", 0.5),
                 shownFor("ex_05_tubo_s_ani03", 0.5), shownFor("ex_05_tubo_s_ani04", 1.5),
                 hideAll({"ex_05_tubo_s_ani02", "ex_05_tubo_s_ani03", "ex_05_tubo_s_ani04", "obj_ex_05_02vase_ninjadown"}),
                 {S::off("透明_ex05_影_2"), S::sound("progress"), S::hint("4005")}});
}

// Leads to the path lock: it takes "透明_ex06_門", where a tap is a game over, out of play and puts
// "透明_ex06_門_2", the lock's own zone, in its place.
Steps st3CarrotOnTheHorse() {
    // Both ends count, so this holds four names, frames 0 to 3, and eating[3] below is the last.
    const std::vector<std::string> eating = frameNames("ex_06_uma_s", 0, 3);
    // The right arrow is the only one "ex_06" has, and it stays off until the last line. The
    // eating frames pile up and are hidden as one list while the close-up is still open. The look,
    // the take and the lock's zone open together once the rider's picture is gone. The waits come
    // to 9 s.
    return join({{S::drop("carrot"), S::store("proc_Ex_15入力成功"), S::off("透明_ex06_馬"), S::replace("up_ex_06_uma"),
                  S::off("移動_ex_06_右"), S::wait(1)},
                 shownFor(eating[0], 1), shownFor(eating[1], 1), shownFor(eating[2], 1), shownFor(eating[3], 1.5),
                 hideAll(eating), {S::hide("ex_06_uma_cl"), S::close(), S::sound("horse")}, shownFor("obj_ex_06_ani00", 1.5),
                 shownFor("obj_ex_06_ani01", 1.5),
                 {S::hide("obj_ex_06_ani00"), S::hide("obj_ex_06_ani01"), S::hide("obj_ex_06_02umaninja"),
                  S::off("透明_ex06_忍者_1"), S::off("透明_ex06_門"), S::wait(0.5)},
                 onAll({"移動_ex_06_右", "透明_ex06_馬_2", "透明_ex_06_uma_itm", "透明_ex06_門_2"})});
}

Steps st3TreeVaseRedraw() {
    // The gate and the left vase are not touched, because the scene gives them back as they were;
    // the redraw for the stones, later in the story, is the one that retires them.
    return {S::drop("shuriken"), S::off("透明_ex02_木の上のつぼ"), S::hide("obj_ex_02_01ninja"), S::off("透明_ex02_ninja"),
            S::hint("4002")};
}

Steps st3VaseRedraw() {
    // Has to follow the koban's redraw, which shows "obj_ex_05_02vase_ninjadown" and switches on
    // "透明_ex05_影_2": the other way round, the ninja and his fatal zone would be back.
    return {S::drop("shuriken2"), S::off("透明_ex05_ツボ"), S::hide("obj_ex_05_02vase_ninjadown"), S::off("透明_ex05_影_2"),
            S::hint("4005")};
}

Steps st3HorseRedraw() {
    // The swap of the gate's two zones is the part the rest of the room depends on: without it a
    // reloaded game would meet the fatal gate again instead of the path lock.
    return {S::drop("carrot"), S::off("透明_ex06_馬"), S::hide("ex_06_uma_cl"), S::hide("obj_ex_06_ani00"),
            S::hide("obj_ex_06_ani01"), S::hide("obj_ex_06_02umaninja"), S::off("透明_ex06_忍者_1"), S::on("透明_ex06_馬_2"),
            S::on("透明_ex_06_uma_itm"), S::off("透明_ex06_門"), S::on("透明_ex06_門_2")};
}
