/*
 * Holds the stage as tables of moves, close-ups, takes and story flags, and turns them into
 * behaviour in two methods. bindings() builds the locks and item uses into parts_, then joins
 * tables, parts and guards into one list of what the zones do. redrawBlocks() covers the reload:
 * for a saved key it gives the state the room has to be put back into. It reads the same parts_,
 * so bindings() has to run before it. A new step of the stage usually needs a change on both
 * sides, a binding for its zone and a block for its key.
 */
#include "stages/st1/st1.h"

#include <variant>

#include "framework/env/GameEnv.h"
#include "stages/st1/st1Guards.h"
#include "stages/st1/st1Locks.h"
#include "stages/st1/st1Machines.h"

using namespace stagekit;
using com::zelkora::GameEnv;
using S = Step;

namespace {

// The first true game-over key picks the view the stage reopens at; none keeps "ex_01".
RoomInfo roomInfo() {
    // The shovel and the hexbar are items of the first room too: their keys are this room's own.
    RoomInfo r{.stage = "1", .itemFolder = "02up_ex/", .firstHint = "2001", .trapKeys = st1TrapKeys(),
               .sharedKeys = {"itm_shovel", "itm_hexbar"}};
    // Pairs keys and views by position: index 0 gives ex_01, index 2 gives ex_03. The order of
    // st1TrapKeys() thus decides where the stage reopens after each game over, and a key inserted
    // in the middle shifts all the views behind it.
    for (size_t i = 0; i < r.trapKeys.size(); ++i) r.resumeViews.emplace_back(r.trapKeys[i], "ex_" + padded(int(i) + 1, 2));
    return r;
}

}  // namespace

// roomInfo() runs before any member of st1 exists, so it may use free functions such as
// st1TrapKeys() but nothing of the object.
st1::st1() : StageScript(roomInfo()) {}
st1::~st1() = default;


// ---------------------------------------------------------------- tables

const std::vector<Move>& st1::moves() {
    // A chain: ex_01 and ex_02; a gate to ex_03 and ex_04; a gate to ex_05 with ex_07 (then ex_06)
    // and ex_08; a last gate to ex_09, with no way back.
    static const std::vector<Move> rows{
        {"移動_ex_01_左", "ex_02"}, {"移動_ex_02_右", "ex_01"}, {"透明_ex_01_gate", "ex_03", true},
        {"移動_ex_03_back", "ex_01"}, {"移動_ex_03_右", "ex_04"}, {"移動_ex_04_左", "ex_03"},
        {"透明_ex_03_gate", "ex_05", true}, {"移動_ex_05_back", "ex_03"}, {"移動_ex_05_左", "ex_07"},
        {"移動_ex_05_右", "ex_08"}, {"移動_ex_07_右", "ex_05"}, {"移動_ex_07_左", "ex_06"},
        {"移動_ex_06_右", "ex_07"}, {"移動_ex_08_左", "ex_05"}, {"透明_ex_05_gate", "ex_09", true},
    };
    // The third field is true for the three gates and left out elsewhere. A row only says where a
    // zone leads; whether it can be tapped is decided by the steps. The redraw switches the gates
    // on with proc_Ex_2入力成功, proc_Ex_7入力成功 and proc_Ex_23入力成功, in the order of the chain.
    return rows;
}

