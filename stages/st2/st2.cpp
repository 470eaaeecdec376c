#include "stages/st2/st2.h"

#include "framework/env/GameEnv.h"
#include "stages/st2/st2Encounters.h"
#include "stages/st2/st2Locks.h"

using namespace stagekit;
using com::zelkora::GameEnv;

// Stage "2", hint ids 3001 ..; the four ids that have no third hint. A game over reopens the room
// at the view before the zombie that ended it, in the order ex3, ex5, ex7; else on the first view.
st2::st2()
    : StageScript({.stage = "2",
                   .itemFolder = "02up_ex/",
                   .firstHint = "3001",
                   .noThirdHint = {"3002", "3005", "3007", "3009"},
                   .resumeViews = {{"ex3_err", "ex_02"}, {"ex5_err", "ex_04"}, {"ex7_err", "ex_06"}},
                   .trapKeys = {"ex3_err", "ex4_err", "ex5_err"},
                   .sharedPictures = {{"gun_1", "gun"}, {"gun_2", "gun"}, {"gun_3", "gun"}, {"gun_4", "gun"},
                                      {"hammer_1", "hammer"}, {"hammer_2", "hammer"}, {"hammer_3", "hammer"}},
                   // Stage 1 writes the same trap keys for its own views: this stage keeps its own.
                   .sharedKeys = {"ex1_err", "ex2_err", "ex3_err", "ex4_err", "ex5_err", "ex6_err", "ex7_err", "ex8_err",
                                  "ex9_err"}}) {}
st2::~st2() = default;

// ---------------------------------------------------------------- tables

const std::vector<Move>& st2::moves() {
    // "_go" one view on, "_back" one back; the side views hang off ex_03, ex_05, ex_06 and ex_07.
    static const std::vector<Move> rows{
        {"移動_ex_01_go", "ex_02"},   {"移動_ex_02_go", "ex_03"},    {"移動_ex_02_back", "ex_01"},
        {"移動_ex_03_go", "ex_04"},   {"移動_ex_03_back", "ex_02"},  {"移動_ex_03_左", "ex_03a"},
        {"移動_ex_03a_back", "ex_03"}, {"移動_ex_04_go", "ex_05"},   {"移動_ex_04_back", "ex_03"},
        {"移動_ex_05_go", "ex_06"},   {"移動_ex_05_back", "ex_04"},  {"移動_ex_05_左", "ex_05a"},
        {"移動_ex_05a_back", "ex_05"}, {"移動_ex_06_go", "ex_07"},   {"移動_ex_06_back", "ex_05"},
        {"移動_ex_06_右", "ex_06a"},  {"移動_ex_06a_back", "ex_06"}, {"移動_ex_07_back", "ex_06"},
        {"移動_ex_07_左", "ex_07a"},
    };
    return rows;
}

const std::vector<LookCloser>& st2::looks() {
    static const std::vector<LookCloser> rows = [] {
        std::vector<LookCloser> r{
            {"移動_ex_01_左", "up_ex_01_room"},  // an arrow that opens a close-up
            {"透明_ex_01_room", "up_ex_01_room_candle"},
            {"透明_ex_01_1", "up_ex_01_box"},
            {"移動_ex_02_左", "up_ex_02_room"},  // likewise, switched on with the gates of ex_02
            {"透明_ex_02_room_1", "up_ex_02_room_box2"},
            {"透明_ex_02_room_2", "up_ex_02_room_box"},
            {"透明_ex_02_room_box2", "up_ex_02_room_box2_up"},
            {"透明_ex_02_box", "up_ex_02_box_up"},
            {"透明_ex_04_1", "up_ex_04_tree"},
            {"透明_ex_04_2", "up_ex_04_box"},
            {"透明_ex05a_box", "up_ex_05_a_box"},
            {"透明_ex05a_fire", "up_ex_05_a_fire"},
            {"透明_ex05a_ward", "up_ex_05_a_ward"},
            {"透明_ex06a_01", "up_ex_06_a_box"},
            {"透明_ex06a_02", "up_ex_06_a_bath"},
            {"透明_ex06a_03", "up_ex_06_a_oil"},
            {"透明_ex06a_04", "up_ex_06_a_ue"},
            {"透明_ex06a_05", "up_ex_06_a_tage"},
        };
        for (const LookCloser& l : dialLockZones(st2DialLocks())) r.push_back(l);
        return r;
    }();
    return rows;
}

