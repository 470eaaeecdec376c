#include <gtest/gtest.h>

#include <array>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameView.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "stages/st0/st0.h"
#include "stages/st1/st1.h"
#include "stages/st1/st1Locks.h"
#include "tests/support/ShippedRoom.h"
#include "tests/support/StageWorld.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

const Strings kTrapKeys{"ex1_err", "ex2_err", "ex3_err", "ex4_err", "ex5_err", "ex6_err", "ex7_err", "ex8_err", "ex9_err"};

// Stage 1 as the player gets it: the shipped scenes over the real environment and shell.
class St1SceneTest : public testsupport::ShippedRoomOf<st1> {
protected:
    St1SceneTest() : ShippedRoomOf("st1") {}
    // The flags as the room keeps them (its shared keys under its own name).
    void enter(const Strings& flags) { ShippedRoomOf::enter(savedAs(st1(), flags)); }

    // The close-ups leading to a zone, opened as the player's looks would, then the zone tapped.
    void reach(const std::string& wall, const Strings& closeUps) {
        room().showWall(wall);
        for (const std::string& c : closeUps) room().showCloseUp(c);
    }
    // A failed tap ends the test here (the shared one only reports it), and each tap runs its frame.
    void tap(const std::string& name) {
        const TapResult r = engine.tap(name);
        ASSERT_TRUE(r) << name << ": " << r.reason;
        engine.step();
    }
    void select(const std::string& x) { base().itembox->選択中アイテム名 = "z_itm_" + x; }
    // Only the sounds started: this room's cases leave the stops out.
    Strings played() const { return playedSounds(); }
    // The game-over keys that are true, and the game-over zones that are on.
    Strings trueTrapKeys() const {
        Strings out;
        for (const std::string& k : kTrapKeys)
            if (GameStat::get状態(k, false)) out.push_back(k);
        return out;
    }
    Strings gameOverZonesOn() const {
        Strings out;
        for (const std::string& z : st1::gameOverZoneNames())
            if (active(z)) out.push_back(z);
        return out;
    }
    std::string missed() const { return missedNames(); }

};

// ---------------------------------------------------------------- names and bindings

// What the stage notes for the room check (which holds every name to the scenes and catalogues):
// its eleven item pictures in stage 1's folder and the sounds of its machines and guards.
TEST_F(St1SceneTest, TheStageNotesItsItemPicturesAndTheSoundsOfItsMachines) {
    enter({});
    const auto& named = room().named();
    EXPECT_GT(named.objects.size(), 400u);
    std::set<std::string> pictures;
    for (const char* x : {"fire", "chainsaw", "hasami", "shovel", "carpet", "battery", "cigarset", "blue", "boomerang",
                          "hexbar", "money"})
        pictures.insert(std::string("Images/Stage/02up_ex/itm_") + x);
    EXPECT_EQ(named.pictures, pictures);
    for (const char* sound : {"chainsaw", "hasami", "bomb", "gas_more", "switch_kachi", "alarm", "gas_bomb", "radio",
                              "ending_ufo", "gun_gameover", "get", "progress", "push", "true", "false", "clear",
                              st1::kMusic})
        EXPECT_TRUE(named.sounds.count(sound)) << sound;
}

// 137 zones and the hint button, each bound once; the redraw with every key finds every object.
TEST_F(St1SceneTest, SetUpBindsTheStagesZonesAndTheFullRedrawFindsEveryObject) {
    enter({});
    const Strings& bound = room().boundZones();
    EXPECT_EQ(bound.size(), 138u);
    EXPECT_EQ(std::set<std::string>(bound.begin(), bound.end()).size(), bound.size());
    for (const std::string& z : bound) {
        SceneObject* so = SceneObject::Find(z);
        ASSERT_NE(so, nullptr) << z;
        EXPECT_TRUE(so->getOnClick()) << z;
    }
    EXPECT_FALSE(Log::contains("ハンドラを付けるオブジェクトがありません"));
    // 88 plain handlers, the hint button's among them, and 50 timed ones.
    EXPECT_EQ(room().plainZones().size(), 88u);

    enter(st1::story());
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
    EXPECT_FALSE(Log::contains("物語の順にないブロック"));
    EXPECT_EQ(room().help_str, "2009");
    EXPECT_TRUE(box().empty());
    EXPECT_TRUE(active("透明_ex_05_gate"));
    EXPECT_FALSE(active("透明_ex05_1") || active("透明_ex05_2") || active("透明_ex05_3"));
    EXPECT_EQ(wall(), "ex_01");
}