// Zones are bound here even if they come on late or take turns. The radio has two for one spot:
// 透明_ex_08_radio_3 opens the switch's close-up, and after proc_Ex_18入力成功 it is off and
// 透明_ex_08_radio_3_2 opens another one, until proc_Ex_19入力成功 swaps them back.
const std::vector<LookCloser>& st1::looks() {
    static const std::vector<LookCloser> rows = [] {
        std::vector<LookCloser> r{
            {"透明_ex01_4", "up_ex_01_pole"},
            {"透明_ex02_1", "up_ex_02_pic"},
            {"透明_ex02_2", "up_ex_02_house"},
            {"透明_ex_02_house", "up_ex_02_house_box"},
            {"透明_ex_03_case_2", "up_ex_03_case_up"},
            {"透明_ex_03_case_up_1", "up_ex_03_case_up_switch"},
            {"透明_ex_03_case_up_2", "up_ex_03_case_up_ani01"},
            {"透明_ex04_1", "up_ex_04_wood"},
            {"透明_ex04_2", "up_ex_04_holl"},
            {"透明_ex04_3", "up_ex_04_holl_bucket"},
            {"透明_ex04_4", "up_ex_04_house"},
            {"透明_ex_04_house", "up_ex_04_house_wall"},
            {"透明_ex_04_house_2", "up_ex_04_house_carpet"},
            {"透明_ex06_1", "up_ex_06_poster"},
            {"透明_ex06_2", "up_ex_06_gas"},
            {"透明_ex06_3", "up_ex_06_box"},
            {"透明_ex06_4", "up_ex_06_drum"},
            {"透明_ex06_5", "up_ex_06_wall"},
            {"透明_ex_06_poster", "up_ex_06_poster_up"},
            {"透明_ex_06_gas", "up_ex_06_gas_up"},
            {"透明_ex_06_wall_1", "up_ex_06_wall_fuse"},
            {"透明_ex_06_wall_2", "up_ex_06_wall_light"},
            {"透明_ex_06_wall_fuse", "up_ex_06_wall_fuse_up"},
            {"透明_ex08_1", "up_ex_08_radio"},
            {"透明_ex08_2", "up_ex_08_wood"},
            {"透明_ex08_3", "up_ex_08_tank"},
            {"透明_ex08_4", "up_ex_08_box"},
            {"透明_ex_08_radio_2", "up_ex_08_radio_up"},
            {"透明_ex_08_radio_3", "up_ex_08_radio_up_switch"},
            {"透明_ex_08_radio_3_2", "up_ex_08_radio_up_ani02"},
            {"透明_ex_08_tank_1", "up_ex_08_tank_choco"},
            {"透明_ex_08_tank_2", "up_ex_08_tank_bolt"},
            {"透明_ex_08_wood_1", "up_ex_08_wood_blue"},
            {"透明_ex_08_wood_2", "up_ex_08_wood_queen"},
            {"透明_ex_08_wood_3", "up_ex_08_wood_king"},
            {"透明_ex_08_wood_4", "up_ex_08_wood_musen"},
            {"透明_ex_08_wood_blue_2", "up_ex_08_wood_blue_up"},
            {"透明_ex_08_wood_musen", "up_ex_08_wood_musen_up"},
        };
        // The dial locks' zones; the keypads bind their own, which also zero the count.
        for (const DialLockRow& d : st1DialLocks()) r.push_back({d.naming.lockZone(d.lock), d.naming.closeUp(d.lock)});
        // The rows from st1DialLocks() take zone and close-up from the lock's own naming, so a new
        // dial lock needs no line in the list above.
        return r;
    }();
    return rows;
}

// Only six of the stage's ten saved items are plain takes; fire, battery, blue and boomerang have
// blocks of their own in redrawBlocks(). Items that can be collected in varying order have a
// conditional hint: the shovel's reaches 2004 only when both itm_shovel and proc_Ex_4入力成功 are set,
// whichever came first.
const std::vector<Take>& st1::takes() {
    static const std::vector<Take> rows{
        {.zone = "透明_02_house_box_itm_02", .item = "chainsaw", .picture = "ex_02_house_box_itm_02", .hint = "2002"},
        {.zone = "透明_ex_04_wood", .item = "hasami", .picture = "ex_04_wood_itm"},
        {.zone = "透明_ex_01_box_itm", .item = "shovel", .picture = "ex_01_box_itm", .hint = HintId::firstUnset({{"itm_shovel", ""}, {"proc_Ex_4入力成功", ""}}, "2004")},
        {.zone = "透明_ex_06_box_itm", .item = "cigarset", .picture = "ex_06_box_itm", .hint = st1TwoItemsHint()},
        {.zone = "透明_ex_08_box_itm", .item = "hexbar", .picture = "ex_08_box_itm", .hint = st1ThreeItemsHint()},
        {.zone = "透明_ex_07_box_itm", .item = "money", .picture = "ex_07_box_itm", .hint = st1ThreeItemsHint()},
    };
    return rows;
}

