#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/Rooms.h"
#include "stages/st2/st2.h"
#include "stages/st5/st5.h"
#include "stages/template/Step.h"
#include "tests/support/ShippedRoom.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// The last room over the shipped scenes, environment and shell: what the walkthroughs reach badly
// (loads with keys other stages wrote, exact times inside sequences, the path's buffer).
class St5SceneTest : public testsupport::ShippedRoomOf<st5> {
protected:
    St5SceneTest() : ShippedRoomOf("st5") {}
    static Strings joined(Strings a, const Strings& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The flags under the names this stage saves them, and the log cleared after the entry.
    void enter(const Strings& flags) { enterRaw(savedAs(st5(), flags)); }
    void enterRaw(const Strings& keys) {
        ShippedRoomOf::enter(keys);
        Log::clear();
    }
    // The story's flags before step n.
    static Strings storyBefore(size_t n) { return Strings(st5::story().begin(), st5::story().begin() + n); }

    // ex1, ex2, ex3, ex5 as this stage saves them: "t", "f" or "-".
    std::string keys() const {
        std::string out;
        for (const char* k : {"ex1_err", "ex2_err", "ex3_err", "ex5_err"}) {
            const std::string v = GameStat::get値(st5().savedKey(k), "-");
            out += v == "-" ? '-' : v == "true" ? 't' : 'f';
        }
        return out;
    }
    const SequenceLock& path() const { return room().parts().sequenceLocks().front(); }
    // Each prefix of the story from `from` to `to` steps: the items in the box (the last added
    // first) and the hint id; the pictures and zones of the blocks as the room's table gives them.
    void loadsReplay(size_t from, size_t to) {
        struct Case {
            size_t steps;
            Strings items;
            const char* hint;
        };
        const Case cases[] = {
            {0, {}, "6001"},  {1, {"z_itm_smoke"}, "6001"},    {2, {}, "6002"},  {3, {}, "6002"},
            {4, {"z_itm_ex_mes"}, "6003"}, {5, {}, "6003"},    {6, {"z_itm_ball"}, "6003"}, {7, {}, "6003"},
            {8, {"z_itm_frisbee"}, "6004"}, {9, {}, "6004"},   {10, {}, "6004"}, {11, {"z_itm_cash"}, "6004"},
            {12, {}, "6005"}, {13, {}, "6005"},                {14, {"z_itm_map"}, "6005"},
        };

        struct State {
            size_t steps;
            const char* name;
            bool active;  // a zone's switch, else a picture shown
            bool expected;
        };
        const State states[] = {
            {1, "ex02_room_lef_box_cl", false, false}, {1, "透明_ex02_room_lef_box_open", true, false},
            {2, "ex02_gomi_cl", false, false},         {2, "透明_ex02_gomi_開ける", true, false},
            {2, "ex_02_obj01", false, true},           {2, "ex_01_obj", false, true},
            {2, "透明_input_ex03", true, true},        {2, "透明_ex2_gomi", true, false},
            {3, "透明_input_ex03", true, false},       {3, "ex01_box_itm", false, true},
            {3, "透明_ex01_box_取る", true, true},     {4, "ex01_box_cl", false, false},
            {4, "ex01_box_itm", false, false},         {5, "ex_05_obj1", false, true},
            {5, "ex06_futa_after", false, true},       {5, "透明_ex6_パトカー", true, false},
            {5, "ex06_car_up_ani00", false, false},    {6, "ex_05_obj2", false, true},
            {6, "透明_ex5_ball", true, false},         {7, "04_obj_frisbee", false, true},
            {7, "透明_ex4_frisbee", true, true},       {7, "透明_ex4_goal", true, false},
            {8, "04_obj_frisbee", false, false},       {8, "ex_04_obj", false, true},
            {8, "透明_ex4_frisbee", true, false},      {9, "ex_03_obj", false, true},
            {9, "透明_ex3_フリスビー２", true, false},  {9, "透明_ex03_hole_開ける", true, true},
            {9, "移動_ex_03_右", true, true},          {9, "ex_03_ani03", false, false},
            {10, "透明_input_ex01", true, false},      {10, "ex05_pcroom_box_itm", false, true},
            {10, "透明_ex05_pcroom_box_itm", true, true}, {11, "透明_バケツにお金入れる", true, true},
            {11, "ex05_pcroom_box_itm", false, false}, {12, "透明_バケツにお金入れる", true, false},
            {12, "ex_02_obj01", false, false},         {12, "透明_ex1_bucket", true, true},
            {13, "ex02_room_rig_itm", false, true},    {13, "透明_ex02_room_rig_itm", true, true},
            {13, "透明_input_ex02", true, false},      {14, "ex02_room_rig_itm", false, false},
            // The hole's lid belongs to no key: it is closed again after every load.
            {14, "ex03_hole_cl", false, true},         {14, "透明_ex03_hole_入る", true, false},
        };
        // One load per prefix, every row of that prefix read on it.
        for (const Case& c : cases) {
            if (c.steps < from || c.steps > to) continue;
            SCOPED_TRACE(c.steps);
            enter(storyBefore(c.steps));
            EXPECT_EQ(box(), c.items);
            EXPECT_EQ(room().help_str, c.hint);
            EXPECT_EQ(wall(), "ex01");
            EXPECT_FALSE(Log::contains("エラー"));
            for (const State& s : states)
                if (s.steps == c.steps) {
                    EXPECT_EQ(s.active ? on(s.name) : shown(s.name), s.expected) << s.name;
                }
        }

    }
    void enterPath() {
        room().showWall("ex03");
        path().open();
        ASSERT_EQ(wall(), "ex42");
    }
};

// ---------------------------------------------------------------- start and bindings

// An empty save: the start view is the only view the load shows, after the hint and the music.
TEST_F(St5SceneTest, AnEmptySaveOpensAtEx01WithTheMusicAndTheFirstHint) {
    enter({});
    EXPECT_EQ(wall(), "ex01");
    EXPECT_EQ(base().Views->前回のview名, "");
    EXPECT_EQ(up(), "");
    EXPECT_EQ(room().help_str, "6001");
    for (const char* b : {"ヒントボタン", "ヒントボタン2", "ヒントボタン3"}) EXPECT_TRUE(on(b)) << b;
    EXPECT_TRUE(box().empty());
    EXPECT_EQ(GameStat::get値("ステージ", ""), "5");
    EXPECT_EQ(sounds(), Strings{"bgm_grandpa_stage2"});
    // Start states the room relies on.
    for (const char* off :
         {"透明_input_ex03", "透明_ex03_hole_開ける", "透明_ex03_hole_入る", "透明_バケツにお金入れる", "透明_ex01_box_取る",
          "透明_ex02_gomi_入れる", "透明_ex4_frisbee", "透明_ex05_ball_itm", "透明_ex04_frisbee_itm",
          "透明_ex05_pcroom_box_itm", "透明_ex02_room_rig_itm", "透明_ex02_room_lef_box_item", "透明_ゲームオーバー１",
          "透明_ゲームオーバー１２", "透明_ゲームオーバー１３", "透明_ゲームオーバー２", "透明_ゲームオーバー３",
          "透明_ゲームオーバー５１", "透明_ゲームオーバー５２", "透明_ゲームオーバー８"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* pic : {"ex02_room_lef_box_cl", "ex02_gomi_cl", "ex03_hole_cl", "ex01_box_cl", "ex05_pcroom_box_cl",
                            "ex02_room_rig_cl", "ex04_goal_itm", "lock_o_1_1", "lock_l_3_1"})
        EXPECT_TRUE(shown(pic)) << pic;
    for (const char* pic : {"ex_01_obj", "ex_02_obj01", "ex_03_obj", "ex_05_obj1", "ex_05_obj2", "ex_04_obj",
                            "04_obj_frisbee", "ex06_futa_after", "lock_c_1", "lock_o_1_2", "lock_e_ani01_migi",
                            "ex_08_ani00", "ex02_gomi_ani03"})
        EXPECT_FALSE(shown(pic)) << pic;
    EXPECT_FALSE(Log::contains("エラー"));
}

// 100 zones, 77 plain and 23 timed, every tap zone of the scene among them.
TEST_F(St5SceneTest, EveryZoneOfTheSceneIsBoundPlainOrTimedAsItsKind) {
    enter({});
    EXPECT_EQ(room().boundZones().size(), 100u);
    EXPECT_EQ(room().plainZones().size(), 77u);
    Strings unbound;
    engine.forEachElement([&](Element& e) {
        if (!e.scene() || e.scene()->name() != "st5" || !e.getComponent<Button>()) return;
        auto* so = e.getComponent<SceneObject>();
        if (!so || !so->getOnClick()) unbound.push_back(e.name());
    }, true);
    EXPECT_TRUE(unbound.empty()) << ::testing::PrintToString(unbound);
    const Strings& plain = room().plainZones();
    for (const char* timed : {"btn_input_ex1", "透明_ex42_左", "透明_ex1_door", "透明_ex5_pcroom", "透明_ex3_フリスビー２",
                              "透明_ex02_gomi_開ける", "透明_ex03_hole_開ける", "透明_ex4_frisbee"})
        EXPECT_EQ(std::count(plain.begin(), plain.end(), timed), 0) << timed;
    for (const char* p : {"透明_input_ex01", "透明_ex03_hole_入る", "透明_lock_c_16", "透明_オールクリア", "透明_ゲームオーバー８",
                          "透明_ex05_pcroom_box_itm"})
        EXPECT_EQ(std::count(plain.begin(), plain.end(), p), 1) << p;
}

// ---------------------------------------------------------------- the redraw

TEST_F(St5SceneTest, LoadsReplayTheFirstHalfOfTheStoryInOrder) { loadsReplay(0, 7); }
TEST_F(St5SceneTest, LoadsReplayTheSecondHalfOfTheStoryInOrder) { loadsReplay(8, 14); }

// After a load the box holds what is taken and not used, the item added last (in story order)
// first; the path's counter starts at 0.
TEST_F(St5SceneTest, ALoadListsTheHeldItemsLastAddedFirst) {
    enter({"itm_ex_mes", "itm_map"});
    EXPECT_EQ(box(), (Strings{"z_itm_map", "z_itm_ex_mes"}));
    EXPECT_EQ(base().itembox->boxCells[0]->アイテム画像パス, "Images/Stage/02up_6/itm_map");
    EXPECT_EQ(path().入力テキスト0(), 0);
}

// The start view: the first of ex1, ex2, ex3, ex5 set, as this stage saves them.
TEST_F(St5SceneTest, TheStartViewIsThatOfTheFirstTrapKeySet) {
    struct Case {
        Strings keys;
        const char* view;
    };
    const Case cases[] = {{{"ex1_err", "ex3_err"}, "ex01"}, {{"ex5_err"}, "ex05"},
                          {{"ex2_err", "ex3_err"}, "ex02"}, {{"ex3_err", "ex5_err"}, "ex03"},
                          {{}, "ex01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        enter(c.keys);
        EXPECT_EQ(wall(), c.view);
        EXPECT_EQ(base().Views->前回のview名, "");  // the only view shown
    }
}

// ---------------------------------------------------------------- keys shared with other stages

// Stage 2's walkthrough keys (its step keys as it saves them, its trap keys as its own) open this
// stage new: no block of its own replays, no item is dropped that was never handed out.
TEST_F(St5SceneTest, AStageTwoSaveOpensThisStageNew) {
    const Strings keys = savedAs(st2(), joined(st2::story(), {"ex3_err", "ex4_err", "ex5_err", "ex7_err"}));
    ASSERT_NE(std::find(keys.begin(), keys.end(), "proc61_1入力成功"), keys.end());
    enterRaw(keys);
    EXPECT_EQ(wall(), "ex01");
    EXPECT_EQ(room().help_str, "6001");
    EXPECT_TRUE(box().empty());
    EXPECT_TRUE(on("透明_ex2_gomi"));
    EXPECT_FALSE(on("透明_input_ex03"));
    EXPECT_FALSE(shown("ex_02_obj01"));
    EXPECT_FALSE(shown("ex_01_obj"));
    EXPECT_TRUE(on("透明_ex3_フリスビー"));
    EXPECT_FALSE(on("透明_ex05_pcroom_box_itm"));
    EXPECT_FALSE(Log::contains("割り当てられてないアイテム"));
}

// This stage cleared, game overs and all, leaves stage 2 new: none of its steps replays there.
TEST_F(St5SceneTest, AStageFiveSaveOpensStageTwoNew) {
    const Strings keys = savedAs(st5(), joined(st5::story(), {"ex1_err", "ex2_err", "ex3_err", "ex5_err"}));
    ASSERT_NE(std::find(keys.begin(), keys.end(), "st5.proc61_1入力成功"), keys.end());
    enterRoom<st2>("st2", keys);
    st2& two = *roomIn<st2>("st2");
    EXPECT_EQ(two.基礎->Views->現在のview名, "ex_01");
    EXPECT_EQ(two.help_str, "3001");
    EXPECT_TRUE(boxItems(*two.基礎).empty());
    // Stage 2's own keys of those names: its bath and ward locks closed, its upper place untouched.
    EXPECT_TRUE(active("透明_lock_input_24"));
    EXPECT_TRUE(active("透明_lock_input_25"));
    EXPECT_TRUE(shown("ex_06_a_bath_cl"));
    EXPECT_FALSE(shown("ex_06_a_obj_02"));
    EXPECT_FALSE(Log::contains("割り当てられてないアイテム"));
}

// Trap keys that stages 1, 2 and 3 save (bare, or under their own names) choose no view here.
TEST_F(St5SceneTest, OtherStagesTrapKeysDoNotChooseTheStartView) {
    Strings others;
    for (int k = 1; k <= 9; ++k)
        for (const char* prefix : {"", "st2.", "st3."}) others.push_back(prefix + std::string("ex") + std::to_string(k) + "_err");
    enterRaw(others);
    EXPECT_EQ(wall(), "ex01");
    EXPECT_TRUE(on("透明_ex1_door"));
    // And this stage's own keys are written under its name, leaving the bare ones as they were.
    GameStat::set状態("ex3_err", false);
    room().showWall("ex03");
    tap("透明_ex3_hole");
    engine.stepSeconds(3.7);
    EXPECT_EQ(keys(), "fft-");
    EXPECT_EQ(GameStat::get値("ex3_err", ""), "false");
}

// Stage 4's last ending page records its clear and moves to "st5" by itself: the room opens new.
TEST_F(St5SceneTest, StageFoursEndingMovesHereAndTheRoomOpensNew) {
    enter({});
    GameStat::allclear();
    GameStat::set値("ステージ", "4");
    GameStat::set値("最終クリア", "3");
    base().クリア記録();
    const Handle<st5> before = handleOf(&room());
    GameEnv::シーン移動("st5");
    for (int i = 0; i < 20 && (before.get() || !(roomIn<st5>("st5") && roomIn<st5>("st5")->isSetUp())); ++i) engine.step();
    ASSERT_EQ(before.get(), nullptr);
    ASSERT_NE(roomIn<st5>("st5"), nullptr);
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "4");
    EXPECT_EQ(GameStat::get値("ステージ", ""), "5");
    EXPECT_EQ(wall(), "ex01");
    EXPECT_EQ(room().help_str, "6001");
    EXPECT_TRUE(box().empty());
}

// ---------------------------------------------------------------- locks and the path

// The switch lock's times, its answer tested switch by switch, the dials' first visible face, and
// the box lock's key.
TEST_F(St5SceneTest, TheLocksAnswerAsTheirRowsSay) {
    const std::vector<int> right{1, 2, 4, 7, 8, 9, 10, 13, 15, 16};
    auto setSwitches = [&](const std::vector<int>& onOnes) {
        for (int k = 1; k <= 16; ++k) room().setShown("lock_c_" + std::to_string(k), false);
        for (int k : onOnes) room().setShown("lock_c_" + std::to_string(k), true);
    };
    enter({});
    room().showWall("ex05");
    base().UpViews->showTop("up_ex05_pcroom_box");
    base().UpViews->showTop("input_ex01");
    std::vector<int> extra = right;
    extra.push_back(3);
    setSwitches(extra);
    clearSounds();
    tap("btn_input_ex1");
    EXPECT_EQ(sounds(), Strings{"false"});
    EXPECT_EQ(up(), "input_ex01");
    setSwitches(right);
    clearSounds();
    tap("btn_input_ex1");
    EXPECT_EQ(sounds(), Strings{"true"});
    EXPECT_TRUE(GameStat::get状態("st5.proc65_1入力成功", false));
    EXPECT_FALSE(on("透明_input_ex01"));
    engine.stepSeconds(1.45);
    EXPECT_EQ(up(), "input_ex01");
    engine.stepSeconds(0.1);
    EXPECT_EQ(up(), "up_ex05_pcroom_box");
    EXPECT_FALSE(on(kCloseButton));
    engine.stepSeconds(1.2);
    EXPECT_TRUE(shown("ex05_pcroom_box_cl"));
    engine.stepSeconds(0.15);
    EXPECT_FALSE(shown("ex05_pcroom_box_cl"));
    EXPECT_TRUE(shown("ex05_pcroom_box_itm"));
    EXPECT_FALSE(on("透明_ex05_pcroom_box_itm"));
    engine.stepSeconds(0.5);
    EXPECT_TRUE(on("透明_ex05_pcroom_box_itm"));
    EXPECT_TRUE(on(kCloseButton));

    // A dial with no face showing only sounds; one showing faces 2 and 5 moves face 2 alone.
    enter({});
    base().UpViews->showTop("input_ex03");
    room().setShown("lock_o_1_1", false);
    clearSounds();
    tap("透明_lock_o_1");
    EXPECT_EQ(sounds(), Strings{"push"});
    for (int f = 1; f <= 6; ++f) EXPECT_FALSE(shown("lock_o_1_" + std::to_string(f))) << f;
    room().setShown("lock_o_1_2", true);
    room().setShown("lock_o_1_5", true);
    tap("透明_lock_o_1");
    EXPECT_FALSE(shown("lock_o_1_2"));
    EXPECT_TRUE(shown("lock_o_1_3"));
    EXPECT_TRUE(shown("lock_o_1_5"));
    // The answer faces alone count: the box lock opens with face 5 of dial 1 showing beside its 6.
    const std::vector<int> answer{6, 2, 5, 6, 3, 1, 1, 4, 6, 1, 1, 6, 3, 5, 2, 4};
    for (int d = 1; d <= 16; ++d) room().setShown("lock_o_" + std::to_string(d) + "_" + std::to_string(answer[d - 1]), true);
    clearSounds();
    tap("btn_input_ex3");
    EXPECT_EQ(sounds(), Strings{"true"});
    EXPECT_TRUE(GameStat::get状態("proc_lock_c_入力成功", false));
    EXPECT_EQ(GameStat::get値("st5.proc65_1入力成功", "-"), "-");
    EXPECT_EQ(GameStat::get値("proc65_1入力成功", "-"), "-");
}

// The wrong path: no sound, and from the end of the eighth press the dead end after 1 s, its
// frames after 2, 3 and 4 s, the zone and the keys after 4.5 s; the arrows stay off throughout.
TEST_F(St5SceneTest, TheWrongPathEndsInTheDeadEndOnItsTimes) {
    enter({});
    enterPath();
    for (int k : {2, 2, 1, 2, 1, 1, 1}) {
        tap(k == 1 ? "透明_ex42_左" : "透明_ex42_右");
        engine.stepSeconds(1.55);
    }
    clearSounds();
    tap("透明_ex42_左");
    EXPECT_EQ(sounds(), Strings{"push"});
    EXPECT_FALSE(on("透明_ex42_左"));
    mark();
    const auto arrowsOff = [&] {
        EXPECT_FALSE(on("透明_ex42_左"));
        EXPECT_FALSE(on("透明_ex42_右"));
    };
    const double pressEnd = until([&] { return !shown("lock_e_ani01_hidari") && path().入力テキスト0() == 0; }, arrowsOff);
    expectAt(pressEnd, 1.5, "the eighth press ends");
    expectAt(until([&] { return wall() == "ex08"; }, arrowsOff) - pressEnd, 1, "the dead end");
    expectAt(until([&] { return shown("ex_08_ani00"); }, arrowsOff) - pressEnd, 2, "frame 0");
    expectAt(until([&] { return shown("ex_08_ani01"); }, arrowsOff) - pressEnd, 3, "frame 1");
    expectAt(until([&] { return shown("ex_08_ani02"); }, arrowsOff) - pressEnd, 4, "frame 2");
    EXPECT_EQ(keys(), "----");
    expectAt(until([&] { return on("透明_ゲームオーバー８"); }, arrowsOff) - pressEnd, 4.5, "the game-over zone");
    EXPECT_EQ(keys(), "fftf");
    EXPECT_EQ(sounds(), Strings{"push"});
    EXPECT_FALSE(on(kCloseButton));
}

// The path's buffer is bounded: presses started all at once count once each up to the eighth,
// the ninth is ignored, and the attempt is checked once.
TEST_F(St5SceneTest, OverlappingPressesFillOneSlotEachAndCheckOnce) {
    enter({});
    enterPath();
    clearSounds();
    for (int i = 0; i < 9; ++i) engine.start(room().element(), path().press(2));
    EXPECT_EQ(soundCount("push"), 8u);
    engine.stepSeconds(1.6);
    for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(path().配列()[slot], 2) << slot;
    EXPECT_EQ(path().配列()[9], 0);
    EXPECT_EQ(path().入力テキスト0(), 0);  // checked, wrong, started over
    engine.stepSeconds(5);
    EXPECT_EQ(wall(), "ex08");
    EXPECT_EQ(keys(), "fftf");
    EXPECT_EQ(soundCount("true"), 0u);
}

// ---------------------------------------------------------------- traps and item sequences

// Each trap while its watcher is away: its safe action, no key, no sound; the bucket, the hole and
// the ball show their close-up first either way.
TEST_F(St5SceneTest, ATrapWhoseGuardAllowsRunsItsSafeActionAndSavesNothing) {
    struct Case {
        const char* zone;
        Strings flags;
        const char* wall;
        const char* view;     // the wall after the tap
        const char* closeUp;  // the close-up after the tap
    };
    const Case cases[] = {
        {"透明_ex1_door", {"proc61_1入力成功"}, "ex01", "ex03", ""},
        {"透明_ex1_box", {"proc61_1入力成功"}, "ex01", "ex01", "up_ex01_box"},
        {"透明_ex1_bucket", {"proc61_1入力成功"}, "ex01", "ex01", "up_ex01_bucket"},
        {"透明_ex2_door", {}, "ex02", "ex02", "up_ex02_room"},
        {"透明_ex3_hole", {"proc64_1入力成功"}, "ex03", "ex03", "up_ex03_hole"},
        {"透明_ex5_ball", {"proc62_1入力成功"}, "ex05", "ex05", "up_ex05_ball"},
        {"透明_ex5_pcroom", {"proc62_1入力成功"}, "ex05", "ex05", "up_ex05_pcroom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        enter(c.flags);
        room().showWall(c.wall);
        clearSounds();
        tap(c.zone);
        engine.stepSeconds(4);
        EXPECT_EQ(wall(), c.view);
        EXPECT_EQ(up(), c.closeUp);
        EXPECT_EQ(keys(), "----");
        EXPECT_TRUE(sounds().empty());
        EXPECT_TRUE(on(c.zone));
        if (*c.closeUp) {
            EXPECT_TRUE(on(kCloseButton));
        }
    }
    // The ball's take zone comes on 0.1 s after its close-up.
    enter({"proc62_1入力成功"});
    room().showWall("ex05");
    tap("透明_ex5_ball");
    EXPECT_EQ(up(), "up_ex05_ball");
    EXPECT_FALSE(on("透明_ex05_ball_itm"));
    engine.stepSeconds(0.15);
    EXPECT_TRUE(on("透明_ex05_ball_itm"));
}

// The door of ex02 is fatal exactly while its guard shows: from the smoke's end to the money's
// fifth step, 5.5 s after its tap.
TEST_F(St5SceneTest, TheDoorOfEx02IsWatchedUntilTheMoneysFifthStep) {
    enter({"proc61_1入力成功", "itm_cash"});
    EXPECT_TRUE(shown("ex_02_obj01"));
    room().showWall("ex01");
    base().UpViews->showTop("up_ex01_bucket");
    hold("cash");
    tap("透明_バケツにお金入れる");
    EXPECT_TRUE(GameStat::get状態("st5.proc66_1入力成功", false));
    EXPECT_FALSE(on("透明_ex1_bucket"));
    engine.stepSeconds(5.45);
    EXPECT_TRUE(shown("ex_02_obj01"));
    engine.stepSeconds(0.1);
    EXPECT_FALSE(shown("ex_02_obj01"));
    engine.stepSeconds(0.5);
    EXPECT_EQ(room().help_str, "6005");
    EXPECT_TRUE(on("透明_ex1_bucket"));
    EXPECT_TRUE(on(kCloseButton));
    EXPECT_EQ(keys(), "----");
}

// The ball and the frisbee empty the close-up stack before theirs shows; the other takes stack it.
TEST_F(St5SceneTest, TakesStackTheirCloseUpOrReplaceTheStack) {
    for (const Take& t : st5::takes()) {
        SCOPED_TRACE(t.item);
        enter({});
        base().UpViews->showTop("up_ex04_goal");
        base().UpViews->showTop("up_ex04_goal_ue");
        room().takeItem(t);
        EXPECT_EQ(up(), "z_itm_" + t.item);
        const bool replaces = t.item == "ball" || t.item == "frisbee";
        EXPECT_EQ(base().UpViews->views数(), replaces ? 0 : 3);
        base().onTap閉じるボタン(nullptr);
        EXPECT_EQ(up(), replaces ? "" : "up_ex04_goal_ue");
    }
}

// The goal from the room without the ball opens its upper close-up; from that close-up without it,
// nothing. The frisbee's second zone runs the first one's sequence.
TEST_F(St5SceneTest, TheGoalsZonesAndTheFrisbeesTwoZones) {
    enter({"itm_ball"});
    room().showWall("ex04");
    base().UpViews->showTop("up_ex04_goal");
    tap("透明_ex04_goal_ue");
    EXPECT_EQ(up(), "up_ex04_goal_ue");
    EXPECT_TRUE(on(kCloseButton));
    clearSounds();
    tap("透明_ex04_goal_ue2");
    engine.stepSeconds(1);
    EXPECT_EQ(up(), "up_ex04_goal_ue");
    EXPECT_FALSE(GameStat::get状態("st5.proc63_1入力成功", false));
    EXPECT_TRUE(sounds().empty());

    enter({"itm_frisbee"});
    room().showWall("ex03");
    hold("frisbee");
    clearSounds();
    tap("透明_ex3_フリスビー２");
    EXPECT_TRUE(GameStat::get状態("st5.proc64_1入力成功", false));
    EXPECT_FALSE(on("透明_ex3_フリスビー"));
    EXPECT_FALSE(on("移動_ex_03_左"));
    EXPECT_TRUE(box().empty());
    engine.stepSeconds(3.05);
    EXPECT_TRUE(shown("ex_03_obj"));
    EXPECT_FALSE(on("透明_ex03_hole_開ける"));
    engine.stepSeconds(1);
    EXPECT_TRUE(on("透明_ex03_hole_開ける"));
    EXPECT_TRUE(on("移動_ex_03_左"));
    EXPECT_EQ(sounds(), Strings{"progress"});
}

// The bin's lid and the small box do nothing once their closed picture is hidden; the hole opens
// without a test and lets the player in half a second later.
TEST_F(St5SceneTest, LidsOpenOnlyWhileClosedAndTheHoleOpensAlways) {
    struct Case {
        const char* zone;
        const char* closeUp;
        const char* lid;
        const char* after;  // the zone switched on 0.5 s later
    };
    const Case cases[] = {{"透明_ex02_gomi_開ける", "up_ex02_gomi", "ex02_gomi_cl", "透明_ex02_gomi_入れる"},
                          {"透明_ex02_room_lef_box_open", "up_ex02_room_lef_box", "ex02_room_lef_box_cl",
                           "透明_ex02_room_lef_box_item"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        for (bool closed : {true, false}) {
            enter({});
            room().showWall("ex02");
            base().UpViews->showTop(c.closeUp);
            room().setShown(c.lid, closed);
            tap(c.zone);
            EXPECT_EQ(on(c.zone), !closed);
            engine.stepSeconds(0.55);
            EXPECT_EQ(on(c.after), closed);
            EXPECT_TRUE(on(kCloseButton));
        }
    }
    enter({});
    room().showWall("ex03");
    base().UpViews->showTop("up_ex03_hole");
    room().setActive("透明_ex03_hole_開ける", true);
    room().setShown("ex03_hole_cl", false);
    tap("透明_ex03_hole_開ける");
    EXPECT_FALSE(on("透明_ex03_hole_開ける"));
    engine.stepSeconds(0.45);
    EXPECT_FALSE(on("透明_ex03_hole_入る"));
    engine.stepSeconds(0.1);
    EXPECT_TRUE(on("透明_ex03_hole_入る"));
}

}  // namespace
