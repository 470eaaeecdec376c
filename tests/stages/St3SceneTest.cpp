#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/Rooms.h"
#include "stages/st1/st1.h"
#include "stages/st1/st1Guards.h"
#include "stages/st2/st2.h"
#include "stages/st3/st3.h"
#include "stages/st3/st3Watchers.h"
#include "stages/template/Step.h"
#include "tests/support/ShippedRoom.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::adv::GameStat;
using Strings = std::vector<std::string>;

namespace {

// The ninja compound over the shipped scenes, environment and shell: what the walkthroughs reach
// badly (keys other stages wrote, exact times inside sequences, the press counters).
class St3SceneTest : public testsupport::ShippedRoomOf<st3> {
protected:
    St3SceneTest() : ShippedRoomOf("st3") {}
    // The story's flags before a step, under the names the room saves them.
    static Strings before(const std::string& step) {
        std::string why;
        Strings out;
        const auto flags = flagsBefore(*findRoom("st3"), step, why);
        EXPECT_TRUE(flags) << why;
        for (const std::string& f : flags.value_or(Strings{})) out.push_back(findRoom("st3")->savedKey(f));
        return out;
    }
    // Unlike the shared hold, an item already in the box is selected, not put in a second time.
    void hold(const std::string& x) {
        if (!held(x)) room().putItem(x);
        base().itembox->選択中アイテム名 = "z_itm_" + x;
    }
    // ex1 .. ex6 under "st3." (or bare): "t", "f" or "-" (absent).
    static std::string keys(const std::string& prefix = "st3.") {
        std::string out;
        for (int k = 1; k <= 6; ++k) {
            const std::string v = GameStat::get値(prefix + "ex" + std::to_string(k) + "_err", "-");
            out += v == "-" ? '-' : v == "true" ? 't' : 'f';
        }
        return out;
    }
    static Strings plus(Strings a, const Strings& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    bool held(const std::string& x) const {
        const Strings b = box();
        return std::find(b.begin(), b.end(), "z_itm_" + x) != b.end();
    }
    void dial(int lock, int d, int turns) {
        for (int i = 0; i < turns; ++i) tap("透明_input_" + padded(lock, 2) + "_" + std::to_string(d));
    }
};

// ---------------------------------------------------------------- entering

TEST_F(St3SceneTest, ANewGameOpensOnTheFirstViewWithItsHintMusicAndNoItems) {
    enter({});
    EXPECT_EQ(wall(), "ex_01");
    EXPECT_EQ(up(), "");
    EXPECT_EQ(room().help_str, "4001");
    for (const char* b : {"ヒントボタン", "ヒントボタン2", "ヒントボタン3"}) EXPECT_TRUE(on(b)) << b;
    EXPECT_TRUE(box().empty());
    EXPECT_EQ(GameStat::get値("ステージ", ""), "3");
    EXPECT_EQ(sounds(), Strings{"bgm_grandpa"});
    // 102 zones, 66 of them plain and 36 timed.
    EXPECT_EQ(room().boundZones().size(), 102u);
    EXPECT_EQ(room().plainZones().size(), 66u);
    // Every hint id of the stage keeps all three buttons.
    for (int id = 4001; id <= 4007; ++id) {
        room().changeHint(std::to_string(id));
        EXPECT_TRUE(on("ヒントボタン3")) << id;
    }
}

// The view after a game over: the first trap key set in the order ex1, ex2, ex4, ex5, ex6; ex3 is
// not read; the bare keys are other stages'.
TEST_F(St3SceneTest, TheRoomResumesAtTheViewOfItsFirstTrapKeySet) {
    struct Case {
        Strings keys;
        std::string view;
    };
    const Case cases[] = {
        {{}, "ex_01"},
        {{"st3.ex4_err", "st3.ex6_err"}, "ex_04"},
        {{"st3.ex1_err", "st3.ex2_err", "st3.ex5_err"}, "ex_01"},
        {{"st3.ex2_err", "st3.ex6_err"}, "ex_02"},
        {{"st3.ex5_err"}, "ex_05"},
        {{"st3.ex6_err"}, "ex_06"},
        {{"st3.ex3_err"}, "ex_01"},
        {{"ex2_err", "ex4_err", "ex5_err", "ex6_err"}, "ex_01"},
    };
    for (const Case& c : cases) {
        enter(c.keys);
        EXPECT_EQ(wall(), c.view) << ::testing::PrintToString(c.keys);
    }
}

// Redraws the walkthroughs reach badly: a step saved without its item, the whole story saved.
TEST_F(St3SceneTest, LoadsReplayTheSavedStepsInStoryOrder) {
    Log::clear();
    enter({"st3.proc_Ex_7入力成功"});
    EXPECT_EQ(Log::count("エラー：割り当てられてないアイテムを削除しようとしました"), 1u);
    EXPECT_FALSE(on("透明_ex05_ツボ"));
    EXPECT_FALSE(on("透明_ex05_影_2"));
    EXPECT_EQ(room().help_str, "4005");

    enter(before("28"));
    EXPECT_EQ(box(), Strings{"z_itm_lasthint"});
    EXPECT_EQ(room().help_str, "4007");
    EXPECT_TRUE(on("透明_ex06_門_2"));
    EXPECT_FALSE(on("透明_ex06_馬"));
    // The box holds the items still kept, the one of the latest block first.
    enter(before("itm_boxkey"));
    EXPECT_EQ(box(), Strings{"z_itm_bomb"});
    enter(before("proc_Ex_12入力成功"));
    EXPECT_EQ(box(), (Strings{"z_itm_boxkey", "z_itm_bomb"}));
}

// ---------------------------------------------------------------- progress of other stages

// Stage 1 saves its steps as "proc_Ex_N入力成功" and all of stages 1, 2, 3 and 5 name trap keys
// "exN_err": what stage 1 left opens nothing here.
TEST_F(St3SceneTest, StageOnesKeysOpenNothingOfThisStage) {
    Strings flags = findRoom("st1")->story();
    for (const std::string& k : st1TrapKeys()) flags.push_back(k);
    for (int n = 1; n <= 15; ++n) flags.push_back("proc_Ex_" + std::to_string(n) + "入力成功");
    enter(flags);
    EXPECT_EQ(wall(), "ex_01");
    EXPECT_EQ(room().help_str, "4001");
    EXPECT_TRUE(box().empty()) << ::testing::PrintToString(box());
    EXPECT_TRUE(shown("obj_ex_01_01ninja"));
    EXPECT_TRUE(shown("obj_ex_02_01ninja"));
    EXPECT_TRUE(on("透明_ex02_木の上のつぼ"));
    EXPECT_TRUE(on("透明_lock_input_08_ex"));
    EXPECT_FALSE(on("透明_ex06_門_2"));
}

// After each game over of stage 1 (its own key true, its others false), stage 2 opens on its
// first view.
TEST_F(St3SceneTest, EveryGameOverOfStageOneLeavesStageTwoAtItsStart) {
    for (const std::string& k : st1TrapKeys()) {
        enterRoom<st2>("st2", plus(findRoom("st1")->story(), {k}));
        EXPECT_EQ(roomIn<st2>("st2")->基礎->Views->現在のview名, "ex_01") << k;
    }
}

// A game over here and the retry screen's way to stage 1: stage 1 opens as from an empty save.
TEST_F(St3SceneTest, AGameOverHereReplaysNothingInStageOne) {
    enterRoom<st1>("st1", {});
    auto* fresh = roomIn<st1>("st1");
    const std::string freshWall = fresh->基礎->Views->現在のview名, freshHint = fresh->help_str;

    enter(before("proc_Ex_15入力成功"));
    room().showWall("ex_06");
    tap("透明_ex06_門");
    engine.stepSeconds(5.1);
    ASSERT_TRUE(on("透明_ゲームオーバー_8"));
    EXPECT_EQ(keys(), "ff-fft");  // ex3 is not this row's
    EXPECT_EQ(keys(""), "------");
    tap("透明_ゲームオーバー_8");
    tap("リトライ_2");
    for (int i = 0; i < 20 && !(roomIn<st1>("st1") && roomIn<st1>("st1")->isSetUp()); ++i) engine.step();
    st1* one = roomIn<st1>("st1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->基礎->Views->現在のview名, freshWall);
    EXPECT_EQ(one->help_str, freshHint);
    EXPECT_TRUE(boxItems(*one->基礎).empty());
}

// ---------------------------------------------------------------- guarded places

// Each fatal branch, on its own times: the game-over zone comes on exactly at the end, the trap
// keys of its row are written last, the close button stays off, no sound plays.
TEST_F(St3SceneTest, EveryTrapEndsOnItsZoneAtItsTimeWithItsRow) {
    struct Case {
        const char* zone;
        const char* step;  // the story step to start at
        const char* wall;
        const char* item;  // selected, or empty
        const char* gameOver;
        double seconds;
        const char* keys;
    };
    const Case cases[] = {
        {"透明_ex01_box", "0", "ex_01", "", "透明_ゲームオーバー_1", 4.5, "t-----"},
        {"透明_ex01_gate", "0", "ex_01", "", "透明_ゲームオーバー_2", 5, "t-----"},
        {"透明_ex01_ninja", "0", "ex_01", "", "透明_ゲームオーバー_2", 3.5, "t-----"},
        {"透明_ex01_ninja", "1", "ex_01", "shuriken", "透明_ゲームオーバー_3", 5, "t-----"},
        {"透明_ex02_mon", "0", "ex_02", "", "透明_ゲームオーバー_4", 5, "ft----"},
        {"透明_ex02_ninja", "0", "ex_02", "", "透明_ゲームオーバー_4", 3.5, "ft----"},
        {"透明_ex02_ninja", "1", "ex_02", "shuriken", "透明_ゲームオーバー_4", 5, "ft----"},
        {"透明_ex02_左のつぼ", "0", "ex_02", "", "透明_ゲームオーバー_4", 5, "ft----"},
        {"透明_ex02_木の上のつぼ", "0", "ex_02", "", "透明_ゲームオーバー_4", 6, "ft----"},
        {"透明_ex02_mon_2", "proc_Ex_5入力成功", "ex_02", "", "透明_ゲームオーバー_5", 5, "ft----"},
        {"透明_ex02_左のつぼ_2", "proc_Ex_5入力成功", "ex_02", "", "透明_ゲームオーバー_5", 3.5, "ft----"},
        {"透明_ex02_左のつぼ_2", "itm_boxkey", "ex_02", "bomb", "透明_ゲームオーバー_5", 3.5, "ftffff"},
        {"透明_ex04_忍者_1", "proc_Ex_5入力成功", "ex_04", "", "透明_ゲームオーバー_7", 3.5, "ff-tff"},
        {"透明_ex04_忍者_2", "proc_Ex_5入力成功", "ex_04", "", "透明_ゲームオーバー_6", 3.5, "ff-tff"},
        {"透明_ex05_ツボ", "proc_Ex_5入力成功", "ex_05", "", "透明_ゲームオーバー_9", 5, "ff-ftf"},
        {"透明_ex05_子犬", "proc_Ex_5入力成功", "ex_05", "", "透明_ゲームオーバー_9", 5, "ff-ftf"},
        {"透明_ex05_影_2", "proc_Ex_7入力成功", "ex_05", "", "透明_ゲームオーバー_11", 4, "ff-ftf"},
        {"透明_ex05_忍者", "proc_Ex_5入力成功", "ex_05", "", "透明_ゲームオーバー_9", 3.5, "ff-ftf"},
        {"透明_ex05_門", "proc_Ex_5入力成功", "ex_05", "", "透明_ゲームオーバー_9", 5, "ff-ftf"},
        {"透明_ex06_忍者_1", "proc_Ex_5入力成功", "ex_06", "", "透明_ゲームオーバー_8", 3.5, "ff-fft"},
        {"透明_ex06_忍者_1", "itm_boxkey", "ex_06", "bomb", "透明_ゲームオーバー_8", 3.5, "ff-fft"},
        {"透明_ex06_門", "proc_Ex_5入力成功", "ex_06", "", "透明_ゲームオーバー_8", 5, "ff-fft"},
        {"透明_ex06_馬", "proc_Ex_5入力成功", "ex_06", "", "透明_ゲームオーバー_8", 5, "ff-fft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.item);
        enter(before(c.step));
        room().showWall(c.wall);
        const Strings items = box();
        if (*c.item) hold(c.item);
        clearSounds();
        mark();
        tap(c.zone);
        EXPECT_FALSE(on(kCloseButton));
        const double t = until([&] { return on(c.gameOver); }, [&] {
            EXPECT_FALSE(on(kCloseButton));
            EXPECT_EQ(keys(), "------");
        });
        expectAt(t, c.seconds, c.gameOver);
        engine.step();
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(keys(""), "------");
        EXPECT_FALSE(on(c.zone));
        EXPECT_FALSE(on(kCloseButton));
        EXPECT_TRUE(sounds().empty()) << ::testing::PrintToString(sounds());
        if (*c.item) EXPECT_TRUE(held(c.item));  // nothing leaves the box
        else EXPECT_EQ(box(), items);
    }
}

// The safe branches: looks and gates at once, without a wait or a key.
TEST_F(St3SceneTest, AGuardThatAllowsGivesItsSafeActionAtOnce) {
    struct Case {
        const char* zone;
        const char* step;
        const char* wall;
        std::string closeUp, view;
    };
    const Case cases[] = {
        {"透明_ex01_box", "proc_Ex_5入力成功", "ex_01", "up_ex_01_box", "ex_01"},
        {"透明_ex01_gate", "proc_Ex_5入力成功", "ex_01", "", "ex_04"},
        {"透明_ex02_mon", "proc_Ex_2入力成功", "ex_02", "up_ex_02_room", "ex_02"},
        {"透明_ex02_左のつぼ", "proc_Ex_2入力成功", "ex_02", "up_ex_02_vase", "ex_02"},
        {"透明_ex02_mon_2", "proc_Ex_13入力成功", "ex_02", "up_ex_02_room", "ex_02"},
        {"透明_ex05_子犬", "proc_Ex_8入力成功", "ex_05", "up_ex_05_dog", "ex_05"},
        {"透明_ex05_門", "proc_Ex_8入力成功", "ex_05", "", "ex_07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        enter(before(c.step));
        room().showWall(c.wall);
        clearSounds();
        tap(c.zone);
        EXPECT_EQ(up(), c.closeUp);
        EXPECT_EQ(wall(), c.view);
        EXPECT_EQ(on(kCloseButton), !c.closeUp.empty());
        engine.stepSeconds(7);
        EXPECT_EQ(keys(), "------");
        EXPECT_TRUE(sounds().empty());
    }
}

// ---------------------------------------------------------------- locks

TEST_F(St3SceneTest, TheChestsDialLockOpensOnItsPausesAndAWrongSettingOnlySoundsFalse) {
    enter({});
    room().showCloseUp("up_ex_02_room_tansu_left");
    tap("透明_lock_input_08_ex");
    // 1, 3, 2, 2, 4 from face 1 each.
    dial(8, 2, 2);
    dial(8, 3, 1);
    dial(8, 4, 1);
    dial(8, 5, 3);
    clearSounds();
    mark();
    tap("btn_input_08");
    EXPECT_EQ(sounds(), Strings{"true"});
    EXPECT_TRUE(GameStat::get状態("st3.proc_Ex_2入力成功", false));
    EXPECT_FALSE(GameStat::get状態("proc_Ex_2入力成功", false));
    EXPECT_FALSE(on("btn_input_08"));
    EXPECT_FALSE(on("透明_lock_input_08_ex"));
    expectAt(until([&] { return up() != "lock_input_08_ex"; }), 1.5, "the lock view closes");
    EXPECT_EQ(up(), "up_ex_02_room_tansu_left");
    expectAt(until([&] { return !shown("ex_02_room_tansu_left_cl"); }), 2.8, "the lid");
    EXPECT_TRUE(shown("ex_02_room_tansu_left_itm"));
    EXPECT_FALSE(on(kCloseButton));
    expectAt(until([&] { return on("透明_ex_02_room_tansu_left_itm"); }), 3.3, "the item zone");
    EXPECT_TRUE(on(kCloseButton));

    // The box's lock set to 4, 2, 1, 4: "false" alone, the faces kept.
    room().showCloseUp("lock_input_07_ex");
    dial(7, 1, 3);
    dial(7, 2, 1);
    dial(7, 4, 3);
    clearSounds();
    tap("btn_input_07");
    engine.stepSeconds(3.5);
    EXPECT_EQ(sounds(), Strings{"false"});
    EXPECT_TRUE(shown("input_07_4_4"));
    EXPECT_EQ(up(), "lock_input_07_ex");
    EXPECT_FALSE(GameStat::get状態("st3.proc_Ex_8入力成功", false));
    // A dial whose faces are all hidden only sounds.
    for (int f = 1; f <= 5; ++f) room().setShown("input_07_3_" + std::to_string(f), false);
    clearSounds();
    tap("透明_input_07_3");
    EXPECT_EQ(sounds(), Strings{"push"});
    for (int f = 1; f <= 5; ++f) EXPECT_FALSE(shown("input_07_3_" + std::to_string(f)));
}

// The right chest's buttons: a wrong nine sounds "false" and flashes the red cover for 0.1 s;
// opening the lock anew after three presses starts the count afresh, and the right nine open it.
TEST_F(St3SceneTest, TheButtonLockCountsFromItsOpeningAndAnswersOnItsNinthPress) {
    enter(before("proc_Ex_14入力成功"));
    room().showWall("ex_02");
    room().showCloseUp("up_ex_02_room_tansu_right");
    auto press = [&](std::initializer_list<int> values) {
        for (int v : values) {
            tap("透明_input_12_" + std::to_string(v));
            engine.stepSeconds(0.25);
        }
    };
    tap("透明_ex_02_room_tansu_right_3");
    EXPECT_EQ(up(), "lock_input_12_ex");
    // A press shows its own picture for 0.2 s with only its button off.
    tap("透明_input_12_1");
    EXPECT_TRUE(shown("input_12_a"));
    EXPECT_FALSE(on("透明_input_12_1"));
    EXPECT_TRUE(on("透明_input_12_2"));
    engine.stepSeconds(0.25);
    EXPECT_FALSE(shown("input_12_a"));
    press({2, 2});
    EXPECT_EQ(room().lock_k().入力テキスト0(), 3);
    base().onTap閉じるボタン(nullptr);
    tap("透明_ex_02_room_tansu_right_3");
    EXPECT_EQ(room().lock_k().入力テキスト0(), 0);

    clearSounds();
    press({2, 2, 1, 2, 2, 1, 1, 2});
    tap("透明_input_12_2");
    engine.stepSeconds(0.21);
    EXPECT_EQ(sounds().back(), "false");
    EXPECT_TRUE(shown("透明_err_red_12"));
    EXPECT_FALSE(on("透明_input_12_1"));
    engine.stepSeconds(0.1);
    EXPECT_FALSE(shown("透明_err_red_12"));
    EXPECT_TRUE(on("透明_input_12_1"));
    EXPECT_TRUE(on("透明_input_12_2"));
    EXPECT_EQ(room().lock_k().入力テキスト0(), 0);

    press({2, 2, 1, 2, 2, 1, 1, 2, 1});
    EXPECT_TRUE(GameStat::get状態("st3.proc_Ex_14入力成功", false));
    engine.stepSeconds(3.5);
    EXPECT_FALSE(shown("ex_02_room_tansu_right_cl02"));
    EXPECT_TRUE(on("透明_ex_02_room_tansu_right_4"));
    EXPECT_TRUE(on(kCloseButton));
    EXPECT_EQ(room().lock_k().入力テキスト0(), 9);  // the right answer keeps its count
}

// Overlapping presses keep a slot each and the attempt is checked once; presses while a full
// attempt waits for its check never happened.
TEST_F(St3SceneTest, OverlappingPressesOfTheButtonLockKeepOneSlotEach) {
    enter(before("proc_Ex_14入力成功"));
    room().showCloseUp("up_ex_02_room_tansu_right");
    tap("透明_ex_02_room_tansu_right_3");
    for (int i = 0; i < 4; ++i) {
        tap("透明_input_12_2");
        engine.stepSeconds(0.1);
        tap("透明_input_12_1");  // while button 2 still shows its picture
        engine.stepSeconds(0.25);
    }
    EXPECT_EQ(room().lock_k().入力テキスト0(), 8);
    const auto& slots = room().lock_k().配列();
    EXPECT_EQ((std::vector<int>(slots.begin() + 1, slots.begin() + 9)), (std::vector<int>{2, 1, 2, 1, 2, 1, 2, 1}));
    clearSounds();
    tap("透明_input_12_2");
    engine.stepSeconds(0.05);
    tap("透明_input_12_1");  // the tenth press: past the answer, ignored
    engine.stepSeconds(1);
    EXPECT_EQ(soundCount("false"), 1u);
    EXPECT_EQ(soundCount("push"), 1u);
}

// The path: the right seven reach the way out after 0.9 s of the last press and 1.5 s more; the
// arrows stay off. A wrong seven: no sound at the check, the ending view, its four frames, then
// the game over with "ex6_err" true, whatever an earlier game over left.
TEST_F(St3SceneTest, ThePathLeadsOutOrDownAndItsArrowsStayOff) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "wrong");
        enter(plus(before("itm_lasthint"), {"st3.ex4_err"}));
        room().showWall("ex_06");
        room().setActive("透明_ex42_左", false);
        tap("透明_ex06_門_2");
        EXPECT_EQ(wall(), "ex42");
        EXPECT_EQ(room().lock_e().入力テキスト0(), 0);
        EXPECT_FALSE(on("透明_ex42_左"));  // the arrows keep their state
        room().setActive("透明_ex42_左", true);
        const std::vector<int> path = right ? std::vector<int>{2, 2, 1, 2, 2, 1, 2} : std::vector<int>{2, 2, 1, 2, 2, 1, 1};
        for (size_t i = 0; i < path.size(); ++i) {
            if (i + 1 == path.size()) {
                clearSounds();
                mark();
            }
            tap(path[i] == 1 ? "透明_ex42_左" : "透明_ex42_右");
            if (i + 1 < path.size()) engine.stepSeconds(0.95);
        }
        EXPECT_FALSE(on("透明_ex42_右"));
        EXPECT_FALSE(on("透明_ex42_左"));
        if (right) {
            expectAt(until([&] { return wall() == "ex_09"; }), 2.4, "the ending view");
            EXPECT_TRUE(on("透明_オールクリア"));
            EXPECT_EQ(soundCount("true"), 1u);
            EXPECT_EQ(keys(), "---t--");
        } else {
            expectAt(until([&] { return wall() == "ex_09"; }), 1.9, "the ending view");
            EXPECT_TRUE(shown("ex_09_ani00"));
            expectAt(until([&] { return on("透明_ゲームオーバー_15"); }), 5.4, "the game over");
            EXPECT_TRUE(shown("obj_ex_09_ani04"));
            EXPECT_EQ(sounds(), Strings{"push"});
            EXPECT_EQ(keys(), "ff-fft");
            EXPECT_FALSE(on("透明_オールクリア"));
        }
        engine.stepSeconds(2);
        EXPECT_FALSE(on("透明_ex42_右"));
        EXPECT_FALSE(on("透明_ex42_左"));
    }
}

// ---------------------------------------------------------------- takes and uses

TEST_F(St3SceneTest, TakesOpenTheirNextZonesOnTheirTimesAndTheBasketFillsOnlyWithTheBasket) {
    enter(before("itm_shuriken2"));
    room().showCloseUp("up_ex_01_box");
    mark();
    tap("透明_ex01_box_itm_1");
    EXPECT_EQ(up(), "z_itm_shuriken2");
    EXPECT_FALSE(on("透明_ex01_box_itm_2"));
    expectAt(until([&] { return on("透明_ex01_box_itm_2"); }), 0.1, "the koban's zone");

    enter(before("itm_bomb"));
    room().showCloseUp("up_ex_04_bomb");
    mark();
    tap("透明_ex_04_bomb_1");
    EXPECT_TRUE(on("透明_ex_03_cannon_itm_3"));
    EXPECT_TRUE(shown("obj_ex_04_04key"));
    EXPECT_FALSE(shown("obj_ex_04_03bomb"));
    expectAt(until([&] { return on("透明_ex_04_bomb_2"); }), 0.5, "the box key's zone");

    // The basket fill with another item: no sound, no change.
    enter(before("itm_basket_stone"));
    hold("koban");
    room().showCloseUp("up_ex_03_right");
    clearSounds();
    tap("透明_ex03_right_4");
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(on("透明_ex03_right_4"));
    EXPECT_FALSE(on("透明_ex_03_cannon_itm_2"));
    EXPECT_EQ(up(), "up_ex_03_right");
    hold("basket");
    tap("透明_ex03_right_4");
    EXPECT_EQ(sounds(), Strings{"get"});
    EXPECT_TRUE(held("basket_stone"));
    EXPECT_FALSE(held("basket"));
    EXPECT_TRUE(on("透明_ex_03_cannon_itm_2"));
    EXPECT_EQ(up(), "z_itm_basket_stone");
}

// An item use with another item or none does nothing; with its item, the item is gone and the key
// saved before the first frame.
TEST_F(St3SceneTest, AnItemUseNeedsItsItemAndSavesAtOnce) {
    enter(before("proc_Ex_10入力成功"));
    room().showCloseUp("up_ex_07_room_cage_up");
    for (const char* other : {"", "meat"}) {
        if (*other) hold(other);
        clearSounds();
        tap("透明_ex_07_room_box_4");
        engine.stepSeconds(1);
        EXPECT_TRUE(sounds().empty());
        EXPECT_TRUE(on("透明_ex_07_room_box_4"));
        EXPECT_FALSE(GameStat::get状態("st3.proc_Ex_10入力成功", false));
    }
    hold("orikey02");
    tap("透明_ex_07_room_box_4");
    EXPECT_TRUE(GameStat::get状態("st3.proc_Ex_10入力成功", false));
    EXPECT_FALSE(held("orikey02"));
    EXPECT_FALSE(shown("ex_07_room_cage_up_ani00"));
}

// Where live play and a reload leave different pictures the room follows each as it is: the meat's
// frames and the seesaw's bomb frames stay shown until the next load, which shows neither; the
// chest's confirm button stays on after a reload (its lock zone is off), the box's goes off.
TEST_F(St3SceneTest, LivePlayLeavesFramesThatAReloadDoesNotShow) {
    enter(before("proc_Ex_11入力成功"));
    room().showWall("ex_05");
    room().showCloseUp("up_ex_05_dog");
    hold("meat");
    tap("透明_ex_05_dog_s_ani04");
    engine.stepSeconds(7);
    EXPECT_EQ(room().help_str, "4007");
    EXPECT_EQ(wall(), "ex_04");
    EXPECT_TRUE(shown("obj_ex_05_meat_ani00"));
    EXPECT_TRUE(shown("ex_05_dog_meat_ani00"));
    enter(before("itm_bomb"));
    EXPECT_FALSE(shown("obj_ex_05_meat_ani00"));
    EXPECT_FALSE(shown("ex_05_dog_meat_ani00"));
    EXPECT_TRUE(shown("obj_ex_05_05tiger"));

    enter(before("proc_Ex_12入力成功"));
    room().showWall("ex_03");
    room().showCloseUp("up_ex_03_cannon");
    hold("bomb");
    tap("透明_ex_03_cannon_itm_3");
    engine.stepSeconds(8);
    EXPECT_EQ(wall(), "ex_01");
    EXPECT_EQ(room().help_str, "4007");
    EXPECT_TRUE(shown("ex_03_cannon2_ani03"));
    enter(before("proc_Ex_13入力成功"));
    EXPECT_FALSE(shown("ex_03_cannon2_ani03"));

    enter(before("itm_kama"));
    EXPECT_FALSE(on("btn_input_07"));
    EXPECT_TRUE(on("btn_input_08"));
    EXPECT_FALSE(on("透明_lock_input_08_ex"));
    EXPECT_FALSE(on("透明_lock_input_07_ex"));
}

}  // namespace