// The numbers have gaps and do not run in steps, so the names are spelt out instead of being
// generated. A zone missing here gets no retry screen from bindings().
const std::vector<std::string>& st1::gameOverZoneNames() {
    static const std::vector<std::string> zones{"透明_ゲームオーバー_1",  "透明_ゲームオーバー_2",  "透明_ゲームオーバー_3",
                                                "透明_ゲームオーバー_51", "透明_ゲームオーバー_52", "透明_ゲームオーバー_61",
                                                "透明_ゲームオーバー_7",  "透明_ゲームオーバー_81", "透明_ゲームオーバー_83"};
    return zones;
}

// The flags follow the course of the stage, and an item's flag stands before the step that uses it
// up: itm_hasami before proc_Ex_4入力成功, itm_battery before proc_Ex_19入力成功. The carpet has no flag,
// since it is handed over by proc_Ex_4入力成功 itself.
const std::vector<std::string>& st1::story() {
    static const std::vector<std::string> flags{
        "proc_Ex_1入力成功",  "itm_fire",           "itm_chainsaw",       "proc_Ex_2入力成功",  "itm_hasami",
        "proc_Ex_3入力成功",  "itm_shovel",         "proc_Ex_4入力成功",  "proc_Ex_5入力成功",  "proc_Ex_6入力成功",
        "proc_Ex_7入力成功",  "proc_Ex_8入力成功",  "proc_Ex_9入力成功",  "itm_battery",        "proc_Ex_10入力成功",
        "proc_Ex_11入力成功", "itm_cigarset",       "proc_Ex_12入力成功", "proc_Ex_13入力成功", "itm_blue",
        "proc_Ex_14入力成功", "proc_Ex_15入力成功", "itm_boomerang",      "proc_Ex_16入力成功", "itm_hexbar",
        "proc_Ex_17入力成功", "itm_money",          "proc_Ex_18入力成功", "proc_Ex_19入力成功", "proc_Ex_20入力成功",
        "proc_Ex_21入力成功", "proc_Ex_22入力成功", "proc_Ex_23入力成功",
    };
    return flags;
}

// ---------------------------------------------------------------- set-up and redraw

void st1::beforeSetup() { showWall("ex_01"); }

// The all-clear zone in bindings() is given the same kMusic, so a change of track has to be made
// through that constant.
void st1::beforeHint() { GameEnv::bgm再生(kMusic); }

Bindings st1::bindings() {
    // Built here, not at creation: the locks need the base, which is ready only now.
    parts_.build(*this, st1DialLocks(), st1Keypads(), st1ItemUses(*this));

    // Each append adds one table's bindings to the same list. The locks, keypads and item uses
    // come in through parts_.bindings(), which is why the build above has to be done by now.
    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(takes()));
    append(b, parts_.bindings());
    append(b, each(st1Guards()));
    append(b, each(st1ScriptedZones(*this)));
    // Every game-over zone opens the retry screen; the all-clear zone ends the stage at once.
    append(b, gameOverZones(gameOverZoneNames()));
    append(b, allClear({.zone = "透明_オールクリア", .music = kMusic, .wait = 0, .immediate = true}));
    return b;
}