// ---------------------------------------------------------------- start states

// A fresh scene shows the stage before any step: gates, game-over zones, the all-clear zone, the
// second keypad's zone and the zones of locked boxes off; lids shown; items in locked boxes and
// every frame hidden; each dial on one face that is not its answer.
TEST_F(St1SceneTest, ObjectsStartAsTheStageBeforeAnyStep) {
    enter({});
    for (const char* z : {"透明_ex_01_gate", "透明_ex_03_gate", "透明_ex_05_gate", "透明_オールクリア", "透明_lock_input_16",
                          "透明_02_house_box_itm_01", "透明_02_house_box_itm_02", "透明_ex_01_box_itm", "透明_ex_06_box_itm",
                          "透明_ex_08_box_itm", "透明_ex_07_box_itm", "透明_ex_04_holl_2", "透明_ex_03_case_1",
                          "透明_ex_03_case_2", "透明_ex_03_case_up_ani01_2", "透明_ex_06_gas_2", "透明_ex_08_radio_2",
                          "透明_ex_08_radio_3_2", "透明_ex_08_radio_4_2", "透明_ex_06_wall_fuse"})
        EXPECT_FALSE(active(z)) << z;
    for (const std::string& z : st1::gameOverZoneNames()) EXPECT_FALSE(active(z)) << z;
    for (const char* z : {"透明_lock_input_15", "透明_lock_input_17", "透明_lock_input_18", "透明_lock_input_19",
                          "透明_lock_input_20", "透明_ex_04_wood", "透明_ex_08_wood_blue", "透明_ex_08_radio",
                          "透明_ex_08_radio_4", "透明_ex01_3", "透明_ex05_2", "透明_ex07_1"})
        EXPECT_TRUE(active(z)) << z;
    for (const char* p : {"ex_02_house_box_cl", "ex_01_box_cl", "ex_04_house_carpet_cl", "ex_04_house_cl", "ex_03_case_cl",
                          "ex_06_wall_fuse_cl", "ex_06_box_cl", "ex_08_box_cl", "ex_07_box_cl", "ex_08_tank_bolt_cl",
                          "ex_08_tank_cl", "ex_08_tank_choco_cl", "ex_04_wood_itm", "ex_08_wood_blue_itm", "ex_08_radio_itm"})
        EXPECT_TRUE(shown(p)) << p;
    for (const char* p : {"ex_02_house_box_itm_01", "ex_02_house_box_itm_02", "ex_01_box_itm", "ex_06_box_itm",
                          "ex_08_box_itm", "ex_07_box_itm", "ex_03_obj", "ex_05_obj", "ex_07_obj_01", "ex_04_obj_01",
                          "ex_04_obj_02", "ex_06_drum_itm", "ex_06_gas_itm", "ex_05_right_mib_ani01_2",
                          "ex_08_radio_up_er00_ani12_1", "ex_06_wall_fuse_up_ani02_onoff", "ex_06_wall_fuse_up_ani_all"})
        EXPECT_FALSE(shown(p)) << p;
    int frames = 0;
    for (const std::string& n : room().named().objects)
        if (n.size() > 6 && n.find("_ani") == n.size() - 6 && n.rfind("up_", 0) != 0) {
            ++frames;
            EXPECT_FALSE(shown(n)) << n;
        }
    EXPECT_GT(frames, 100);
    const LockNaming n = st1LockNaming();
    for (const DialLockRow& d : st1DialLocks()) {
        bool solved = true;
        for (int dial = 1; dial <= d.dials; ++dial) {
            int faces = 0;
            for (int f : d.faces) faces += shown(n.face(d.lock, dial, f));
            EXPECT_EQ(faces, 1) << d.lock << " " << dial;
            solved = solved && shown(n.face(d.lock, dial, d.answer[dial - 1]));
        }
        EXPECT_FALSE(solved) << d.lock;
    }
}

// ---------------------------------------------------------------- redraw

