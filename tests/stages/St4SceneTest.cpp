#include <gtest/gtest.h>

#include <map>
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
#include "stages/Rooms.h"
#include "stages/StageTypes.h"
#include "stages/st4/st4.h"
#include "stages/st4/st4Locks.h"
#include "stages/st5/st5.h"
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

// The rooms with the car over the shipped scenes, environment and shell: what the walkthroughs
// reach badly (loads with keys other stages wrote, exact times inside sequences, the lever's count).
class St4SceneTest : public testsupport::ShippedRoomOf<st4> {
protected:
    St4SceneTest() : ShippedRoomOf("st4") {}
    int stack() const { return base().UpViews->views数(); }
    void open(const Strings& zones) {
        for (const std::string& z : zones) ASSERT_TRUE(engine.tap(z)) << z << ": " << engine.tap(z).reason;
    }
    const SequenceLock& lever() const { return room().parts().sequenceLocks().front(); }
    Strings story(size_t n) const { return Strings(st4::story().begin(), st4::story().begin() + static_cast<long>(n)); }

    // What a load leaves: every object the room names (shown, tappable), the box, the hint, the views.
    std::map<std::string, std::pair<bool, bool>> snapshot() const {
        std::map<std::string, std::pair<bool, bool>> out;
        for (const std::string& n : room().named().objects)
            if (auto* so = SceneObject::Find(n)) out[n] = {so->get表示可(), so->getタップ可()};
        std::string rest = room().help_str + "|" + wall() + "|" + up();
        for (const std::string& i : box()) rest += "|" + i;
        out[rest] = {true, true};
        return out;
    }
};

