/*
 * Runs a room of four walls from constant tables with one row per move, close-up, reveal, item or
 * combine. bindings() turns the rows into tap handlers, and redrawBlocks() turns the steps that
 * have a saved flag into blocks that rebuild the room from its progress. Locks and item uses pass
 * through parts_, which bindings() builds, so it has to run before redrawBlocks(). story() gives
 * the order of replay, so a new saved step needs its flag there as well as its row in a table.
 */
#include "stages/st0/st0.h"

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "stages/st0/st0DialLocks.h"
#include "stages/st0/st0ItemUses.h"
#include "stages/st0/st0Lamp.h"
#include "stages/st0/st0SequenceLocks.h"

using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

namespace {

// The wall with its music once the opening is over, else the opening.
Steps firstView() {
    // Only the wall branch starts the music. The opening branch asks for none, because the handler
    // in opening() starts "bgm" itself after the last page.
    return {Step::when(Condition::flag("オープニング終了"), {Step::music("bgm"), Step::wall("bg_01")}, {Step::wall("bg_op")})};
}

}  // namespace

// firstHint is the id that firstFive() yields while itm_driver_e is unset, so the two have to be
// changed together.
st0::st0()
    : StageScript({.stage = "0",
                   .itemFolder = "02_up2/",
                   .firstHint = "1001",
                   .noThirdHint = {"1014", "1017"},
                   .firstView = firstView()}) {}
st0::~st0() = default;

// ---------------------------------------------------------------- tables

const std::vector<Move>& st0::moves() {
    // A ring: left goes to the next wall, right to the one before.
    static const std::vector<Move> rows{
        {"移動_bg01_左", "bg_02"}, {"移動_bg02_左", "bg_03"}, {"移動_bg03_左", "bg_04"}, {"移動_bg04_左", "bg_01"},
        {"移動_bg01_右", "bg_04"}, {"移動_bg02_右", "bg_01"}, {"移動_bg03_右", "bg_02"}, {"移動_bg04_右", "bg_03"},
    };
    return rows;
}

