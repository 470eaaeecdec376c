#include "stages/st5/st5.h"

#include "stages/st5/st5Rows.h"

using namespace stagekit;

namespace {
using S = Step;
}

// Stage "5", hint ids 6001 .. 6005, every id with its three hints. The redraw starts the music
// after the first hint id and ends on the view of the first trap key set, in the order ex1, ex2,
// ex3, ex5; else "ex01". Each game over writes the keys of its own row.
st5::st5()
    : StageScript({.stage = "5",
                   .itemFolder = "02up_6/",
                   .firstHint = "6001",
                   .noThirdHint = {},
                   .firstView = {S::music("bgm_grandpa_stage2")},
                   .resumeViews = {{"ex1_err", "ex01"}, {"ex2_err", "ex02"}, {"ex3_err", "ex03"}, {"ex5_err", "ex05"}},
                   .resumeOtherwise = "ex01",
                   .trapKeys = {"ex1_err", "ex2_err", "ex3_err", "ex5_err"},
                   // Stage 2 saves its own steps under the same step keys, and stages 1 to 3 write the
                   // same trap keys: this stage keeps its own.
                   .sharedKeys = {"proc61_1入力成功", "proc62_1入力成功", "proc63_1入力成功", "proc64_1入力成功",
                                  "proc65_1入力成功", "proc66_1入力成功", "ex1_err", "ex2_err", "ex3_err", "ex5_err"}}) {}
st5::~st5() = default;

// ---------------------------------------------------------------- tables

const std::vector<Move>& st5::moves() {
    // The rooms in a row: ex01 .. ex06, ex02 to the left of ex01. The door of ex01 (a trap) is the
    // only way on to ex03.
    static const std::vector<Move> rows{
        {"移動_ex_01_左", "ex02"}, {"移動_ex_02_右", "ex01"}, {"移動_ex_03_左", "ex01"},
        {"移動_ex_03_右", "ex04"}, {"移動_ex_04_左", "ex03"}, {"移動_ex_04_右", "ex05"},
        {"移動_ex_05_左", "ex04"}, {"移動_ex_05_右", "ex06"}, {"移動_ex_06_左", "ex05"},
    };
    return rows;
}

const std::vector<LookCloser>& st5::looks() {
    static const std::vector<LookCloser> rows = [] {
        std::vector<LookCloser> r = dialLockZones(st5DialLocks());
        const LookCloser more[] = {
            {"透明_ex02_room_1", "up_ex02_room_lef"},      {"透明_ex02_room_2", "up_ex02_room_rig"},
            {"透明_ex02_room_lef", "up_ex02_room_lef_box"}, {"透明_ex2_gomi", "up_ex02_gomi"},
            {"透明_ex4_wall", "up_ex04_wall"},             {"透明_ex4_goal", "up_ex04_goal"},
            {"透明_ex04_goal_sita", "up_ex04_goal_foot"},  {"透明_ex05_pcroom_pc", "up_ex05_pcroom_pc"},
            {"透明_ex05_pcroom_box", "up_ex05_pcroom_box"}, {"透明_ex6_パトカー", "up_ex06_car"},
            {"透明_ex06_car", "up_ex06_car_up"},           {"透明_ex6_futa", "up_ex06_futa"},
            {"透明_ex6_パトカー_ヒント", "up_ex06_wall"},
        };
        r.insert(r.end(), std::begin(more), std::end(more));
        return r;
    }();
    return rows;
}