// An empty save: bg13, hint 5001 with no third button, the music, "ステージ" 4; the start states
// the steps rely on; every zone of the scene bound, 89 plain and 15 timed.
TEST_F(St4SceneTest, AnEmptySaveOpensOnTheFirstRoomWithItsMusicAndEveryZoneBound) {
    enter({});
    EXPECT_EQ(wall(), "bg13");
    EXPECT_EQ(*base().Views->順番, Strings{"bg13"});
    EXPECT_EQ(up(), "");
    EXPECT_EQ(room().help_str, "5001");
    EXPECT_TRUE(on("ヒントボタン"));
    EXPECT_TRUE(on("ヒントボタン2"));
    EXPECT_FALSE(on("ヒントボタン3"));
    EXPECT_EQ(played(), Strings{"bgm_grandpa"});
    EXPECT_TRUE(Audio::player()->isLooping("bgm_grandpa"));
    EXPECT_EQ(GameStat::get値("ステージ", ""), "4");
    EXPECT_TRUE(box().empty());
    for (const char* off : {"透明_16_room", "透明_14_room", "透明_13_room", "透明_17_room", "透明_15_room",
                            "透明_15_room_car_入る", "透明_15_バールで開ける_up", "透明_16_room_box_itm",
                            "透明_13_room_box_item", "透明_17_room_lef_item", "透明_15_dai_up_neji_yes1",
                            "透明_15_dai_up_neji_no1", "透明_オールクリアー"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* hidden : {"15_room_after", "bg_15_obj", "15_room_car_up_ani06", "15_dai_up_yes_no",
                               "15_room_car_up_cord_ani00", "15_room_car_up_cord_ani01", "txt02", "txt05",
                               "16_door_ani00", "14_room_pipe_ani00", "13_room_box_itm", "17_room_lef_itm"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    for (const char* lid : {"txt01", "16_door_cl", "14_door_cl", "13_cen_door_cl", "17_cen_door_cl", "14_room_pipe_cl",
                            "15_door_cl", "15_room_car_up_cl", "lock_08_1_1", "lock_09_3_1", "lock_o_16_1", "lock_10_1"})
        EXPECT_TRUE(shown(lid)) << lid;
    for (const char* zone : {"透明_14_room_dai_itm", "透明_15_room_memo_itm", "透明_13_center", "透明_gate88"})
        EXPECT_TRUE(on(zone)) << zone;
    EXPECT_EQ(room().boundZones().size(), 104u);
    EXPECT_EQ(room().plainZones().size(), 89u);
    EXPECT_TRUE(room().named().scenes.count("st5"));
    EXPECT_FALSE(Log::contains("エラー"));
}

// The keys are the room's own words: the underscore before 入力成功 stays.
TEST(St4Tables, TheLocksSaveTheirKeysAsTheRoomWritesThem) {
    Strings keys;
    for (const DialLockRow& r : st4DialLocks()) keys.push_back(r.key);
    for (const SequenceLockRow& r : st4SequenceLocks()) keys.push_back(r.key);
    EXPECT_EQ(keys, (Strings{"proc_51_入力成功", "proc_52_入力成功", "proc_57_入力成功", "proc_59_入力成功",
                             "proc_54_入力成功"}));
    EXPECT_EQ(st4::story().size(), 16u);
}

// The redraw, row by row of the story: each load with the flags up to a row replays that row's end
// state, the box as the steps left it (newest first) and the hint of the last row that has one.
// The lids the dial locks, the lever safe, the padlock and the hood hide stay shown: their zones
// are off, and the open hood is drawn over its closed one.
TEST_F(St4SceneTest, EachRowOfTheStoryRedrawsItsEndState) {
    struct Case {
        Strings box;
        std::string hint;
        Strings off, on, hidden, shown;
    };
    const Case rows[] = {
        {{}, "5002", {"透明_16_door", "透明_lock_08"}, {"透明_16_room"}, {}, {"16_door_cl"}},
        {{}, "5003", {"透明_14_door"}, {"透明_14_room"}, {}, {"14_door_cl"}},
        {{"z_itm_trump"}, "5003", {"透明_14_room_dai_itm"}, {}, {"14_room_dai_itm"}, {}},
        {{}, "5003", {"透明_16_トランプ合わせる"}, {}, {"16_room_desk_up_cl", "16_room_desk_cl"}, {}},
        {{"z_itm_glasscut"}, "5004", {"透明_14_cen_パイプ"}, {}, {"14_room_pipe_ani00"}, {"14_room_pipe_cl"}},
        {{}, "5004", {"透明_16_ガラスを切る"}, {"透明_16_room_box_itm"}, {"16_room_box_cl", "16_room_box_ani04"}, {}},
        {{"z_itm_padlockkey"}, "5004", {"透明_16_room_box_itm"}, {}, {"16_room_box_itm", "16_room_cl"}, {}},
        {{}, "5005", {"透明_15_door"}, {"透明_15_room"}, {"15_door_lock_ani05"}, {"bg_15_obj", "15_door_cl", "15_door_lock_cl"}},
        {{"z_itm_alphabet"}, "5005", {"透明_15_room_memo_itm"}, {}, {"15_room_memo_itm", "15_room_itm"}, {}},
        {{"z_itm_alphabet"}, "5006", {"透明_13_center"}, {"透明_13_room"}, {}, {"13_cen_door_cl"}},
        {{"z_itm_pick", "z_itm_alphabet"}, "5006", {"透明_13_room_box_item", "透明_13_room_box_open"}, {},
         {"13_room_box_itm", "13_room_box_cl"}, {}},
        {{"z_itm_alphabet"}, "5006", {"透明_15_room_car_割る"}, {"透明_15_room_car_入る"}, {"up_15_room_car_cl", "15_room_car_ani03"}, {}},
        {{"z_itm_alphabet"}, "5007", {"透明_17_center"}, {"透明_17_room"}, {}, {"17_cen_door_cl"}},
        {{"z_itm_barl", "z_itm_alphabet"}, "5007", {"透明_17_room_lef_item", "透明_17_room_lef_open"}, {},
         {"17_room_lef_itm", "17_room_lef_cl"}, {}},
        {{"z_itm_alphabet"}, "5007", {"透明_15_バールで開ける"}, {"透明_15_バールで開ける_up"}, {"15_room_car_up_ani05"},
         {"15_room_car_up_ani06", "15_room_car_up_cl"}},
        {{"z_itm_car", "z_itm_alphabet"}, "5007", {"透明_15_room_car"}, {}, {}, {"15_room_after"}},
    };
    ASSERT_EQ(std::size(rows), st4::story().size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Case& c = rows[i];
        SCOPED_TRACE(st4::story()[i]);
        ASSERT_NO_FATAL_FAILURE(enter(story(i + 1)));
        EXPECT_EQ(box(), c.box);
        EXPECT_EQ(room().help_str, c.hint);
        for (const auto& z : c.off) EXPECT_FALSE(on(z)) << z;
        for (const auto& z : c.on) EXPECT_TRUE(on(z)) << z;
        for (const auto& p : c.hidden) EXPECT_FALSE(shown(p)) << p;
        for (const auto& p : c.shown) EXPECT_TRUE(shown(p)) << p;
        EXPECT_EQ(wall(), "bg13");
        EXPECT_EQ(up(), "");
    }
    EXPECT_TRUE(on("ヒントボタン3"));
    for (const auto& r : Log::records()) EXPECT_NE(r.level, LogLevel::Error) << r.text;
}

// Loads the story order does not lead to: a key alone replays its row, and the hint is that of the
// last row with one whose key is set.
TEST_F(St4SceneTest, KeysOutOfOrderReplayTheirRowsAlone) {
    enter({"itm_barl"});
    EXPECT_EQ(box(), Strings{"z_itm_barl"});
    EXPECT_FALSE(shown("17_room_lef_itm"));
    EXPECT_FALSE(shown("17_room_lef_cl"));
    EXPECT_FALSE(on("透明_17_room_lef_item"));
    EXPECT_FALSE(on("透明_17_room_lef_open"));
    EXPECT_EQ(room().help_str, "5001");

    enter({"proc_57_入力成功"});
    EXPECT_EQ(room().help_str, "5006");
    EXPECT_TRUE(on("ヒントボタン3"));
    enter({"proc_57_入力成功", "proc_51_入力成功"});
    EXPECT_EQ(room().help_str, "5006");
    enter({"proc_56_入力成功", "itm_padlockkey", "proc_52_入力成功"});
    EXPECT_EQ(room().help_str, "5005");
    EXPECT_FALSE(on("ヒントボタン3"));
    EXPECT_TRUE(box().empty());
}

// A save that holds every key of every other room (their stories and trap keys) rebuilds this room
// exactly as an empty one does, and with its own keys as its own keys alone do.
TEST_F(St4SceneTest, EveryOtherStagesKeysLeaveTheRoomUnchanged) {
    Strings others{"最終クリア", "オープニング終了"};
    for (const RoomEntry& r : rooms()) {
        if (r.scene == "st4") continue;
        for (const std::string& f : r.story()) others.push_back(f);
    }
    for (const char* trap : {"ex1_err", "ex2_err", "ex3_err", "ex4_err", "ex5_err", "ex6_err", "ex7_err"}) others.push_back(trap);
    for (const Strings& own : {Strings{}, st4::story()}) {
        SCOPED_TRACE(own.size());
        enter(own);
        const auto alone = snapshot();
        Strings all = others;
        all.insert(all.end(), own.begin(), own.end());
        enter(all);
        EXPECT_EQ(snapshot(), alone);
        EXPECT_EQ(GameStat::get値("ステージ", ""), "4");
    }
}

// A right dial confirm: "true" and the key at once, the lock's zones and the close button off; the
// close after 1.3 s; the lid after the lock's pause (the door of lock 08 first shows its frame for
// 1 s); 1.3 s later one or two closes, the room pushed, its zone on and the hint moved on.
TEST_F(St4SceneTest, ADialLockOpensItsDoorOnItsTimes) {
    struct Case {
        int lock;
        Strings way;      // the zones that lead to the lock's close-up
        double lidAt;     // the lid hidden
        double endAt;     // the room pushed
        std::string room, roomZone, hint;
        bool third;
        std::string lid;
    };
    const Case cases[] = {
        {8, {"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_奥", "透明_16_door"}, 3.3, 4.6, "up_16_room", "透明_16_room", "5002", false, "16_door_cl"},
        {9, {"移動_bg_13_右", "透明_14_door"}, 2.6, 3.9, "up_14_room", "透明_14_room", "5003", true, "14_door_cl"},
        {11, {"透明_13_center", "透明_13_cen_ドアアップ"}, 2.6, 3.9, "up_13_room", "透明_13_room", "5006", true, "13_cen_door_cl"},
        {12, {"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_右", "透明_17_center", "透明_17_cen_door"}, 2.6, 3.9,
         "up_17_room", "透明_17_room", "5007", true, "17_cen_door_cl"},
    };
    for (const Case& c : cases) {
        const std::string nn = LockNaming::number(c.lock);
        SCOPED_TRACE(nn);
        ASSERT_NO_FATAL_FAILURE(enter({}));
        ASSERT_NO_FATAL_FAILURE(open(c.way));
        ASSERT_NO_FATAL_FAILURE(open({"透明_lock_" + nn}));
        ASSERT_EQ(up(), "lock_" + nn);
        const DialLock* lock = nullptr;
        for (const DialLock& l : room().parts().dialLocks())
            if (l.row().lock == c.lock) lock = &l;
        ASSERT_NE(lock, nullptr);
        const DialLockRow& r = lock->row();
        // Wrong first: "false", nothing else.
        clearSounds();
        ASSERT_NO_FATAL_FAILURE(open({r.naming.confirmButton(c.lock)}));
        EXPECT_EQ(played(), Strings{"false"});
        EXPECT_EQ(up(), "lock_" + nn);
        for (int d = 1; d <= r.dials; ++d)
            for (int i = 0; i < 10 && !shown(lock->faceName(d, r.answer[d - 1])); ++i) ASSERT_NO_FATAL_FAILURE(open({r.naming.dialZone(c.lock, d)}));
        clearSounds();
        ASSERT_NO_FATAL_FAILURE(open({r.naming.confirmButton(c.lock)}));
        mark();
        EXPECT_EQ(played(), Strings{"true"});
        EXPECT_TRUE(GameStat::get状態(r.key, false));
        for (const std::string& z : {std::string("閉じるボタン"), r.naming.confirmButton(c.lock), r.naming.lockZone(c.lock), r.alsoOff[0]})
            EXPECT_FALSE(on(z)) << z;
        expectAt(until([&] { return up() != "lock_" + nn; }), 1.3, "close");
        EXPECT_FALSE(on("閉じるボタン"));
        const std::string& lid = c.lid;
        if (c.lock == 8) expectAt(until([&] { return shown("16_door_ani00"); }), 2.3, "door frame");
        expectAt(until([&] { return !shown(lid); }), c.lidAt, "lid");
        expectAt(until([&] { return up() == c.room; }), c.endAt, "room");
        EXPECT_EQ(stack(), 1);
        EXPECT_TRUE(on(c.roomZone));
        EXPECT_TRUE(on("閉じるボタン"));
        EXPECT_EQ(room().help_str, c.hint);
        EXPECT_EQ(on("ヒントボタン3"), c.third);
    }
}

// Each dial runs through its faces in order and back to its first: eight faces on lock 08, the
// digits 1 .. 9, 0 on lock 09, six on the panel's and lock 12's; every turn plays "push".
TEST_F(St4SceneTest, EachDialComesBackToItsFirstFace) {
    struct Case {
        Strings way;
        std::string zone, face;  // dial 1's zone, and its faces without their number
        Strings order;
    };
    const Strings six{"2", "3", "4", "5", "6", "1"};
    const Case cases[] = {
        {{"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_奥", "透明_16_door", "透明_lock_08"}, "透明_lock_08_1", "lock_08_1_",
         {"2", "3", "4", "5", "6", "7", "8", "1"}},
        {{"移動_bg_13_右", "透明_14_door", "透明_lock_09"}, "透明_lock_09_1", "lock_09_1_",
         {"2", "3", "4", "5", "6", "7", "8", "9", "0", "1"}},
        {{"透明_13_center", "透明_13_cen_ドアアップ", "透明_lock_11"}, "透明_lock_o_1", "lock_o_1_", six},
        {{"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_右", "透明_17_center", "透明_17_cen_door", "透明_lock_12"},
         "透明_lock_12_1", "lock_12_1_", six},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ASSERT_NO_FATAL_FAILURE(enter({}));
        ASSERT_NO_FATAL_FAILURE(open(c.way));
        clearSounds();
        for (const std::string& f : c.order) {
            ASSERT_NO_FATAL_FAILURE(open({c.zone}));
            for (const std::string& g : c.order) EXPECT_EQ(shown(c.face + g), g == f) << c.face + g;
        }
        EXPECT_EQ(played(), Strings(c.order.size(), "push"));
    }
}

// The lever: blocked ends count nothing; ten moves then a reopening start over; the right fourteen
// give "true" on the last, the close 1.5 s later, the pipe's frames 1.3 s after that (1, 1, 1 and
// 2 s apart), then the cutter handed over with hint 5004.
TEST_F(St4SceneTest, TheLeverSafeCountsRealMovesAndHandsOverTheCutter) {
    ASSERT_NO_FATAL_FAILURE(enter(story(2)));
    ASSERT_NO_FATAL_FAILURE(open({"移動_bg_13_右", "透明_14_room", "透明_14_cen_パイプ", "透明_lock_10"}));
    ASSERT_EQ(up(), "lock_10");
    clearSounds();
    ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_1"}));
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(lever().入力テキスト0(), 0);
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_2"}));
    ASSERT_TRUE(shown("lock_10_5"));
    ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_2"}));
    EXPECT_EQ(lever().入力テキスト0(), 4);
    for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_1"}));
    EXPECT_EQ(lever().入力テキスト0(), 8);
    ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_2", "透明_lock_10_2", "閉じるボタン", "透明_lock_10"}));
    EXPECT_EQ(lever().入力テキスト0(), 0);
    EXPECT_TRUE(shown("lock_10_1"));

    for (int k : st4SequenceLocks().front().answer) ASSERT_NO_FATAL_FAILURE(open({"透明_lock_10_" + std::to_string(k)}));
    mark();
    EXPECT_EQ(played().back(), "true");
    EXPECT_TRUE(GameStat::get状態("proc_54_入力成功", false));
    for (const char* z : {"透明_lock_10", "透明_14_cen_パイプ", "閉じるボタン"}) EXPECT_FALSE(on(z)) << z;
    expectAt(until([&] { return up() == "up_14_room_pipe"; }), 1.5, "close");
    expectAt(until([&] { return shown("14_room_pipe_ani00"); }), 2.8, "pipe");
    EXPECT_FALSE(shown("14_room_pipe_cl"));
    expectAt(until([&] { return shown("14_room_pipe_ani03"); }), 5.8, "last frame");
    expectAt(until([&] { return up() == "z_itm_glasscut"; }), 7.8, "cutter");
    EXPECT_EQ(box(), Strings{"z_itm_glasscut"});
    EXPECT_TRUE(GameStat::get状態("itm_glasscut", false));
    EXPECT_EQ(room().help_str, "5004");
    EXPECT_FALSE(on("ヒントボタン3"));
    EXPECT_EQ(base().UpViews->views数(), 2);  // the room, then the cutter
}

// Every item use with the wrong item or none does nothing at all, but the hood, which rattles for
// 0.5 s and stays usable; a right item leaves the box and its key is saved in the tap's frame,
// before any picture changes.
TEST_F(St4SceneTest, ItemUsesNeedTheirItemAndSaveBeforeTheFirstFrame) {
    struct Case {
        std::string item, zone, key, firstFrame;
        Strings way;
    };
    const Case cases[] = {
        {"trump", "透明_16_トランプ合わせる", "proc_53_入力成功", "",
         {"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_奥", "透明_16_room", "透明_16_cen_デスク", "透明_16_cen_デスク_up"}},
        {"glasscut", "透明_16_ガラスを切る", "proc_55_入力成功", "16_room_box_ani00",
         {"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_奥", "透明_16_room", "透明_16_cen_ショーケース"}},
        {"padlockkey", "透明_15_南京錠_開ける", "proc_56_入力成功", "15_door_lock_ani00",
         {"移動_bg_13_右", "移動_bg_14_右", "透明_15_door", "透明_15_door_up"}},
        {"pick", "透明_15_room_car_割る", "proc_58_入力成功", "15_room_car_ani00", {"移動_bg_13_右", "移動_bg_14_右", "透明_15_room_car"}},
        {"barl", "透明_15_バールで開ける", "proc_60_入力成功", "15_room_car_up_ani00",
         {"移動_bg_13_右", "移動_bg_14_右", "透明_15_room_car", "透明_15_room_car_入る"}},
        {"car", "透明_gate88", "", "18_gate_ani00",
         {"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_右", "移動_bg_17_右", "透明_18_gate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // Each use's place reached from the keys before it.
        Strings keys = story(16);
        if (!c.key.empty()) keys = story(static_cast<size_t>(std::find(st4::story().begin(), st4::story().end(), c.key) -
                                                              st4::story().begin()));
        ASSERT_NO_FATAL_FAILURE(enter(keys));
        for (const std::string& x : box()) base().itembox->deleteitem(x);
        ASSERT_NO_FATAL_FAILURE(open(c.way));
        const std::string at = up();
        hold("alphabet");
        for (bool none : {false, true}) {
            if (none) base().itembox->選択中アイテム名.clear();
            clearSounds();
            ASSERT_NO_FATAL_FAILURE(open({c.zone}));
            if (c.item == "barl") {
                EXPECT_EQ(played(), Strings{"lock"});
                mark();
                expectAt(until([&] { return shown("15_room_car_up_er_ani00"); }), 0.5, "rattle");
                expectAt(until([&] { return !shown("15_room_car_up_er_ani00"); }), 1.0, "still");
            } else {
                for (int i = 0; i < 120; ++i) engine.step();
                EXPECT_TRUE(played().empty());
            }
            EXPECT_TRUE(on(c.zone));
            EXPECT_EQ(up(), at);
            if (!c.key.empty()) {
                EXPECT_FALSE(GameStat::get状態(c.key, false));
            }
        }
        hold(c.item);
        ASSERT_NO_FATAL_FAILURE(open({c.zone}));
        if (!c.key.empty()) {
            EXPECT_TRUE(GameStat::get状態(c.key, false));
        }
        EXPECT_EQ(box(), Strings{"z_itm_alphabet"});
        EXPECT_FALSE(on(c.zone));
        if (!c.firstFrame.empty()) {
            EXPECT_FALSE(shown(c.firstFrame));
        }
        for (int i = 0; i < 60 * 12; ++i) engine.step();
    }
    // After the drive: the ending zone on, the way back and the close button off for good.
    EXPECT_TRUE(on("透明_オールクリアー"));
    for (const char* z : {"閉じるボタン", "透明_gate88", "透明_18_gate", "移動_bg_18_左"}) EXPECT_FALSE(on(z)) << z;
    EXPECT_EQ(up(), "up_18_gate");
}

// The car prompt: "no" closes the cord's close-up and puts the spark back, saving nothing; the next
// spark asks again; "yes" closes all three close-ups, boxes the car, saves it and shows the car gone.
TEST_F(St4SceneTest, TheCarPromptTakesTheCarOrGoesBackToTheCord) {
    ASSERT_NO_FATAL_FAILURE(enter(story(15)));
    ASSERT_NO_FATAL_FAILURE(open({"移動_bg_13_右", "移動_bg_14_右", "透明_15_room_car", "透明_15_room_car_入る",
                                  "透明_15_バールで開ける_up"}));
    ASSERT_EQ(up(), "up_15_room_car_up_cord");
    EXPECT_FALSE(on("透明_15_car_cord_火花"));  // for 0.3 s
    engine.stepSeconds(0.3);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clearSounds();
        ASSERT_NO_FATAL_FAILURE(open({"透明_15_car_cord_火花"}));
        mark();
        EXPECT_FALSE(on("透明_15_car_cord_火花"));
        expectAt(until([&] { return shown("15_room_car_up_cord_ani00"); }), 1, "first spark");
        expectAt(until([&] { return shown("15_room_car_up_cord_ani01"); }), 2.5, "engine");
        expectAt(until([&] { return shown("15_dai_up_yes_no"); }), 4, "prompt");
        EXPECT_EQ(played(), Strings{"car-engine"});
        EXPECT_FALSE(on("閉じるボタン"));
        EXPECT_TRUE(on("透明_15_dai_up_neji_yes1"));
        if (round == 0) {
            clearSounds();
            ASSERT_NO_FATAL_FAILURE(open({"透明_15_dai_up_neji_no1"}));
            EXPECT_TRUE(played().empty());
            EXPECT_EQ(up(), "up_15_room_car_up");
            for (const char* p : {"15_room_car_up_cord_ani00", "15_room_car_up_cord_ani01", "15_dai_up_yes_no"})
                EXPECT_FALSE(shown(p)) << p;
            EXPECT_FALSE(on("透明_15_dai_up_neji_yes1"));
            EXPECT_TRUE(on("透明_15_car_cord_火花"));
            EXPECT_FALSE(GameStat::get状態("itm_car", false));
            ASSERT_NO_FATAL_FAILURE(open({"透明_15_バールで開ける_up"}));
            engine.stepSeconds(0.3);
        }
    }
    clearSounds();
    ASSERT_NO_FATAL_FAILURE(open({"透明_15_dai_up_neji_yes1"}));
    EXPECT_EQ(played(), Strings{"get"});
    EXPECT_EQ(up(), "z_itm_car");
    EXPECT_EQ(stack(), 1);
    EXPECT_EQ(box(), (Strings{"z_itm_car", "z_itm_alphabet"}));
    EXPECT_TRUE(GameStat::get状態("itm_car", false));
    EXPECT_TRUE(shown("15_room_after"));
    EXPECT_FALSE(on("透明_15_room_car"));
    EXPECT_EQ(room().help_str, "5007");
}

// The ending zone: "clear", the close-up closed and "bg_ed" after exactly 3 s, the music on. The
// pages: four turn with "ok"; the fifth hides the last, records the clear of stage 4 once and moves
// to stage 5, whose own music replaces stage 4's.
TEST_F(St4SceneTest, TheEndingRecordsTheClearAndMovesOnToStageFive) {
    ASSERT_NO_FATAL_FAILURE(enter(st4::story()));
    GameStat::set値("最終クリア", "2");
    ASSERT_NO_FATAL_FAILURE(open({"移動_bg_13_右", "移動_bg_14_右", "移動_bg_15_右", "移動_bg_17_右", "透明_18_gate"}));
    hold("car");
    ASSERT_NO_FATAL_FAILURE(open({"透明_gate88"}));
    ASSERT_TRUE(until([&] { return on("透明_オールクリアー"); }) > 0);
    clearSounds();
    ASSERT_NO_FATAL_FAILURE(open({"透明_オールクリアー"}));
    mark();
    EXPECT_EQ(played(), Strings{"clear"});
    expectAt(until([&] { return wall() == "bg_ed"; }), 3, "ending view");
    EXPECT_EQ(up(), "");
    EXPECT_TRUE(Audio::player()->isLooping("bgm_grandpa"));
    HttpRequest::clearIssued();
    Log::clear();
    clearSounds();
    auto* pages = SceneObject::Find("btn_ed");
    ASSERT_NE(pages, nullptr);
    for (int k = 1; k <= 4; ++k) {
        ASSERT_NO_FATAL_FAILURE(open({"btn_ed"}));
        EXPECT_FALSE(shown("txt0" + std::to_string(k)));
        EXPECT_TRUE(shown("txt0" + std::to_string(k + 1)));
        EXPECT_EQ(GameStat::get値("最終クリア", ""), "2");
    }
    const Handle<st4> before = handleOf(&room());
    pages->getOnClick()();
    EXPECT_FALSE(shown("txt05"));
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "4");
    EXPECT_EQ(HttpRequest::issued().size(), 1u);
    EXPECT_EQ(base().front->UIViews->現在のview名, "");
    EXPECT_EQ(played(), Strings(5, "ok"));
    for (int i = 0; i < 20 && (before.get() || !(roomIn<st5>("st5") && roomIn<st5>("st5")->isSetUp())); ++i)
        engine.step();
    EXPECT_EQ(before.get(), nullptr);
    ASSERT_NE(roomIn<st5>("st5"), nullptr);
    size_t reports = 0;
    for (const std::string& url : HttpRequest::issued()) reports += url.find("/tollen/stage.php") != std::string::npos;
    EXPECT_EQ(reports, 1u);  // stage 5 fetches its hints, and reports nothing
    EXPECT_FALSE(Audio::player()->isLooping("bgm_grandpa"));
    EXPECT_TRUE(Audio::player()->isLooping("bgm_grandpa_stage2"));
    for (const auto& r : Log::records()) EXPECT_NE(r.level, LogLevel::Error) << r.text;
}

}  // namespace