TEST_F(St1SceneTest, TheRedrawRebuildsHintBoxAndResumeViewFromTheKeys) {
    struct Case {
        Strings flags;
        std::string hint;
        Strings box;  // newest first
        std::string view;
    };
    const std::vector<Case> cases{
        {{}, "2001", {}, "ex_01"},
        {{"itm_chainsaw"}, "2002", {"z_itm_chainsaw"}, "ex_01"},
        {{"itm_chainsaw", "proc_Ex_7入力成功"}, "2005", {"z_itm_chainsaw"}, "ex_01"},
        // The carpet has no key: it is in the box from its cut until it lies over the hole.
        {{"proc_Ex_4入力成功"}, "2001", {"z_itm_carpet"}, "ex_01"},
        {{"proc_Ex_4入力成功", "proc_Ex_5入力成功"}, "2001", {}, "ex_01"},
        {{"itm_shovel", "proc_Ex_4入力成功"}, "2004", {"z_itm_carpet", "z_itm_shovel"}, "ex_01"},
        // Story order, not the order of the takes.
        {{"itm_money", "itm_fire", "itm_hasami"}, "2001", {"z_itm_money", "z_itm_hasami", "z_itm_fire"}, "ex_01"},
        {{"itm_money", "itm_hexbar"}, "2001", {"z_itm_money", "z_itm_hexbar"}, "ex_01"},
        {{"itm_money", "itm_hexbar", "itm_battery"}, "2008", {"z_itm_money", "z_itm_hexbar", "z_itm_battery"}, "ex_01"},
        {{"itm_cigarset", "itm_blue"}, "2006", {"z_itm_blue", "z_itm_cigarset"}, "ex_01"},
        // The first true game-over key in view order picks the view.
        {{"ex5_err", "ex3_err"}, "2001", {}, "ex_03"},
        {{"ex8_err"}, "2001", {}, "ex_08"},
        {{"ex9_err", "proc_Ex_22入力成功"}, "2009", {}, "ex_09"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& f : c.flags) label += f + " ";
        enter(c.flags);
        EXPECT_EQ(room().help_str, c.hint) << label;
        EXPECT_EQ(box(), c.box) << label;
        EXPECT_EQ(wall(), c.view) << label;
        EXPECT_EQ(*base().Views->順番, Strings{c.view}) << label;
        EXPECT_EQ(played(), Strings{st1::kMusic}) << label;
        EXPECT_TRUE(active("ヒントボタン3")) << label;
    }
    // The order list is the stage's own list of that view.
    enter({"ex8_err"});
    EXPECT_EQ(base().Views->順番, room().gameview順序ex08);
}

// ---------------------------------------------------------------- guards

struct GuardCase {
    std::string label, zone, wall;
    Strings flags;
    double seconds;  // 0: safe
    std::string gameOverZone, key, closeUp;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.zone; }
class St1GuardTest : public St1SceneTest, public ::testing::WithParamInterface<GuardCase> {};

// From the tap to the game-over zone: 4 s for a watched place, 2 s for an always-fatal one, 2.5 s
// for the pole's guard; a watched place whose safety picture shows is a look that writes nothing.
TEST_P(St1GuardTest, GuardsShootOnTheirOwnClockAndWriteTheirKeyLast) {
    const GuardCase& c = GetParam();
    Strings flags = c.flags;
    flags.push_back("ex2_err");  // an earlier game over, rewritten by the next
    enter(flags);
    reach(c.wall, {});
    if (auto* p = Audio::player()) p->clearCalls();
    tap(c.zone);
    if (c.seconds == 0) {
        engine.stepSeconds(5);
        EXPECT_EQ(up(), c.closeUp);
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_TRUE(played().empty());
        EXPECT_EQ(trueTrapKeys(), Strings{"ex2_err"});
        EXPECT_TRUE(gameOverZonesOn().empty());
        return;
    }
    engine.stepSeconds(c.seconds - 0.1);
    EXPECT_TRUE(gameOverZonesOn().empty());
    EXPECT_EQ(trueTrapKeys(), Strings{"ex2_err"});
    engine.stepSeconds(0.2);
    EXPECT_EQ(gameOverZonesOn(), Strings{c.gameOverZone});
    EXPECT_EQ(trueTrapKeys(), Strings{c.key});
    for (const std::string& k : kTrapKeys) EXPECT_NE(GameStat::get値(k, "absent"), "absent") << k;
    EXPECT_EQ(up(), c.closeUp);
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_EQ(played(), Strings{"gun_gameover"});
}

