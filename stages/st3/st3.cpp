/*
 * Puts the room together from tables of view changes, close-ups, item pick-ups, game-over zones
 * and story flags. bindings() builds parts_ from the lock and item-use rows, then joins what the
 * tables answer to a tap into one list. redrawBlocks() gathers what a saved game must show again
 * and reads parts_ too, so it relies on that build. Flag and zone names are plain strings repeated
 * in the lock, watcher and item-use code, so a renamed one has to change everywhere at once.
 */
#include "stages/st3/st3.h"

#include "stages/st3/st3ItemUses.h"
#include "stages/st3/st3Locks.h"
#include "stages/st3/st3Watchers.h"

using namespace stagekit;

namespace {

using S = Step;

// Stage 1 saves its own steps under "proc_Ex_N入力成功", and stages 1, 2, 3 and 5 all name their
// trap keys "exN_err": this room keeps its own under "st3.".
std::set<std::string> sharedKeys() {
    // Gives 24 names, 15 step flags and 9 trap keys, numbered without padding: n = 1 yields
    // "ex1_err". The "itm_" flags of story() are not among them.
    std::set<std::string> keys;
    for (int n = 1; n <= 15; ++n) keys.insert("proc_Ex_" + std::to_string(n) + "入力成功");
    for (int n = 1; n <= 9; ++n) keys.insert("ex" + std::to_string(n) + "_err");
    return keys;
}

}  // namespace

// Every hint id has its three hints. The music starts after the first hint id; a game over
// reopens the room at the view of the first trap key set, in the order ex1, ex2, ex4, ex5, ex6.
st3::st3()
    : StageScript({.stage = "3",
                   .itemFolder = "02up_2/",
                   .firstHint = "4001",
                   .noThirdHint = {},
                   .firstView = {S::music("bgm_grandpa")},
                   .resumeViews = {{"ex1_err", "ex_01"}, {"ex2_err", "ex_02"}, {"ex4_err", "ex_04"}, {"ex5_err", "ex_05"},
                                   {"ex6_err", "ex_06"}},
                   .sharedKeys = sharedKeys()}) {}
st3::~st3() = default;

// ---------------------------------------------------------------- tables

const std::vector<Move>& st3::moves() {
    // Two ways on are not rows because they are guarded: the gate of "ex_01" leads to "ex_04" and
    // the gate of "ex_05" to "ex_07" through the safe branches in st3Traps(). The ways back down
    // are ordinary rows.
    static const std::vector<Move> rows{
        {"移動_ex_01_左", "ex_02"}, {"移動_ex_01_右", "ex_03"}, {"移動_ex_02_右", "ex_01"}, {"移動_ex_03_左", "ex_01"},
        {"移動_ex_04_左", "ex_06"}, {"移動_ex_04_右", "ex_05"}, {"移動_ex_04_下", "ex_01"}, {"移動_ex_05_左", "ex_04"},
        {"移動_ex_06_右", "ex_04"}, {"移動_ex_07_下", "ex_05"},
    };
    return rows;
}

const std::vector<LookCloser>& st3::looks() {
    static const std::vector<LookCloser> rows = [] {
        std::vector<LookCloser> r{
            {"透明_ex03_手裏剣の木", "up_ex_03_tree"},
            {"透明_ex03_シーソー", "up_ex_03_cannon"},
            {"透明_ex03_右柵", "up_ex_03_right"},
            {"透明_ex03_right_1", "up_ex_03_right_up_omen"},
            {"透明_ex03_right_2", "up_ex_03_right_up_key"},
            {"透明_ex03_right_3", "up_ex_03_right_up_stone"},
            {"透明_ex_02_room_1", "up_ex_02_room_tansu_left"},
            {"透明_ex_02_room_2", "up_ex_02_room_kettle"},
            {"透明_ex_02_room_3", "up_ex_02_room_tansu_right"},
            {"透明_ex_02_room_tansu_right_1", "up_ex_02_room_tansu_right_up"},
            {"透明_ex04_忍者_1_2", "up_ex_04_bomb"},
            {"透明_ex05_影", "up_ex_05_kage"},
            {"透明_ex06_馬_2", "up_ex_06_uma"},
            {"透明_ex07_天下", "up_ex_07_wood"},
            {"透明_ex07_room", "up_ex_07_room"},
            {"透明_ex_07_room_hint", "up_ex_07_room_hint"},
            {"透明_ex_07_room_box", "up_ex_07_room_box"},
            {"透明_ex_07_room_box_2", "up_ex_07_room_cage"},
            {"透明_ex_07_room_box_3", "up_ex_07_room_cage_up"},
        };
        // Taken from the lock rows, so a new dial lock gets its close-up zone without a row here.
        for (const LookCloser& l : dialLockZones(st3DialLocks())) r.push_back(l);
        return r;
    }();
    return rows;
}