// The rows are put together once, at the first call, and shared from then on. No reveal's opener
// is listed here, because the reveal itself ties that zone to its close-up.
const std::vector<LookCloser>& st0::looks() {
    static const std::vector<LookCloser> rows = [] {
        std::vector<LookCloser> r{
            // wall 1
            {"透明_bg01_1", "up_01_right_desk"},
            {"透明_bg01_2", "up_01_center"},
            {"透明_bg01_3", "up_01_right_mask"},
            {"透明_bg01_4", "up_01_right_wamill"},
            {"透明_bg01_5", "up_01_right_wamill_cl01_box01_ue"},
            {"透明_bg01_6", "up_01_left"},
            {"透明_01_center", "up_01_center_cl01_up"},
            {"透明_01_left_1", "up_01_left_key"},
            {"透明_01_left_2", "up_01_left_fan"},
            {"透明_01_left_3", "up_01_left_wimill"},
            {"透明_01_right_desk_1", "up_01_right_desk_zou"},
            {"透明_01_right_desk_2", "up_01_right_desk_wood1"},
            {"透明_01_right_wamill_1", "up_01_right_wamill_wheel"},
            {"透明_01_right_wamill_2", "up_01_right_wamill_pump"},
            {"透明_01_right_wamill_3", "up_01_right_wamill_box02"},
            {"透明_01_right_wamill_4", "up_01_right_wamill_cl02_box01_shita"},
            {"透明_01_right_wamill_pump", "up_01_right_wamill_pump_up"},
            // wall 2
            {"透明_bg02_1", "up_02_left_tana"},
            {"透明_bg02_2", "up_02_center"},
            {"透明_bg02_3", "up_02_left_oven"},
            {"透明_bg02_4", "up_02_left_otama"},
            {"透明_bg02_5", "up_02_left_speaker"},
            {"透明_bg02_6", "up_02_right_wood4"},
            {"透明_bg02_7", "up_02_right_mask"},
            {"透明_bg02_8", "up_02_right_shelf"},
            {"透明_02_center_2", "up_02_center_cl02_op_up"},
            {"透明_02_left_oven_1", "up_02_left_oven_up"},
            {"透明_02_left_tana_1", "up_02_left_tana_danbo_up"},
            {"透明_02_left_tana_2", "up_02_left_tana_bulb_up"},
            {"透明_02_left_tana_3", "up_02_left_tana_cl_right_shita01_up"},
            {"透明_02_left_tana_4", "up_02_left_tana_cl_left_ue01_up"},
            {"透明_02_left_tana_cl_left_shita_itm_2", "up_02_left_tana_left_shita_up"},
            {"透明_02_right_shelf_1", "up_02_right_shelf_zou"},
            {"透明_02_right_shelf_3", "up_02_right_shelf_book_left"},
            {"透明_02_right_shelf_4", "up_02_right_shelf_book_center"},
            {"透明_02_right_shelf_5", "up_02_right_shelf_book_right"},
            {"透明_02_right_shelf_6", "up_02_right_shelf_box"},
            {"透明_02_right_shelf_box_2", "up_02_right_shelf_box_up"},
            // wall 3
            {"透明_bg03_1", "up_03_right"},
            {"透明_bg03_2", "up_03_center"},
            {"透明_bg03_3", "up_03_left_tv"},
            {"透明_bg03_4", "up_03_left_zou"},
            {"透明_bg03_5", "up_03_left_mask"},
            {"透明_03_left_tv_r", "up_03_left_tv_red"},
            {"透明_03_left_tv_b", "up_03_left_tv_blue"},
            {"透明_03_left_tv_y", "up_03_left_tv_yellow"},
            {"透明_03_right_desk_1", "up_03_right_desk_zou"},
            {"透明_03_right_desk_2", "up_03_right_desk_coin"},
            {"透明_up_03_right_1", "up_03_right_desk"},
            {"透明_up_03_right_2", "up_03_right_wood3"},
            {"透明_up_03_right_3", "up_03_right_desk_lamp"},
            // wall 4
            {"透明_bg04_1", "up_04_right_tansu"},
            {"透明_bg04_2", "up_04_right_desk"},
            {"透明_bg04_3", "up_04_left_shelf"},
            {"透明_bg04_4", "up_04_left_mask"},
            {"透明_bg04_5", "up_04_left_wood2"},
            {"透明_04_center_2", "up_04_center_up"},
            {"透明_04_left_shelf_1", "up_04_left_shelf_box"},
            {"透明_04_left_shelf_2", "up_04_left_shelf_zou"},
            {"透明_04_left_shelf_3", "up_04_left_shelf_radio"},
            {"透明_04_right_desk_1", "up_04_right_desk_cl01_up"},
            {"透明_04_right_desk_2", "up_04_right_desk_keyboard"},
            {"透明_04_right_desk_3", "up_04_right_desk_toaster"},
            {"透明_04_right_tansu_1", "up_04_right_tansu_zou"},
            // the cover over lock 10
            {"透明_input_10a", "up_04_right_tansu_cl03_cover_up"},
        };
        // A lock added to st0DialLocks() gets its input close-up through this loop and needs no
        // row above.
        for (const LookCloser& l : dialLockZones(st0DialLocks())) r.push_back(l);
        return r;
    }();
    return rows;
}