// Blocks follow the course of the stage so that, taken in order, later ones overrule earlier ones.
// With proc_Ex_5入力成功 and proc_Ex_6入力成功 both saved, ex_04_obj_01 is shown and then hidden again in
// favour of ex_04_obj_02. The hints rise in the same way from 2003 to 2009, so the furthest step
// reached sets the last one. Insert a new block at its place in the story, not simply at the end.
RedrawBlocks st1::redrawBlocks() {
    // The end state of every step, as the stage's own account gives it; the machines' sequences
    // leave frames behind that their redraw does not show, so each block is written out.
    auto needs = [](RedrawBlock b, std::vector<std::string> more) {
        // Works on its own copy of the block and returns it, so a block can be wrapped right where
        // it is added. The extra keys are needed on top of the block's own key.
        b.alsoNeeds = std::move(more);
        return b;
    };
    RedrawBlocks all;
    for (const DialLock& l : parts_.dialLocks()) all.push_back(l.redrawBlock());
    for (const SequenceLock& l : parts_.sequenceLocks()) all.push_back(l.redrawBlock());
    // A take that completes an item set changes the hint in a block of its own, below.
    for (Take t : takes()) {
        // t is a copy, so clearing its hint leaves the table of takes as it is. A fixed hint such
        // as the chainsaw's 2002 stays; a conditional one has no fixed text and is cleared.
        if (t.hint.fixedText().empty()) t.hint = {};
        all.push_back(replay(t));
    }
    all.push_back(block("itm_fire", {S::put("fire"), S::off("透明_02_house_box_itm_01"), S::hide("ex_02_house_box_itm_01"),
                                     S::on("透明_02_house_box_itm_02")}));
    // Opens the first gate, which leads to ex_03, and puts the chainsaw away.
    all.push_back(block("proc_Ex_2入力成功",
                        {S::drop("chainsaw"), S::show("ex_01_pole_ani07"), S::off("透明_ex01_4"), S::on("透明_ex_01_gate"),
                         S::on("透明_lock_input_16"), S::off("透明_ex01_3"), S::off("透明_ex01_4"), S::hint("2003")}));
    // The scissors go and the carpet comes under one key. A reload between this step and the next
    // must give the carpet back from here, because no other block does.
    all.push_back(block("proc_Ex_4入力成功", {S::drop("hasami"), S::hide("ex_04_house_carpet_cl"), S::hide("ex_04_house_cl"),
                                              S::put("carpet")}));
    // Same key as the block above, but only the hint depends on the shovel; the pictures and items
    // must be restored without it too.
    all.push_back(needs(block("proc_Ex_4入力成功", {S::hint("2004")}), {"itm_shovel"}));
    all.push_back(block("proc_Ex_5入力成功", {S::drop("carpet"), S::off("透明_ex_04_holl_1"), S::on("透明_ex_04_holl_2"),
                                              S::show("ex_04_holl_ani00"), S::show("ex_04_obj_01")}));
    all.push_back(block("proc_Ex_6入力成功", {S::drop("shovel"), S::off("透明_ex_04_holl_2"), S::hide("ex_04_holl_ani01"),
                                              S::show("ex_04_holl_ani02"), S::show("ex_04_obj_02"), S::hide("ex_04_obj_01")}));
    // The work in ex_04 is over: its look-closers go off, the second gate comes on, and the case
    // in ex_03 becomes the next thing to tap.
    all.push_back(block("proc_Ex_7入力成功",
                        {S::drop("fire"), S::off("透明_ex_04_holl_bucket"), S::off("透明_ex04_1"), S::off("透明_ex04_2"),
                         S::off("透明_ex04_3"), S::show("ex_04_holl_bk_ani10"), S::show("ex_03_obj"),
                         S::on("透明_ex_03_gate"), S::on("透明_ex_03_case_1"), S::hint("2005")}));
    // 透明_ex_03_case_1 gives way to 透明_ex_03_case_2, the zone that looks() binds to the close-up of
    // the case.
    all.push_back(block("proc_Ex_8入力成功", {S::off("透明_ex_03_case_1"), S::hide("ex_03_case_cl"), S::on("透明_ex_03_case_2")}));
    all.push_back(block("proc_Ex_9入力成功", {S::off("透明_ex_03_case_up_ani01_1"), S::show("ex_03_case_up_ani02"),
                                              S::on("透明_ex_03_case_up_ani01_2")}));
    // The battery is the last thing in the case, so its look-closer goes off as well and the
    // close-up cannot be opened again.
    all.push_back(block("itm_battery", {S::put("battery"), S::off("透明_ex_03_case_2"), S::off("透明_ex_03_case_up_ani01_2"),
                                        S::show("ex_03_case_up_ani03")}));
    // Here the picture is shown, not hidden as in a take: the item leaves the player's hands and
    // appears in the room.
    all.push_back(block("proc_Ex_12入力成功", {S::drop("cigarset"), S::off("透明_ex_06_drum_itm"), S::show("ex_06_drum_itm")}));
    all.push_back(block("proc_Ex_13入力成功", {S::off("透明_ex_06_gas_up"), S::show("ex_06_gas_up_ani00"),
                                               S::show("ex_06_gas_up_ani01"), S::show("ex_06_gas_obj"),
                                               S::off("透明_ex_06_gas"), S::on("透明_ex_06_gas_2")}));
    // Puts the item in hand itself, as blue is not in takes(). The block for proc_Ex_14入力成功 drops
    // it again and so has to come later.
    all.push_back(block("itm_blue", {S::put("blue"), S::off("透明_ex_08_wood_blue"), S::hide("ex_08_wood_blue_itm"),
                                     S::show("ex_08_wood_obj"), S::show("ex_08_obj_03_blue_out")}));
    // Hint 2006 needs both items. Keyed on one with the other as an extra need, a single block
    // serves either order of taking them.
    all.push_back(needs(block("itm_blue", {S::hint("2006")}), {"itm_cigarset"}));
    all.push_back(block("proc_Ex_14入力成功", {S::drop("blue"), S::off("透明_ex_06_gas_2"), S::show("ex_06_gas_itm"),
                                               S::show("ex_06_obj_01")}));
    // The fuse box's pictures come on as objects, tappable with it.
    all.push_back(block("proc_Ex_15入力成功",
                        {S::off("透明_ex06_2"), S::off("透明_ex06_3"), S::off("透明_ex06_4"), S::off("透明_ex06_5"),
                         S::on("透明_ex06_1"), S::on("ex_06_wall_fuse_up_ani_all"), S::on("ex_07_obj_01"),
                         S::off("透明_ex07_1"), S::hint("2007")}));
    all.push_back(block("itm_boomerang", {S::put("boomerang"), S::off("透明_ex_08_radio"), S::hide("ex_08_radio_itm"),
                                          S::on("透明_ex_08_radio_2"), S::show("ex_08_obj_01_boomerang")}));
    // The same for three items: 2008 comes only when money, hexbar and battery have all been
    // taken.
    all.push_back(needs(block("itm_money", {S::hint("2008")}), {"itm_hexbar", "itm_battery"}));
    all.push_back(block("proc_Ex_18入力成功", {S::off("透明_ex_08_radio_4"), S::off("透明_ex_08_radio_3"),
                                               S::show("ex_08_radio_up_ani03"), S::on("透明_ex_08_radio_3_2")}));
    // Reverses the zone swap of proc_Ex_18入力成功, so it must stay after that block; otherwise the
    // close-up with the battery's place would be back after a reload.
    all.push_back(block("proc_Ex_19入力成功", {S::drop("battery"), S::off("透明_ex_08_radio_3_2"), S::on("透明_ex_08_radio_3"),
                                               S::off("透明_ex_08_radio_4"), S::on("透明_ex_08_radio_4_2")}));
    all.push_back(block("proc_Ex_20入力成功", {S::drop("money"), S::off("透明_ex08_5"), S::show("ex_08_obj_04_money")}));
    all.push_back(block("proc_Ex_21入力成功", {S::drop("hexbar"), S::off("透明_ex_08_tank_bolt"), S::hide("ex_08_tank_bolt_cl"),
                                               S::hide("ex_08_tank_cl")}));
    // Closes ex_08: apart from the one for the wood, its numbered look-closers go off, leaving the
    // boomerang's use in ex_05 to come.
    all.push_back(block("proc_Ex_22入力成功",
                        {S::show("ex_08_obj_02_radio_on"), S::show("ex_08_radio_up_ani13"), S::off("透明_ex08_1"),
                         S::off("透明_ex08_3"), S::off("透明_ex08_4"), S::off("透明_ex08_5"), S::off("透明_ex05_2"),
                         S::show("ex_05_obj"), S::hint("2009")}));
    // Opens the last gate, to ex_09, from which moves() has no row back. The other zones of ex_05
    // named here go off, so the gate is what remains to tap.
    all.push_back(block("proc_Ex_23入力成功", {S::drop("boomerang"), S::show("ex_05_tower_ani07"), S::off("透明_ex05_1"),
                                               S::off("透明_ex05_2"), S::off("透明_ex05_3"), S::on("透明_ex_05_gate")}));
    return all;
}