const std::vector<Take>& st3::takes() {
    // Takes and uses hang together through zones: the sickle switches on "透明_ex_05_dog_s_ani03",
    // taking the key there switches on "透明_ex_05_dog_s_ani04", and the meat is used on that one.
    static const std::vector<Take> rows{
        {.zone = "透明_ex03_tree", .item = "shuriken", .picture = "03_tree_itm", .alsoHidden = {"obj_ex_03_01shuriken"}},
        {.zone = "透明_ex_02_room_tansu_left_itm", .item = "orikey01", .picture = "ex_02_room_tansu_left_itm", .hint = "4003"},
        {.zone = "透明_ex_03_cannon_itm", .item = "basket", .picture = "ex_03_cannon_itm", .alsoHidden = {"obj_ex_03_02kago"}},
        // The box of "ex_01" gives the shuriken2 first; the koban beside it answers a moment later.
        {.zone = "透明_ex01_box_itm_1", .item = "shuriken2", .picture = "ex_01_box_itm1",
         .then = {S::wait(0.1), S::on("透明_ex01_box_itm_2")}},
        {.zone = "透明_ex01_box_itm_2", .item = "koban", .picture = "ex_01_box_itm2"},
        {.zone = "透明_ex_07_room_box_itm", .item = "kama", .picture = "ex_07_room_box_itm", .hint = "4006"},
        // The dog's key: the dog then takes the meat.
        {.zone = "透明_ex_05_dog_s_ani03", .item = "orikey02", .picture = "ex_05_dog_itm", .alsoHidden = {"obj_ex_05_04key"},
         .alsoOn = {"透明_ex_05_dog_s_ani04"}},
        {.zone = "透明_ex_07_room_box_6", .item = "meat", .picture = "ex_07_room_cage_itm", .alsoHidden = {"ex_07_room_itm"}},
        // The bomb: the seesaw takes it at once, the box key under it a moment later.
        {.zone = "透明_ex_04_bomb_1", .item = "bomb", .picture = "ex_04_bomb_itm", .alsoHidden = {"obj_ex_04_03bomb"},
         .alsoShown = {"obj_ex_04_04key"}, .alsoOn = {"透明_ex_03_cannon_itm_3"},
         .then = {S::wait(0.5), S::on("透明_ex_04_bomb_2")}},
        {.zone = "透明_ex_04_bomb_2", .item = "boxkey", .picture = "obj_ex_04_04key", .alsoHidden = {"ex_04_bomb_itm_2"},
         .alsoOff = {"透明_ex04_忍者_1_2"}},
        {.zone = "透明_ex_02_room_tansu_right_4", .item = "carrot", .picture = "ex_02_room_tansu_right_itm"},
        {.zone = "透明_ex_06_uma_itm", .item = "lasthint", .picture = "ex_06_uma_itm"},
    };
    return rows;
}

const std::vector<std::string>& st3::gameOverZones() {
    static const std::vector<std::string> zones = [] {
        std::vector<std::string> z;
        // The numbers used by the watchers and, for 15, by the path lock; 10 and 12 to 14 are not
        // in use. A new ending needs its number added here.
        for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15}) z.push_back("透明_ゲームオーバー_" + std::to_string(k));
        return z;
    }();
    return zones;
}

const std::vector<std::string>& st3::story() {
    // Order matters when the redraws are replayed: "proc_Ex_6入力成功" shows the vase with the fallen
    // ninja and "proc_Ex_7入力成功" hides it, so swapping them would bring it back. The length counts
    // too: path() turns it into the path lock's clueBefore, now "28".
    static const std::vector<std::string> flags{
        "itm_shuriken",      "proc_Ex_1入力成功",  "proc_Ex_2入力成功",  "itm_orikey01",      "itm_basket",
        "proc_Ex_3入力成功", "itm_basket_stone",   "proc_Ex_4入力成功",  "proc_Ex_5入力成功", "itm_shuriken2",
        "itm_koban",         "proc_Ex_6入力成功",  "proc_Ex_7入力成功",  "proc_Ex_8入力成功", "itm_kama",
        "proc_Ex_9入力成功", "itm_orikey02",       "proc_Ex_10入力成功", "itm_meat",          "proc_Ex_11入力成功",
        "itm_bomb",          "itm_boxkey",         "proc_Ex_12入力成功", "proc_Ex_13入力成功", "proc_Ex_14入力成功",
        "itm_carrot",        "proc_Ex_15入力成功", "itm_lasthint",
    };
    return flags;
}

// ---------------------------------------------------------------- set-up and redraw

void st3::beforeSetup() { showWall("ex_01"); }

Bindings st3::bindings() {
    // Comes first because parts_.bindings() below reads what it builds. lock_k() and lock_e() find
    // their locks by position, so the order of the sequence-lock rows matters as well.
    parts_.build(*this, st3DialLocks(), st3SequenceLocks(), st3ItemUses());
    Bindings b = each(moves());
    append(b, each(looks()));
    append(b, each(takes()));
    append(b, parts_.bindings());
    append(b, scripted(st3BoxOfEx01()));
    append(b, each(st3Traps()));
    append(b, each(st3GuardedByItem()));
    // The qualifier is needed: the room's own gameOverZones() hides the base class's function of
    // the same name.
    append(b, StageScript::gameOverZones(gameOverZones()));
    // This zone is switched on by the path lock's right answer, after the wall has changed to
    // "ex_09".
    append(b, allClear({.zone = "透明_オールクリア", .music = "bgm_grandpa", .immediate = true}));
    return b;
}

RedrawBlocks st3::redrawBlocks() {
    RedrawBlocks all;
    for (const Take& t : takes()) all.push_back(replay(t));
    for (RedrawBlock& r : parts_.redrawBlocks()) all.push_back(std::move(r));
    all.push_back(replay(st3BoxOfEx01()));
    // These three uses run as safe branches of guarded places and have no item-use row, so their
    // redraws are not among those of parts_ and are tied to their flags by hand.
    all.push_back(block("proc_Ex_1入力成功", st3TreeVaseRedraw()));
    all.push_back(block("proc_Ex_7入力成功", st3VaseRedraw()));
    all.push_back(block("proc_Ex_15入力成功", st3HorseRedraw()));
    return all;
}