INSTANTIATE_TEST_SUITE_P(
    Zones, St1GuardTest,
    ::testing::Values(
        GuardCase{"Ex01Box", "透明_ex01_1", "ex_01", {}, 4, "透明_ゲームオーバー_1", "ex1_err", "up_ex_01_mib"},
        GuardCase{"Ex01Always", "透明_ex01_3", "ex_01", {}, 2.5, "透明_ゲームオーバー_1", "ex1_err", "up_ex_01_mib"},
        GuardCase{"Ex01GateSafe", "透明_ex01_2", "ex_01", {"proc_Ex_2入力成功"}, 0, "", "", "up_ex_01_gate"},
        GuardCase{"Ex03Always", "透明_ex03_2", "ex_03", {"proc_Ex_7入力成功"}, 2, "透明_ゲームオーバー_2", "ex3_err", "up_ex_03_mib"},
        GuardCase{"Ex03GateSafe", "透明_ex03_3", "ex_03", {"proc_Ex_7入力成功"}, 0, "", "", "up_ex_03_gate"},
        GuardCase{"Ex05Gate", "透明_ex05_4", "ex_05", {}, 4, "透明_ゲームオーバー_51", "ex5_err", "up_ex_05_left_mib"},
        GuardCase{"Ex05GateSafe", "透明_ex05_4", "ex_05", {"proc_Ex_23入力成功"}, 0, "", "", "up_ex_05_gate"},
        GuardCase{"Ex05Right", "透明_ex05_2", "ex_05", {}, 2, "透明_ゲームオーバー_52", "ex5_err", "up_ex_05_right_mib"},
        GuardCase{"Ex07Box", "透明_ex07_2", "ex_07", {}, 4, "透明_ゲームオーバー_7", "ex7_err", "up_ex_07_mib"},
        GuardCase{"Ex07BoxSafe", "透明_ex07_2", "ex_07", {"proc_Ex_15入力成功"}, 0, "", "", "up_ex_07_box"}),
    [](const auto& info) { return info.param.label; });

// ---------------------------------------------------------------- machines

struct FireCase {
    Strings flags;
    bool succeeds;
};
void PrintTo(const FireCase& c, std::ostream* os) { *os << c.flags.size() << " keys"; }
class St1FireTest : public St1SceneTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(St1FireTest, TheFireInTheHoleReadsTheHoleAndAlwaysSpendsTheFire) {
    const FireCase& c = GetParam();
    Strings flags = c.flags;
    flags.push_back("itm_fire");
    enter(flags);
    reach("ex_04", {"up_ex_04_holl_bucket"});
    select("hexbar");
    tap("透明_ex_04_holl_bucket");
    EXPECT_EQ(box(), Strings{"z_itm_fire"});  // another item: nothing at all
    select("fire");
    tap("透明_ex_04_holl_bucket");
    EXPECT_EQ(box(), Strings{});
    EXPECT_EQ(GameStat::get状態("proc_Ex_7入力成功", false), c.succeeds);
    engine.stepSeconds(17);
    EXPECT_EQ(gameOverZonesOn(), c.succeeds ? Strings{} : Strings{"透明_ゲームオーバー_3"});
    EXPECT_EQ(trueTrapKeys(), c.succeeds ? Strings{} : Strings{"ex4_err"});
    EXPECT_EQ(shown("ex_03_obj"), c.succeeds);
    EXPECT_EQ(room().help_str, c.succeeds ? "2005" : "2001");
}

INSTANTIATE_TEST_SUITE_P(HoleStates, St1FireTest,
                         ::testing::Values(FireCase{{}, false},
                                           // the carpet over the undug hole
                                           FireCase{{"proc_Ex_4入力成功", "proc_Ex_5入力成功"}, false},
                                           FireCase{{"proc_Ex_4入力成功", "proc_Ex_5入力成功", "proc_Ex_6入力成功"}, true}),
                         [](const auto& info) {
                             return std::string(std::array{"NothingDone", "CarpetLaid", "Dug"}[info.index]);
                         });

// The fuse box: the drum, the valve and the blue item are read in that order; the first one
// missing decides.
struct FuseCase {
    Strings flags;
    std::string lastFrame;  // of the outcome's run on the wall; empty: success
};
void PrintTo(const FuseCase& c, std::ostream* os) { *os << c.flags.size() << " keys"; }
class St1FuseTest : public St1SceneTest, public ::testing::WithParamInterface<FuseCase> {};