const std::vector<Take>& st2::takes() {
    static const std::vector<Take> rows{
        {.zone = "透明_ex_01_box_itm", .item = "gun_1", .picture = "ex_01_box_itm", .hint = "3002"},
        {.zone = "透明_ex_02_room_box_itm", .item = "gun_2", .picture = "ex_02_room_box_itm", .hint = "3004"},
        {.zone = "透明_ex_02_room_box2_itm", .item = "hammer_1", .picture = "ex_02_room_box2_itm", .hint = "3005"},
        {.zone = "透明_ex_04_box_itm", .item = "gun_3", .picture = "ex_04_box_itm", .hint = "3007"},
        {.zone = "透明_ex_03_a_box_itm", .item = "hammer_2", .picture = "ex_03_a_box_itm", .hint = "3009"},
        {.zone = "透明_ex_05_a_box_itm", .item = "gun_4", .picture = "ex_05_a_box_itm", .alsoShown = {"05_a_obj_01"}},
        {.zone = "透明_ex_06_a_box_itm", .item = "hammer_3", .picture = "ex_06_a_box_itm", .alsoShown = {"ex_06_a_obj_01"}},
        // The bomb's last two parts: the hint moves on to the bomb once both are in hand.
        {.zone = "透明_ex_06_a_bath_itm", .item = "bin", .picture = "ex_06_a_bath_itm", .hint = HintId::byFlag("itm_cloth", "3012", "3011")},
        {.zone = "透明_ex_05_a_ward_itm", .item = "cloth", .picture = "ex_05_a_ward_itm", .hint = HintId::byFlag("itm_bin", "3012", "3010")},
    };
    return rows;
}

const std::vector<Combine>& st2::combines() {
    // The parts leave the box in row order; both parts' zones go off.
    static const std::vector<Combine> rows{
        {.a = "bin", .b = "cloth_oil", .result = "bin_oil", .key = "proc66_1入力成功", .zonesOff = true},
        {.a = "lighter", .b = "bin_oil", .result = "bin_oil_fire", .key = "proc67_1入力成功", .zonesOff = true},
    };
    return rows;
}

const std::vector<Trap>& st2::traps() {
    static const std::vector<Trap> rows = st2Traps();
    return rows;
}

const std::vector<Scripted>& st2::scriptedZones() {
    static const std::vector<Scripted> rows = st2FreeBoxesAndExit();
    return rows;
}

const std::vector<std::string>& st2::gameOverZones() {
    static const std::vector<std::string> zones{"透明_ゲームオーバー_1", "透明_ゲームオーバー_2", "透明_ゲームオーバー_3",
                                                "透明_ゲームオーバー_5", "透明_ゲームオーバー_7"};
    return zones;
}

const std::vector<std::string>& st2::story() {
    static const std::vector<std::string> flags{
        "proc50_1入力成功", "itm_gun_1",        "proc51_1入力成功", "proc52_1入力成功", "itm_gun_2",
        "proc53_1入力成功", "itm_hammer_1",     "proc54_1入力成功", "itm_lighter",      "proc70_1入力成功",
        "proc55_1入力成功", "itm_gun_3",        "proc56_1入力成功", "proc57_1入力成功", "itm_hammer_2",
        "proc58_1入力成功", "proc59_1入力成功", "itm_gun_4",        "proc60_1入力成功", "itm_hammer_3",
        "proc61_1入力成功", "itm_bin",          "proc62_1入力成功", "itm_cloth",        "proc63_1入力成功",
        "proc64_1入力成功", "proc65_1入力成功", "proc66_1入力成功", "proc67_1入力成功",
    };
    return flags;
}

// ---------------------------------------------------------------- set-up and redraw

void st2::beforeSetup() {
    // The first view and hint come before "ステージ" is written; the redraw sets the hint again.
    showWall("ex_01");
    changeHint(room().firstHint);
}

void st2::beforeHint() { GameEnv::bgm再生("bgm"); }

Bindings st2::bindings() {
    // Built here, not at creation: the locks need the base, which is ready only now.
    std::vector<ItemUseRow> uses = st2Zombies();
    for (ItemUseRow& u : st2ItemUses()) uses.push_back(std::move(u));
    parts_.build(*this, st2DialLocks(), st2SequenceLocks(), uses);

    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(takes()));
    append(b, each(combines()));
    append(b, parts_.bindings());
    append(b, each(traps()));
    append(b, each(scriptedZones()));
    append(b, StageScript::gameOverZones(gameOverZones()));
    return b;
}

RedrawBlocks st2::redrawBlocks() {
    // Every source hands its blocks by flag; the kit runs them in story order.
    RedrawBlocks all;
    for (const Take& t : takes()) all.push_back(replay(t));
    for (const Combine& c : combines()) all.push_back(replay(c));
    for (RedrawBlock& r : parts_.redrawBlocks()) all.push_back(std::move(r));
    // The lighter is taken by the shelf's safe branch.
    all.push_back(blockFrom("itm_lighter", traps()[1].safe));
    for (const Scripted& z : scriptedZones())
        if (!z.flag.empty()) all.push_back(replay(z));
    return all;
}