// Nothing of a reveal is saved: it has no flag in story() and no block in redrawBlocks(). Only the
// first row gates a further zone, 透明_04_center_2, which looks() sends on to up_04_center_up; the
// other four end at the uncovered picture.
const std::vector<Reveal>& st0::reveals() {
    static const std::vector<Reveal> rows{
        {.opener = "透明_bg04_6", .closeUp = "up_04_center", .frame = "04_center_ani00", .uncover = "透明_04_center_1", .gated = "透明_04_center_2"},
        {.opener = "透明_03_left_zou", .closeUp = "up_03_left_zou_leaf", .frame = "03_left_zou_leaf_ani00", .uncover = "透明_03_left_zou_leaf"},
        {.opener = "透明_02_right_shelf_2", .closeUp = "up_02_right_shelf_leaf", .frame = "02_right_shelf_leaf_ani00", .uncover = "透明_02_right_shelf_leaf"},
        {.opener = "透明_04_right_tansu_2", .closeUp = "up_04_right_tansu_leaf", .frame = "04_right_tansu_leaf_ani00", .uncover = "透明_04_right_tansu_leaf"},
        {.opener = "透明_03_right_desk_3", .closeUp = "up_03_right_desk_leaf", .frame = "03_right_desk_leaf_ani00", .uncover = "透明_03_right_desk_leaf"},
    };
    return rows;
}

// The five items can be taken in different orders, so their rows share this rule, which yields the
// id of the first one still missing. With driver_e and bulb01 taken but not the cutter, the result
// is "1002"; with all five taken it is "1006".
HintId st0::firstFive() {
    return HintId::firstUnset({{"itm_driver_e", "1001"},
                               {"itm_cutter", "1002"},
                               {"itm_bulb01", "1003"},
                               {"itm_bulb02", "1004"},
                               {"itm_axe_bou", "1005"}},
                              "1006");
}

// The same rule for a later point in the story, with its own last id. driver_e is a part of this
// combine, and story() puts the cutter before driver_jiku, so neither needs a test. With bulb01
// taken and bulb02 not, it yields "1004"; with all three flags set, "1007" and not "1006".
HintId st0::driverRule() {
    return HintId::firstUnset({{"itm_bulb01", "1003"}, {"itm_bulb02", "1004"}, {"itm_axe_bou", "1005"}}, "1007");
}

// Each row serves both the tap and the redraw, so a changed picture or zone name takes effect in
// both. The driver_jiku and memo rows carry no hint id: the driver's combine brings its own, and
// lock 12 has already given "1015" when the memo appears. The memo's alsoHidden names the wall
// picture bg_03_obj_itm, which that lock shows together with the close-up picture.
const std::vector<Take>& st0::takes() {
    // The totte and key rows mirror each other, since either may come first. Taking the totte
    // without the key gives "1019", and the key then gives "1020"; taking the key first gives
    // "1018", and the totte then gives "1020". A change to the shared id has to be made in both
    // rows.
    static const std::vector<Take> rows{
        {.zone = "透明_03_right_desk_itm01", .item = "driver_e", .picture = "03_right_desk_itm01", .hint = firstFive()},
        {.zone = "透明_04_right_tansu_itm01", .item = "cutter", .picture = "04_right_tansu_itm01", .hint = firstFive()},
        {.zone = "透明_02_left_tana_cl_right_ue_itm", .item = "bulb01", .picture = "02_left_tana_cl_right_ue_itm", .hint = firstFive()},
        {.zone = "透明_04_right_tansu_itm02", .item = "bulb02", .picture = "04_right_tansu_itm02", .hint = firstFive()},
        {.zone = "透明_01_right_desk_itm", .item = "axe_bou", .picture = "01_right_desk_itm", .hint = firstFive()},
        {.zone = "透明_02_left_tana_danbo_up_2", .item = "driver_jiku", .picture = "02_left_tana_danbo_up_itm"},
        {.zone = "透明_02_left_tana_cl_left_ue02_itm", .item = "axe_blade", .picture = "02_left_tana_cl_left_ue02_itm", .hint = "1008"},
        {.zone = "透明_03_right_desk_itm02", .item = "hexbar", .picture = "03_right_desk_itm02", .hint = "1009"},
        {.zone = "透明_01_center_itm", .item = "wheel", .picture = "01_center_itm", .hint = "1010"},
        {.zone = "透明_01_right_wamill_box02_itm", .item = "hammer", .picture = "01_right_wamill_box02_itm", .hint = "1011"},
        {.zone = "透明_04_right_tansu_itm03", .item = "handle", .picture = "04_right_tansu_itm03", .hint = "1012"},
        {.zone = "透明_01_left_key", .item = "square", .picture = "01_left_key_itm", .alsoHidden = {"01_left_cl01_ani01"}, .hint = "1013"},
        {.zone = "透明_03_left_zou_itm", .item = "memo", .picture = "03_left_zou_itm", .alsoHidden = {"bg_03_obj_itm"}},
        {.zone = "透明_03_right_desk_itm03", .item = "pan", .picture = "03_right_desk_itm03", .hint = "1016"},
        {.zone = "透明_04_left_shelf_box_itm", .item = "amp", .picture = "04_left_shelf_box_itm", .hint = "1017"},
        {.zone = "透明_03_center_itm", .item = "totte", .picture = "03_center_itm", .hint = HintId::byFlag("itm_key", "1020", "1019")},
        {.zone = "透明_02_left_oven_itm", .item = "key", .picture = "02_left_oven_itm", .hint = HintId::byFlag("itm_totte", "1020", "1018")},
        {.zone = "透明_02_left_tana_cl_right_shita02_itm", .item = "wrench", .picture = "02_left_tana_cl_right_shita02_itm", .hint = "1021"},
    };
    return rows;
}