TEST_P(St1FuseTest, TheFuseBoxOutcomeIsTheFirstMissingPieceOfTheTrap) {
    const FuseCase& c = GetParam();
    Strings flags = c.flags;
    flags.push_back("proc_Ex_10入力成功");
    enter(flags);
    reach("ex_06", {"up_ex_06_wall", "up_ex_06_wall_fuse", "up_ex_06_wall_fuse_up"});
    tap("透明_ex_06_wall_fuse_up");
    const bool success = c.lastFrame.empty();
    EXPECT_EQ(GameStat::get状態("proc_Ex_15入力成功", false), success);
    EXPECT_TRUE(active("閉じるボタン"));  // on until the first close-up
    engine.stepSeconds(21);
    if (success) {
        EXPECT_EQ(wall(), "ex_07");
        EXPECT_EQ(room().help_str, "2007");
        EXPECT_TRUE(gameOverZonesOn().empty());
        EXPECT_FALSE(active("透明_ex07_1"));
        EXPECT_TRUE(active("透明_ex07_2"));
        return;
    }
    EXPECT_TRUE(shown(c.lastFrame));
    EXPECT_EQ(gameOverZonesOn(), Strings{"透明_ゲームオーバー_61"});
    EXPECT_EQ(trueTrapKeys(), Strings{"ex6_err"});
}

INSTANTIATE_TEST_SUITE_P(
    TrapPieces, St1FuseTest,
    ::testing::Values(FuseCase{{}, "ex_06_wall_up_er00_ani05"},
                      FuseCase{{"proc_Ex_13入力成功", "proc_Ex_14入力成功"}, "ex_06_wall_up_er00_ani05"},
                      FuseCase{{"proc_Ex_12入力成功", "proc_Ex_14入力成功"}, "ex_06_wall_up_er01_ani06"},
                      FuseCase{{"proc_Ex_12入力成功", "proc_Ex_13入力成功"}, "ex_06_wall_up_er02_ani06"},
                      FuseCase{{"proc_Ex_12入力成功", "proc_Ex_13入力成功", "proc_Ex_14入力成功"}, ""}),
    [](const auto& info) {
        return std::string(std::array{"Nothing", "NoDrum", "NoValve", "NoBlueItem", "AllThree"}[info.index]);
    });

// Only the two saved keys decide the radio switch with the battery.
struct RadioCase {
    bool money, bolt;
    std::string gameOverZone;  // empty: success
};
void PrintTo(const RadioCase& c, std::ostream* os) { *os << c.money << c.bolt; }
class St1RadioTest : public St1SceneTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(St1RadioTest, TheRadioSwitchWithTheBatteryReadsTheMoneyAndTheBolt) {
    const RadioCase& c = GetParam();
    Strings flags{"itm_boomerang", "proc_Ex_18入力成功", "proc_Ex_19入力成功"};
    if (c.money) flags.push_back("proc_Ex_20入力成功");
    if (c.bolt) flags.push_back("proc_Ex_21入力成功");
    enter(flags);
    reach("ex_08", {"up_ex_08_radio", "up_ex_08_radio_up", "up_ex_08_radio_up_switch"});
    tap("透明_ex_08_radio_4_2");
    EXPECT_EQ(GameStat::get状態("proc_Ex_22入力成功", false), c.gameOverZone.empty());
    engine.stepSeconds(14);
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
    if (c.gameOverZone.empty()) {
        EXPECT_EQ(room().help_str, "2009");
        EXPECT_TRUE(shown("ex_05_obj"));
        EXPECT_FALSE(active("透明_ex05_2"));
        EXPECT_TRUE(gameOverZonesOn().empty());
        EXPECT_FALSE(base().UpViews->表示中か);
        return;
    }
    EXPECT_EQ(gameOverZonesOn(), Strings{c.gameOverZone});
    EXPECT_EQ(trueTrapKeys(), Strings{"ex8_err"});
    EXPECT_FALSE(shown("ex_05_obj"));
}

// No money is 81 with or without the bolt; the money alone is 83.
INSTANTIATE_TEST_SUITE_P(MoneyAndBolt, St1RadioTest,
                         ::testing::Values(RadioCase{false, false, "透明_ゲームオーバー_81"},
                                           RadioCase{true, false, "透明_ゲームオーバー_83"},
                                           RadioCase{false, true, "透明_ゲームオーバー_81"}, RadioCase{true, true, ""}),
                         [](const auto& info) {
                             return std::string(std::array{"Neither", "MoneyOnly", "BoltOnly", "Both"}[info.index]);
                         });