const std::vector<Take>& st5::takes() {
    static const std::vector<Take> rows{
        {.zone = "透明_ex02_room_lef_box_item", .item = "smoke", .picture = "ex02_room_lef_box_itm"},
        {.zone = "透明_ex01_box_取る", .item = "ex_mes", .picture = "ex01_box_itm", .hint = "6003"},
        // The ball and the frisbee close every close-up before theirs shows.
        {.zone = "透明_ex05_ball_itm", .item = "ball", .picture = "ex05_ball_itm", .alsoOff = {"透明_ex5_ball"},
         .replace = true, .alsoShown = {"ex_05_obj2"}},
        {.zone = "透明_ex04_frisbee_itm", .item = "frisbee", .picture = "ex04_frisbee_itm",
         .alsoHidden = {"04_obj_frisbee"}, .hint = "6004", .alsoOff = {"透明_ex4_frisbee"}, .replace = true,
         .alsoShown = {"ex_04_obj"}},
        // The money opens the way to the bucket.
        {.zone = "透明_ex05_pcroom_box_itm", .item = "cash", .picture = "ex05_pcroom_box_itm",
         .alsoOn = {"透明_バケツにお金入れる"}},
        {.zone = "透明_ex02_room_rig_itm", .item = "map", .picture = "ex02_room_rig_itm"},
    };
    return rows;
}

const std::vector<Trap>& st5::traps() {
    static const std::vector<Trap> rows = st5Traps();
    return rows;
}

const std::vector<Scripted>& st5::scriptedZones() {
    static const std::vector<Scripted> rows = st5Openings();
    return rows;
}

const std::vector<std::string>& st5::gameOverZones() {
    // Full-width digits, no underscore before them.
    static const std::vector<std::string> zones{"透明_ゲームオーバー１", "透明_ゲームオーバー１２", "透明_ゲームオーバー１３",
                                                "透明_ゲームオーバー２", "透明_ゲームオーバー３", "透明_ゲームオーバー５１",
                                                "透明_ゲームオーバー５２", "透明_ゲームオーバー８"};
    return zones;
}

const AllClear& st5::ending() {
    // "clear" and the all-clear screen at once; the music goes on playing.
    static const AllClear row{.zone = "透明_オールクリア", .immediate = true, .keepsMusic = true};
    return row;
}

const std::vector<std::string>& st5::story() {
    static const std::vector<std::string> flags{
        "itm_smoke",        "proc61_1入力成功", "proc_lock_c_入力成功", "itm_ex_mes",       "proc62_1入力成功",
        "itm_ball",         "proc63_1入力成功", "itm_frisbee",          "proc64_1入力成功", "proc65_1入力成功",
        "itm_cash",         "proc66_1入力成功", "proc_lock_l_入力成功", "itm_map",
    };
    return flags;
}

// ---------------------------------------------------------------- set-up and redraw

Bindings st5::bindings() {
    // Built here, not at creation: the locks need the base, which is ready only now.
    parts_.build(*this, st5DialLocks(), st5Path(), st5ItemUses());

    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(takes()));
    append(b, parts_.bindings());
    append(b, each(traps()));
    append(b, each(scriptedZones()));
    append(b, StageScript::gameOverZones(gameOverZones()));
    append(b, allClear(ending()));
    return b;
}

RedrawBlocks st5::redrawBlocks() {
    // Every source hands its blocks by flag; the kit runs them in story order.
    const std::vector<Take>& t = takes();
    RedrawBlocks all{
        // The left box shows open once the smoke is taken; the first room's box once the scalpel is.
        block("itm_smoke", {S::put("smoke"), S::off(t[0].zone), S::hide(t[0].picture),
                            S::off("透明_ex02_room_lef_box_open"), S::hide("ex02_room_lef_box_cl")}),
        block("itm_ex_mes", {S::put("ex_mes"), S::off(t[1].zone), S::hide(t[1].picture), S::hide("ex01_box_cl"),
                             S::hint("6003")}),
    };
    for (size_t i = 2; i < t.size(); ++i) all.push_back(replay(t[i]));
    for (const DialLock& l : parts_.dialLocks()) all.push_back(l.redrawBlock());
    // The ball's second zone saves the same step as its first: one block replays it.
    for (const ItemUse& u : parts_.uses())
        if (u.row().zone != "透明_ex04_goal_ue2") all.push_back(u.redrawBlock());
    return all;
}
