#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "stages/st2/st2.h"
#include "stages/template/Step.h"
#include "tests/support/ShippedRoom.h"
#include "tests/support/StageWorld.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// The zombie building over the shipped scenes, environment and shell: what the walkthroughs reach
// badly (loads with keys another stage wrote, exact times inside sequences, the press counters).
class St2SceneTest : public testsupport::ShippedRoomOf<st2> {
protected:
    St2SceneTest() : ShippedRoomOf("st2") {}
    std::string keys() const {  // ex3, ex4, ex5, ex7: "t", "f" or "-"
        std::string out;
        for (const char* k : {"ex3_err", "ex4_err", "ex5_err", "ex7_err"}) {
            const std::string v = GameStat::get値(std::string("st2.") + k, "-");
            out += v == "-" ? '-' : v == "true" ? 't' : 'f';
        }
        return out;
    }
};

// An empty save: the first view with the music, hint 3001 with all three buttons, an empty box.
TEST_F(St2SceneTest, AnEmptySaveOpensOnTheFirstViewWithTheMusicAndTheFirstHint) {
    enter({});
    EXPECT_EQ(wall(), "ex_01");
    EXPECT_EQ(up(), "");
    EXPECT_EQ(room().help_str, "3001");
    for (const char* b : {"ヒントボタン", "ヒントボタン2", "ヒントボタン3"}) EXPECT_TRUE(on(b)) << b;
    EXPECT_TRUE(box().empty());
    EXPECT_EQ(GameStat::get値("ステージ", ""), "2");
    EXPECT_EQ(played(), Strings{"bgm"});
    // Start states the room relies on.
    for (const char* off : {"移動_ex_02_go", "移動_ex_02_左", "移動_ex_03_go", "移動_ex_03_左", "移動_ex_05_go",
                            "移動_ex_05_左", "移動_ex_07_左", "透明_ex06a_05", "透明_ex_02_box", "透明_ex_01_box_itm",
                            "透明_ゲームオーバー_1", "透明_ゲームオーバー_2", "透明_ゲームオーバー_3",
                            "透明_ゲームオーバー_5", "透明_ゲームオーバー_7"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* pic : {"ex_01_box_cl", "ex_02_box_cl", "input_20_1_1", "input_24_1_0"}) EXPECT_TRUE(shown(pic)) << pic;
    for (const char* pic : {"ex_01_box_itm", "02_z_ani00", "ex_02_obj", "input_24_1_1", "半透明_input_21_1",
                            "透明_err_red_23"})
        EXPECT_FALSE(shown(pic)) << pic;
    // The item box's complaints are errors; the hint download, failing on its own thread, logs
    // below that level whenever it ends.
    EXPECT_EQ(loggedErrors(), Strings{});
}

// Every zone of the room's scene has its one handler: 125 in all, with the hint button and the
// further areas of lock 21's buttons.
TEST_F(St2SceneTest, EveryZoneOfTheSceneIsBound) {
    enter({});
    Strings unbound;
    int bound = 0;
    engine.forEachElement([&](Element& e) {
        // The red covers are pictures, though their names begin like zones.
        if (!e.scene() || e.scene()->name() != "st2" || !e.getComponent<Button>() || e.name().starts_with("透明_err_red_"))
            return;
        auto* so = e.getComponent<SceneObject>();
        if (so && so->getOnClick()) ++bound;
        else unbound.push_back(e.name());
    }, true);
    EXPECT_EQ(bound, 125);
    EXPECT_TRUE(unbound.empty()) << ::testing::PrintToString(unbound);
}

// Loads: the hint of the bomb's parts, a kill's end state, the resume view, the box's order.
TEST_F(St2SceneTest, LoadsReplayTheSavedStepsInStoryOrder) {
    struct Case {
        const char* what;
        Strings flags;
        std::string hint, view;
    };
    const Case cases[] = {
        {"the cloth alone", {"itm_cloth"}, "3010", "ex_01"},
        {"the bin alone", {"itm_bin"}, "3011", "ex_01"},
        {"both parts", {"itm_bin", "itm_cloth"}, "3012", "ex_01"},
        {"ex3 and ex5", {"st2.ex3_err", "st2.ex5_err"}, "3001", "ex_02"},
        {"ex5 and ex7", {"st2.ex5_err", "st2.ex7_err"}, "3001", "ex_04"},
        {"ex7 alone", {"st2.ex7_err"}, "3001", "ex_06"},
        {"ex4 alone is no resume key", {"st2.ex4_err"}, "3001", "ex_01"},
        {"stage 1's trap keys are not this stage's", {"ex3_err", "ex5_err", "ex7_err"}, "3001", "ex_01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.flags);
        EXPECT_EQ(room().help_str, c.hint);
        EXPECT_EQ(wall(), c.view);
    }
    for (const char* id : {"3002", "3005", "3007", "3009"}) {
        room().changeHint(id);
        EXPECT_FALSE(on("ヒントボタン3")) << id;
        EXPECT_TRUE(on("ヒントボタン2")) << id;
    }

    // The zombie of ex_02 dead: its gun spent, its gates on, no frame left standing.
    enter({"itm_gun_1", "proc51_1入力成功"});
    EXPECT_TRUE(shown("ex_02_obj"));
    EXPECT_TRUE(on("移動_ex_02_go"));
    EXPECT_TRUE(on("移動_ex_02_左"));
    EXPECT_FALSE(on("透明_ex_02_ゾンビ"));
    EXPECT_FALSE(shown("02_z_ani02"));
    EXPECT_TRUE(box().empty());
    EXPECT_EQ(room().help_str, "3003");

    // The upper place's redraw keeps the end pictures only; the item added last is in the first cell.
    enter({"itm_gun_4", "itm_lighter", "proc65_1入力成功"});
    EXPECT_TRUE(shown("ex_06_a_obj_02"));
    EXPECT_FALSE(shown("ex_06_a_ue_ani03"));
    EXPECT_TRUE(on("透明_ex06a_05"));
    EXPECT_FALSE(on("透明_ex06a_04"));
    EXPECT_EQ(box(), Strings{"z_itm_lighter"});
    enter({"itm_gun_1", "itm_gun_2", "itm_lighter"});
    EXPECT_EQ(box(), (Strings{"z_itm_lighter", "z_itm_gun_2", "z_itm_gun_1"}));
    EXPECT_EQ(base().itembox->boxCells[1]->アイテム画像パス, "Images/Stage/02up_ex/itm_gun");

    // After the kill of the last zombie, before the exit: it stands again, the bomb is back.
    enter(st2::story());
    EXPECT_EQ(box(), (Strings{"z_itm_bin_oil_fire"}));
    EXPECT_FALSE(shown("ex_07_obj"));
    EXPECT_TRUE(on("透明_ex_07_ゾンビ"));
    EXPECT_TRUE(on("移動_ex_07_back"));
}

// Keys that stage 5 writes are one key space with this stage's: the redraw replays them, and each
// removal of an item the box does not hold logs the box's error and goes on.
TEST_F(St2SceneTest, KeysSharedWithStageFiveReplayAndEachMissingItemLogsTheBoxsError) {
    Strings shared;
    for (int k = 61; k <= 66; ++k) shared.push_back("proc" + std::to_string(k) + "_1入力成功");
    enter(shared);
    EXPECT_FALSE(on("透明_lock_input_24"));
    EXPECT_FALSE(on("透明_lock_input_25"));
    EXPECT_FALSE(shown("ex_06_a_bath_cl"));
    EXPECT_TRUE(shown("ex_05_a_ward_itm"));
    EXPECT_TRUE(on("透明_ex_06_a_bath_itm"));
    EXPECT_TRUE(shown("05_a_obj_02"));
    EXPECT_TRUE(shown("ex_06_a_obj_02"));
    EXPECT_TRUE(on("透明_ex06a_05"));
    EXPECT_EQ(box(), Strings{"z_itm_bin_oil"});
    // The third hammer, the cloth, the fourth gun and the bin were never taken here.
    EXPECT_EQ(Log::count("エラー：割り当てられてないアイテムを削除しようとしました"), 4u);
    EXPECT_EQ(wall(), "ex_01");
}

// Exact times inside the sequences: the dial lock's opening, the shelf's safe branch, a zombie's
// listed wrong weapon, the candle, the oil and the exit.
TEST_F(St2SceneTest, SequencesKeepTheirTimesFramesAndSounds) {
    enter({});
    base().UpViews->showTop("lock_input_20");
    for (const auto& [dial, turns] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {5, 2}, {6, 1}})
        for (int i = 0; i < turns; ++i) tap("透明_input_20_" + std::to_string(dial));
    clearSounds();
    tap("透明_btn_input_20");
    EXPECT_EQ(played(), Strings{"true"});
    EXPECT_TRUE(GameStat::get状態("proc50_1入力成功", false));
    EXPECT_FALSE(on("透明_btn_input_20"));
    EXPECT_FALSE(on("透明_lock_input_20"));
    engine.stepSeconds(1.25);
    EXPECT_EQ(up(), "lock_input_20");
    engine.stepSeconds(0.1);
    EXPECT_EQ(up(), "");
    EXPECT_TRUE(shown("ex_01_box_cl"));
    engine.stepSeconds(1.3);
    EXPECT_FALSE(shown("ex_01_box_cl"));
    EXPECT_TRUE(shown("ex_01_box_itm"));
    EXPECT_FALSE(on("透明_ex_01_box_itm"));
    engine.stepSeconds(0.5);
    EXPECT_TRUE(on("透明_ex_01_box_itm"));
    EXPECT_TRUE(on(kCloseButton));

    // The shelf once the zombie is dead: the lid for 0.7 s, then 0.2 s to the zone; nothing saved.
    enter({"proc51_1入力成功"});
    room().showWall("ex_02");
    tap("透明_ex_02_棚");
    EXPECT_EQ(up(), "up_ex_02_box");
    EXPECT_TRUE(on(kCloseButton));
    engine.stepSeconds(0.65);
    EXPECT_TRUE(shown("ex_02_box_cl"));
    engine.stepSeconds(0.1);
    EXPECT_FALSE(shown("ex_02_box_cl"));
    EXPECT_FALSE(on("透明_ex_02_box"));
    engine.stepSeconds(0.2);
    EXPECT_TRUE(on("透明_ex_02_box"));
    EXPECT_TRUE(on("透明_ex_02_棚"));
    EXPECT_EQ(keys(), "----");

    // The zombie of ex_03 with the second gun: 1.5 s, the miss with its sound, then 0.5 s a frame.
    enter({"proc51_1入力成功"});
    room().showWall("ex_03");
    hold("gun_2");
    clearSounds();
    tap("透明_ex_03_ゾンビ");
    EXPECT_EQ(up(), "up_ex_03_s");
    EXPECT_FALSE(on(kCloseButton));
    EXPECT_FALSE(on("透明_ex_03_ゾンビ"));
    engine.stepSeconds(1.45);
    EXPECT_FALSE(shown("ex_03_s_er_gun_ani00"));
    engine.stepSeconds(0.1);
    EXPECT_TRUE(shown("ex_03_s_er_gun_ani00"));
    EXPECT_EQ(played(), Strings{"gun_miss"});
    engine.stepSeconds(2.4);
    EXPECT_TRUE(shown("ex_03_s_er_gun_ani03"));
    EXPECT_FALSE(on("透明_ゲームオーバー_2"));
    EXPECT_EQ(keys(), "----");
    engine.stepSeconds(0.1);
    EXPECT_TRUE(on("透明_ゲームオーバー_2"));
    EXPECT_EQ(keys(), "tff-");
    EXPECT_EQ(box(), Strings{"z_itm_gun_2"});
    EXPECT_FALSE(GameStat::get状態("proc54_1入力成功", false));

    // The candle: the lighter stays; twelve frames 0.5 s apart after 0.5 s, then all hidden.
    enter({"itm_lighter"});
    base().UpViews->showTop("up_ex_01_room_candle");
    base().itembox->選択中アイテム名 = "z_itm_lighter";
    clearSounds();
    tap("透明_ex_01_room_candle");
    EXPECT_EQ(played(), Strings{"progress"});
    EXPECT_TRUE(GameStat::get状態("proc70_1入力成功", false));
    EXPECT_FALSE(on(kCloseButton));
    engine.stepSeconds(6.45);
    EXPECT_TRUE(shown("ex_01_room_candle_ani11"));
    EXPECT_TRUE(shown("ex_01_room_candle_cl"));
    engine.stepSeconds(0.1);
    EXPECT_FALSE(shown("ex_01_room_candle_ani11"));
    EXPECT_FALSE(shown("ex_01_room_candle_ani00"));
    EXPECT_FALSE(shown("ex_01_room_candle_cl"));
    EXPECT_TRUE(on(kCloseButton));
    EXPECT_EQ(box(), Strings{"z_itm_lighter"});

    // The oil: every close-up closes and the oily cloth's shows, with the close button on.
    enter({"itm_cloth"});
    room().showWall("ex_06a");
    base().UpViews->showTop("up_ex_06_a_oil");
    base().itembox->選択中アイテム名 = "z_itm_cloth";
    tap("透明_ex_06_a_oil");
    engine.stepSeconds(2.75);
    EXPECT_EQ(up(), "z_itm_cloth_oil");
    EXPECT_EQ(base().UpViews->views数(), 0);
    EXPECT_TRUE(on(kCloseButton));
    EXPECT_EQ(box(), Strings{"z_itm_cloth_oil"});

    // The exit: 1.5 s, the open door, 1.5 s, the music off, "clear", the all-clear screen.
    enter({});
    room().showWall("ex_07a");
    clearSounds();
    tap("透明_exp_clear");
    engine.stepSeconds(1.45);
    EXPECT_FALSE(shown("ex_07_a_obj"));
    engine.stepSeconds(0.1);
    EXPECT_TRUE(shown("ex_07_a_obj"));
    engine.stepSeconds(1.5);
    EXPECT_EQ(played(), (Strings{"stop bgm", "clear"}));
    EXPECT_EQ(base().front->UIViews->現在のview名, "オールクリアview");
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "2");
}