// The first room hands out a shovel and a hex bar of its own: with every key of it saved, this
// room still begins new, with nothing in the box and its first hint.
TEST_F(St1SceneTest, EveryKeyOfTheFirstRoomLeavesThisRoomNew) {
    const Strings takes{"ex_01_box_itm", "ex_08_box_itm", "透明_ex_01_box_itm", "透明_ex_08_box_itm"};
    enter({});
    std::vector<bool> fresh;
    for (const std::string& n : takes) fresh.push_back(StageScript::isShown(n));
    enterRoom<st1>("st1", st0::story());
    EXPECT_EQ(room().help_str, "2001");
    EXPECT_EQ(box(), Strings{});
    EXPECT_EQ(base().Views->現在のview名, "ex_01");
    // The two takes are still to be made: their pictures and zones are as a new game has them.
    for (size_t i = 0; i < takes.size(); ++i) EXPECT_EQ(StageScript::isShown(takes[i]), fresh[i]) << takes[i];
    EXPECT_EQ(loggedErrors(), Strings{});
}

// Stage 1's dial locks hold the right answer 1.5 s before their close-up closes; the sound comes
// in the frame of the tap.
TEST_F(St1SceneTest, ADialLocksAnswerIsHeldOneAndAHalfSecondsBeforeItCloses) {
    enter({"proc_Ex_2入力成功", "proc_Ex_7入力成功", "proc_Ex_22入力成功"});
    reach("ex_08", {"up_ex_08_box", "lock_input_19"});
    for (const char* z : {"透明_input_19_1", "透明_input_19_2", "透明_input_19_2", "透明_input_19_4", "透明_input_19_4",
                          "透明_input_19_4"})
        tap(z);
    if (auto* p = Audio::player()) p->clearCalls();
    ASSERT_TRUE(engine.tap("透明_btn_input_19"));
    EXPECT_EQ(played(), Strings{"true"});
    EXPECT_TRUE(GameStat::get状態("proc_Ex_16入力成功", false));
    engine.stepSeconds(1.4);
    EXPECT_EQ(up(), "lock_input_19");
    engine.stepSeconds(0.2);
    EXPECT_EQ(up(), "up_ex_08_box");
    engine.stepSeconds(2);
    EXPECT_TRUE(active("透明_ex_08_box_itm"));
    // Solved for good: its zone and its confirm button stay off after a reload.
    enter({"proc_Ex_16入力成功"});
    EXPECT_FALSE(active("透明_lock_input_19"));
    EXPECT_FALSE(active("透明_btn_input_19"));
    EXPECT_TRUE(active("透明_ex_08_box_itm"));
}

// The keypads' own highlight times: "true" comes when the last press's highlight ends, its
// close-up closes 1.3 s later; a wrong last press plays "false" and flashes the red cover 0.1 s.
TEST_F(St1SceneTest, KeypadsAnswerWhenTheLastHighlightEnds) {
    struct Case {
        int lock;
        Strings path;  // close-ups leading to the keypad's zone
        std::string wall;
        double highlight;
    };
    const std::vector<Case> cases{
        {16, {"up_ex_01_box"}, "ex_01", 0.05},
        {17, {"up_ex_06_wall", "up_ex_06_wall_fuse"}, "ex_06", 0.1},
        {18, {"up_ex_06_box"}, "ex_06", 0.05},
        {20, {"up_ex_07_box"}, "ex_07", 0.1},
    };
    const LockNaming n = st1LockNaming();
    for (const SequenceLockRow& row : st1Keypads()) {
        const Case* c = nullptr;
        for (const Case& x : cases)
            if (x.lock == row.lock) c = &x;
        ASSERT_NE(c, nullptr) << row.lock;
        EXPECT_DOUBLE_EQ(row.highlight, c->highlight) << row.lock;
        for (const bool right : {false, true}) {
            enter({"proc_Ex_2入力成功"});
            reach(c->wall, c->path);
            tap(n.lockZone(row.lock));
            ASSERT_EQ(up(), n.closeUp(row.lock));
            std::vector<int> presses = row.answer;
            if (!right) presses.back() = presses.back() % row.buttons + 1;
            for (size_t i = 0; i + 1 < presses.size(); ++i) {
                tap(n.buttonZone(row.lock, presses[i]));
                engine.stepSeconds(0.2);
            }
            clearSounds();
            ASSERT_TRUE(engine.tap(n.buttonZone(row.lock, presses.back())));
            EXPECT_EQ(playedSounds(), Strings{"push"}) << row.lock;
            engine.stepSeconds(row.highlight + 1.0 / 24);
            EXPECT_EQ(playedSounds(), (Strings{"push", right ? "true" : "false"})) << row.lock;
            EXPECT_EQ(GameStat::get状態(row.key, false), right) << row.lock;
            if (!right) {
                EXPECT_TRUE(shown(n.errorPicture(row.lock))) << row.lock;
                engine.stepSeconds(0.15);
                EXPECT_FALSE(shown(n.errorPicture(row.lock))) << row.lock;
                for (const SequenceLock& k : room().keypads())
                    if (k.row().lock == row.lock) {
                        EXPECT_EQ(k.入力テキスト0(), 0) << row.lock;  // counted afresh
                    }
                continue;
            }
            engine.stepSeconds(1.2);
            EXPECT_EQ(up(), n.closeUp(row.lock)) << row.lock;
            engine.stepSeconds(0.2);
            EXPECT_NE(up(), n.closeUp(row.lock)) << row.lock;
            engine.stepSeconds(2);
            EXPECT_TRUE(active(row.itemZone)) << row.lock;
            EXPECT_TRUE(active("閉じるボタン")) << row.lock;
        }
    }
}