// The axe row has no hint id of its own, as taking the blade has already given "1008".
const std::vector<Combine>& st0::combines() {
    // The parts leave the box in row order: the blade before the handle, the tip before the shaft.
    static const std::vector<Combine> rows{
        {.a = "axe_blade", .b = "axe_bou", .result = "axe"},
        {.a = "driver_e", .b = "driver_jiku", .result = "driver", .hint = driverRule()},
    };
    return rows;
}

// The order decides what a redraw ends with, because a later block draws over an earlier one. Lock
// 12 shows the picture 03_left_zou_itm and turns its zone on, then itm_memo takes them away; with
// the two flags swapped, a memo already taken would lie there again. The same goes for hints,
// where the last one replayed stays.
const std::vector<std::string>& st0::story() {
    static const std::vector<std::string> flags{
        "proc_1入力成功",          "itm_driver_e",          "proc_2入力成功",         "itm_cutter",
        "proc_3入力成功",          "itm_bulb01",            "proc_4入力成功",         "itm_bulb02",
        "proc_5入力成功",          "itm_axe_bou",           "proc_cutter_入力成功",   "itm_driver_jiku",
        "itm_driver",              "proc_driver_入力成功",  "z_itm_bulb01_つける",    "z_itm_bulb02_つける",
        "z_itm_bulb01_2_つける",   "z_itm_bulb02_2_つける", "proc_6入力成功",         "itm_axe_blade",
        "itm_axe",                 "proc_axe_入力成功",     "proc_7入力成功",         "itm_hexbar",
        "proc_hexbar_入力成功",    "proc_8入力成功",        "itm_wheel",              "proc_wheel_入力成功",
        "proc_9入力成功",          "itm_hammer",            "proc_hammer_入力成功",   "proc_10入力成功",
        "itm_handle",              "proc_handle_入力成功",  "itm_square",             "proc_square_入力成功",
        "proc_11入力成功",         "proc_12入力成功",       "itm_memo",               "proc_13入力成功",
        "itm_pan",                 "proc_pan_入力成功",     "proc_14入力成功",        "itm_amp",
        "proc_amp_入力成功",       "proc_15入力成功",       "itm_shovel",             "proc_shovel_入力成功",
        "proc_16入力成功",         "itm_totte",             "proc_17入力成功",        "itm_key",
        "proc_totte_入力成功",     "proc_key_入力成功",     "proc_18入力成功",        "itm_wrench",
        "proc_02_center_入力成功", "itm_fan",               "proc_01_left_fan_入力成功",
    };
    return flags;
}