// The button locks' counters: opening their close-up zeroes them, the other locks' zones do not;
// six presses of lock 23 start no check; a further area presses its button.
TEST_F(St2SceneTest, TheButtonLocksCountFromTheirCloseUpAndCheckAtTheirLength) {
    enter({"proc51_1入力成功"});
    const SequenceLock& l21 = room().parts().sequenceLocks()[0];
    const SequenceLock& l23 = room().parts().sequenceLocks()[1];
    base().UpViews->showTop("up_ex_02_room_box");
    tap("透明_lock_input_21");
    for (const char* z : {"透明_input_21_1_3", "透明_input_21_5", "透明_input_21_4_2"}) {
        tap(z);
        engine.stepSeconds(0.15);
    }
    EXPECT_EQ(l21.入力テキスト0(), 3);
    EXPECT_EQ(l21.配列()[1], 1);
    EXPECT_EQ(l21.配列()[3], 4);
    base().UpViews->show("up_ex_04_box", false);
    tap("透明_lock_input_22");  // another lock's close-up: no change
    EXPECT_EQ(up(), "lock_input_22");
    EXPECT_EQ(l21.入力テキスト0(), 3);
    base().UpViews->show("up_ex_02_room_box", false);
    tap("透明_lock_input_21");
    EXPECT_EQ(l21.入力テキスト0(), 0);

    base().UpViews->show("up_ex_03_a_box", false);
    tap("透明_lock_input_23");
    clearSounds();
    for (int b : {1, 2, 1, 2, 1, 2}) {
        tap("透明_input_23_" + std::to_string(b));
        engine.stepSeconds(0.25);
    }
    EXPECT_EQ(l23.入力テキスト0(), 6);
    EXPECT_EQ(played(), Strings(6, "push"));
    EXPECT_FALSE(GameStat::get状態("proc57_1入力成功", false));
    tap("透明_input_23_2");
    engine.stepSeconds(0.25);
    EXPECT_TRUE(GameStat::get状態("proc57_1入力成功", false));
    EXPECT_TRUE(on("透明_input_23_1"));  // the buttons stay on while the close-up closes
    EXPECT_FALSE(on("透明_lock_input_23"));
    engine.stepSeconds(3.2);
    EXPECT_TRUE(on("透明_ex_03_a_box_itm"));
}

}  // namespace