// The plain uses spend their item within the tap and only the money sounds; another item, or
// none, does nothing at all.
// The switch closes its own close-up; the case's close-up beneath comes back, and with it the
// close button, so the player can step back out.
TEST_F(St1SceneTest, TheCaseSwitchClosesBackToTheCaseWithItsCloseButton) {
    enter({"proc_Ex_7入力成功", "proc_Ex_8入力成功"});
    reach("ex_03", {"up_ex_03_case", "up_ex_03_case_up", "up_ex_03_case_up_switch"});
    tap("透明_ex_03_case_up_switch_1");
    EXPECT_FALSE(active("閉じるボタン"));
    engine.stepSeconds(1.5);
    EXPECT_EQ(up(), "up_ex_03_case_up_switch");
    EXPECT_TRUE(shown("ex_03_case_up_switch_ani00"));
    engine.stepSeconds(0.2);
    EXPECT_EQ(up(), "up_ex_03_case_up");
    EXPECT_TRUE(active("閉じるボタン"));
    EXPECT_FALSE(active("透明_ex_03_case_up_1"));
    EXPECT_FALSE(active("透明_ex_03_case_up_switch_1"));
    tap("閉じるボタン");
    EXPECT_EQ(up(), "up_ex_03_case");
}

TEST_F(St1SceneTest, ThePlainUsesSpendTheirItemWithinTheTap) {
    struct Case {
        std::string item, zone, wall;
        Strings path;
        std::string picture, key;
        Strings sounds;
    };
    const std::vector<Case> cases{
        {"money", "透明_ex08_5", "ex_08", {}, "ex_08_obj_04_money", "proc_Ex_20入力成功", {"progress"}},
        {"blue", "透明_ex_06_gas_2", "ex_06", {"up_ex_06_gas"}, "ex_06_gas_itm", "proc_Ex_14入力成功", {}},
        {"cigarset", "透明_ex_06_drum_itm", "ex_06", {"up_ex_06_drum"}, "ex_06_drum_itm", "proc_Ex_12入力成功", {}},
    };
    for (const Case& c : cases) {
        enter({"itm_" + c.item, "itm_hexbar", "proc_Ex_13入力成功"});
        reach(c.wall, c.path);
        select("hexbar");
        clearSounds();
        tap(c.zone);
        EXPECT_TRUE(playedSounds().empty()) << c.zone;
        EXPECT_FALSE(shown(c.picture)) << c.zone;
        select(c.item);
        tap(c.zone);
        EXPECT_EQ(playedSounds(), c.sounds) << c.zone;
        EXPECT_TRUE(shown(c.picture)) << c.zone;
        EXPECT_TRUE(GameStat::get状態(c.key, false)) << c.zone;
        EXPECT_EQ(box(), Strings{"z_itm_hexbar"}) << c.zone;
        EXPECT_FALSE(active(c.zone)) << c.zone;
    }
}

}  // namespace