// Either bulb goes into either socket of the lamp, so the story lists all four ways; play puts one
// bulb into each socket and each bulb into one.
std::vector<std::vector<std::string>> st0::storyAlternatives() const {
    // The first two rows pair the bulbs for one socket, the last two pair the sockets for one
    // bulb. A play that sets z_itm_bulb01_つける and z_itm_bulb02_2_つける has exactly one flag from
    // each row, and so has the crossed way.
    return {{"z_itm_bulb01_つける", "z_itm_bulb02_つける"},
            {"z_itm_bulb01_2_つける", "z_itm_bulb02_2_つける"},
            {"z_itm_bulb01_つける", "z_itm_bulb01_2_つける"},
            {"z_itm_bulb02_つける", "z_itm_bulb02_2_つける"}};
}

// ---------------------------------------------------------------- pages

TextPages st0::opening() {
    // The handler runs after txt02. The flag it sets is the one firstView() tests, so the name
    // must match there or the opening would return at the next start. The page counter is passed
    // by address and lives in the room object.
    return {"btn_op", {"txt01", "txt02"}, &選択中のST0入力1, [this] {
                GameEnv::bgm再生("bgm");
                GameStat::set状態("オープニング終了", true);
                showWall("bg_01");
            }};
}

TextPages st0::ending() {
    return {"btn_ed", {"ttxt01", "ttxt02", "ttxt03"}, &選択中のST00入力1, [this] {
                // "3" raises the last clear so the select opens stages 1 to 4.
                GameStat::set値("ステージ", "3");
                // The base is looked up when the last page is tapped, not when the handler is
                // bound. "ステージ" is written before this test, so the value is stored even when
                // there is no base to record and show the clear.
                if (!基礎) return;
                基礎->クリア記録();
                基礎->オールクリア表示();
            }};
}

// ---------------------------------------------------------------- set-up and redraw

Bindings st0::bindings() {
    // Built here, not at creation: the locks need the base, which is ready only now.
    std::vector<ItemUseRow> uses = st0ItemUses();
    // uses is a fresh copy at each call, so the windmill is added once per set-up and does not
    // pile up in the table it was copied from.
    uses.push_back(st0lamp::windmill());
    // Has to come before parts_.bindings() below and before parts_.redrawBlocks() in
    // redrawBlocks(), since parts_ gets its locks and item uses nowhere else.
    parts_.build(*this, st0DialLocks(), st0SequenceLocks(), uses);

    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(reveals()));
    append(b, each(takes()));
    append(b, each(combines()));
    append(b, textPages(opening()));
    append(b, textPages(ending()));
    append(b, allClear({"透明_オールクリアー", "bgm", 3, "bg_ed"}));
    append(b, parts_.bindings());
    append(b, each(st0ScriptedZones()));
    append(b, each(st0lamp::zones()));
    return b;
}

// Moves, close-ups and reveals add nothing here, as they leave no saved flag. The order of the
// loops does not matter, but a block whose flag is absent from story() has no place in the replay.
RedrawBlocks st0::redrawBlocks() {
    // Every source hands its blocks by flag; the kit runs them in story order.
    RedrawBlocks all;
    for (const Take& t : takes()) all.push_back(replay(t));
    for (const Combine& c : combines()) all.push_back(replay(c));
    // The blocks are moved out to spare a copy of their steps, which relies on
    // parts_.redrawBlocks() handing over a list of its own at each call.
    for (RedrawBlock& r : parts_.redrawBlocks()) all.push_back(std::move(r));
    // These rows are replayed without a test for an empty flag, unlike the lamp's zones below, so
    // each of them needs a flag.
    for (const Scripted& z : st0ScriptedZones()) all.push_back(replay(z));
    // A lamp zone with an empty flag has no saved result to restore, so it is bound in bindings()
    // but gets no block.
    for (const Scripted& z : st0lamp::zones())
        if (!z.flag.empty()) all.push_back(replay(z));
    // The socket steps are only replayed: bindings() ties up the lamp through zones() and does not
    // pass these rows.
    for (const Scripted& z : st0lamp::socketSteps()) all.push_back(replay(z));
    return all;
}
