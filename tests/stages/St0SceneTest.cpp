/*
 * Enters the st0 room with a chosen list of saved flags and checks what the redraw leaves, then
 * plays parts of the room by taps on engine time. The flags in GameStat are the shared state:
 * enter() sets the room up from them, taps write new ones, and helpers such as wall(), up(),
 * box(), active() and shown() read back the result. Sounds and scene changes can take seconds, so
 * the tap tests step the engine before they look. The last part applies a handwritten redraw and
 * the room's own one to the same starting room and compares the two snapshots.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <set>
#include <stdexcept>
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
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "stages/st0/st0.h"
#include "stages/st0/st0DialLocks.h"
#include "stages/st0/st0ItemUses.h"
#include "stages/st0/st0SequenceLocks.h"
#include "stages/template/Step.h"
#include "tests/support/ShippedRoom.h"
#include "tests/support/StageWorld.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// The shipped scenes: the room as the player gets it, over the real environment and shell.
class St0SceneTest : public testsupport::ShippedRoomOf<st0> {
protected:
    St0SceneTest() : ShippedRoomOf("st0") {}

    SceneObject* find(const std::string& name) const { return SceneObject::Find(name); }
    // A failed tap ends the test here; the shared one only reports it.
    void tap(const std::string& name) {
        const TapResult r = engine.tap(name);
        // ASSERT_TRUE compiles only in a function that returns void, so a helper that asserts
        // cannot also hand back the tap's result.
        ASSERT_TRUE(r) << name << ": " << r.reason;
    }
    // One engine step follows each tap, so the next name is tapped in a later frame. Tests that
    // check what a tap does before any time passes call tap() itself and step on their own.
    void taps(const Strings& names) {
        for (const std::string& n : names) {
            tap(n);
            engine.step();
        }
    }
    // Only the sounds started: this room's cases leave the stops out.
    Strings played() const { return playedSounds(); }
    // Writes the selection straight into the item box instead of tapping a cell. The name needs
    // its z_itm_ prefix, and nothing here checks that the item is in the box.
    void select(const std::string& item) { base().itembox->選択中アイテム名 = item; }
    std::string missed() const { return missedNames(); }

};

// The order of this list matters to the derived redraw test, which cuts it at a step's flag. The
// opening's flag is added by the callers that want to start on a wall.
Strings allFlags() { return st0::story(); }

// ---------------------------------------------------------------- names

// Every zone bound once, to a handler, and no other object is bound.
TEST_F(St0SceneTest, SetUpBindsTheRoomsTwoHundredAndThirtyEightZones) {
    enter({"オープニング終了"});
    // What the tables, locks and uses name (the room check finds each in the scenes).
    EXPECT_GT(room().named().objects.size(), 700u);
    const Strings& bound = room().boundZones();
    EXPECT_EQ(bound.size(), 238u);
    // The count alone would miss one zone bound twice in place of another: the vector would still
    // hold 238 names, but the set only 237.
    EXPECT_EQ(std::set<std::string>(bound.begin(), bound.end()).size(), bound.size());
    for (const std::string& z : bound) {
        SceneObject* so = find(z);
        // This has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(so, nullptr) << z;
        EXPECT_TRUE(so->getOnClick()) << z;
    }
    EXPECT_FALSE(Log::contains("ハンドラを付けるオブジェクトがありません"));
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
}

// The full redraw, with every step saved, finds every object it touches.
TEST_F(St0SceneTest, TheFullRedrawFindsEveryObjectAndLeavesTheRoomAtItsLastStep) {
    Strings flags = allFlags();
    flags.push_back("オープニング終了");
    enter(flags);
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
    EXPECT_FALSE(Log::contains("物語の順にないブロック"));
    EXPECT_EQ(room().help_str, "1021");
    // With every step saved the fan is still held: no story flag takes it out, since its use on
    // 透明_01_left_fan_2 is what brings on the all-clear zone. That zone is therefore expected off
    // below.
    EXPECT_EQ(box(), (Strings{"z_itm_fan", "z_itm_memo"}));
    EXPECT_TRUE(active("透明_01_left_fan_2"));
    EXPECT_TRUE(active("透明_03_right_desk_lamp_3"));
    EXPECT_FALSE(active("透明_03_right_desk_lamp_1"));
    EXPECT_FALSE(active("透明_03_right_desk_lamp_2"));
    EXPECT_FALSE(active("透明_01_right_wamill_pump"));
    EXPECT_FALSE(active("透明_オールクリアー"));
}

// ---------------------------------------------------------------- start states

// The scene's starting states are what the room's first change to each object expects.
TEST_F(St0SceneTest, ObjectsStartOppositeToTheFirstChangeTheRoomMakes) {
    // With no flags saved, no step is redrawn over the scene's own starting values.
    enter({});
    // Frames, overlays, highlights and red pictures wait hidden; highlights and red pictures take no presses.
    const std::regex frame(".*_ani[0-9][0-9]$");
    // Counts the matches so that a changed naming scheme cannot let the loop pass without checking
    // anything.
    int checked = 0;
    engine.forEachElement(
        [&](Element& e) {
            auto* so = e.getComponent<SceneObject>();
            if (!so) return;
            const std::string n = e.name();
            // regex_match must cover the whole name, so 01_right_wamill_pump_cl02_ani00 counts as
            // a frame, but a name with more text after the two digits does not. Wall overlays are
            // caught by the second half, as bg_01_obj05_03 is.
            if (std::regex_match(n, frame) || (n.rfind("bg_0", 0) == 0 && n.find("_obj") != std::string::npos)) {
                ++checked;
                EXPECT_FALSE(so->get表示可()) << n;
            }
            if (n.rfind("半透明_", 0) == 0 || n.rfind("透明_err_red_", 0) == 0) {
                EXPECT_FALSE(so->get表示可()) << n;
                auto* g = e.getComponent<Graphic>();
                // A highlight or red picture without a Graphic fails here as well, instead of
                // being passed over.
                EXPECT_TRUE(g && !g->hitTest) << n;
            }
        },
        true);
    EXPECT_GT(checked, 100);

    // Each dial shows one face, and no lock opens without a turn.
    const LockNaming n = st0LockNaming();
    // Two rules for each lock: every dial shows exactly one of its faces, and the faces shown are
    // not the full answer. Single dials may already be right, since solved stays true only while
    // all of them match.
    for (const DialLockRow& d : st0DialLocks()) {
        bool solved = true;
        for (int dial = 1; dial <= d.dials; ++dial) {
            int faces = 0;
            for (int f : d.faces) faces += shown(n.face(d.lock, dial, f));
            EXPECT_EQ(faces, 1) << "lock " << d.lock << " dial " << dial;
            // Dials are numbered from 1 but the answer is indexed from 0, so dial 1 is compared
            // with answer[0].
            solved = solved && shown(n.face(d.lock, dial, d.answer[dial - 1]));
        }
        EXPECT_FALSE(solved) << "lock " << d.lock;
    }

    // Lock zones: tappable from the start, or switched on by an item's use.
    for (int lock = 1; lock <= 18; ++lock) {
        // These seven match the 透明_input_ zones that writtenRedraws() switches on, such as 06 with
        // the driver and 16 with the shovel. Lock 10 has 透明_input_10a in its place until the
        // hammer is used, which is why that zone is expected on further down.
        const bool later = lock == 6 || lock == 8 || lock == 9 || lock == 10 || lock == 11 || lock == 16 || lock == 18;
        EXPECT_EQ(active(n.lockZone(lock)), !later) << lock;
    }
    // Items lying in the room wait behind their locks; 01_center_itm lies under its lids.
    for (const Take& t : st0::takes()) {
        EXPECT_FALSE(active(t.zone)) << t.zone;
        // These two pictures are shown from the start because a lid picture covers them. Their
        // steps only hide the lid: proc_8入力成功 hides 01_center_cl01 and 01_center_cl02, and the
        // cutter hides 02_left_tana_danbo_up_cl.
        const bool underLid = t.picture == "01_center_itm" || t.picture == "02_left_tana_danbo_up_itm";
        EXPECT_EQ(shown(t.picture), underLid) << t.picture;
    }
    for (const char* z : {"透明_オールクリアー", "透明_01_left_fan_2", "透明_03_right_desk_lamp_2", "透明_03_right_desk_lamp_3",
                          "透明_02_left_tana_cl_left_shita_itm", "透明_04_center_1", "透明_04_center_2"})
        EXPECT_FALSE(active(z)) << z;
    // The first zone of the lamp and of the fan is on while their later ones are off, so each can
    // only be worked in order.
    for (const char* z : {"透明_03_right_desk_lamp_1", "透明_01_left_fan_1", "透明_input_10a", "透明_bg04_6"})
        EXPECT_TRUE(active(z)) << z;
    // The opening's and the ending's first pages are already shown under their views, so a tap
    // there only has to swap one page for the next.
    EXPECT_TRUE(shown("txt01"));
    EXPECT_FALSE(shown("txt02"));
    EXPECT_TRUE(shown("ttxt01"));
    EXPECT_FALSE(shown("ttxt02") || shown("ttxt03"));
}

// ---------------------------------------------------------------- redraw

TEST_F(St0SceneTest, TheRedrawPicksTheHintIdOfTheFurthestStep) {
    struct Case {
        Strings flags;
        std::string hint;
        bool third;
    };
    // The first rows show that a gap holds the hint back: with itm_driver saved the id is 1007,
    // but the same flags without itm_bulb02 give 1004. Later rows save a flag with nothing before
    // it, and itm_totte alone still gives 1019. The last field is whether the third hint button is
    // on, which is not so for 1014 and 1017.
    const Case cases[] = {
        {{}, "1001", true},
        {{"itm_driver_e", "itm_cutter", "itm_bulb02"}, "1003", true},
        {{"itm_driver_e", "itm_cutter", "itm_bulb01", "itm_bulb02", "itm_axe_bou"}, "1006", true},
        {{"itm_driver_e", "itm_cutter", "itm_bulb01", "itm_bulb02", "itm_axe_bou", "itm_driver_jiku", "itm_driver"}, "1007", true},
        {{"itm_driver_e", "itm_cutter", "itm_bulb01", "itm_axe_bou", "itm_driver_jiku", "itm_driver"}, "1004", true},
        {{"itm_totte"}, "1019", true},
        {{"itm_key"}, "1018", true},
        {{"itm_totte", "itm_key"}, "1020", true},
        {{"proc_11入力成功"}, "1014", false},
        {{"itm_amp"}, "1017", false},
        {{"itm_amp", "proc_15入力成功"}, "1018", true},
    };
    for (const Case& c : cases) {
        // Each row enters the room again, so a row's result does not depend on the flags of the
        // one before.
        enter(c.flags);
        std::string label;
        for (auto& f : c.flags) label += f + " ";
        EXPECT_EQ(room().help_str, c.hint) << label;
        EXPECT_TRUE(active("ヒントボタン") && active("ヒントボタン2")) << label;
        EXPECT_EQ(active("ヒントボタン3"), c.third) << label;
    }
}

// The box lists the newest step first, where newest means latest in the story and not last in the
// list passed to enter().
TEST_F(St0SceneTest, TheRedrawFillsTheBoxInStoryOrderWhateverTheOrderOfTheTakes) {
    enter({"itm_axe_bou", "itm_bulb01", "itm_driver_e", "itm_bulb02", "itm_cutter"});
    EXPECT_EQ(box(), (Strings{"z_itm_axe_bou", "z_itm_bulb02", "z_itm_bulb01", "z_itm_cutter", "z_itm_driver_e"}));

    // Combined parts and spent items stay out.
    enter({"itm_driver_e", "itm_driver_jiku", "itm_driver", "itm_cutter", "proc_cutter_入力成功"});
    // Four items were taken and one is left: itm_driver removes its two parts, and
    // proc_cutter_入力成功 removes the cutter.
    EXPECT_EQ(box(), (Strings{"z_itm_driver"}));

    // The lamp: one bulb in the first socket, then both.
    enter({"itm_bulb01", "z_itm_bulb01_つける"});
    EXPECT_FALSE(active("透明_03_right_desk_lamp_1"));
    EXPECT_TRUE(active("透明_03_right_desk_lamp_2"));
    EXPECT_TRUE(box().empty());
    // Here bulb02 goes in first and bulb01 second, the _2_ in a flag marking the second socket.
    // The lamp ends on its third zone whichever bulb came first.
    enter({"itm_bulb01", "itm_bulb02", "z_itm_bulb02_つける", "z_itm_bulb01_2_つける"});
    EXPECT_FALSE(active("透明_03_right_desk_lamp_1") || active("透明_03_right_desk_lamp_2"));
    EXPECT_TRUE(active("透明_03_right_desk_lamp_3"));
    EXPECT_TRUE(box().empty());
}

// ---------------------------------------------------------------- by taps

TEST_F(St0SceneTest, TheOpeningTurnsOnePageThenStartsTheRoom) {
    enter({});
    EXPECT_EQ(wall(), "bg_op");
    EXPECT_TRUE(played().empty());
    tap("btn_op");
    EXPECT_FALSE(shown("txt01"));
    EXPECT_TRUE(shown("txt02"));
    // The opening is saved only when its last page is left, so a player who quits on the second
    // page sees the opening again.
    EXPECT_FALSE(GameStat::get状態("オープニング終了", false));
    engine.step();
    tap("btn_op");
    EXPECT_FALSE(shown("txt02"));
    EXPECT_EQ(wall(), "bg_01");
    EXPECT_TRUE(GameStat::get状態("オープニング終了", false));
    // One ok for each page turned, and the music only once the room itself begins.
    EXPECT_EQ(played(), (Strings{"ok", "ok", "bgm"}));
    EXPECT_EQ(room().選択中のST0入力1, 3);

    // Later loads start on the first wall with the music.
    enter({"オープニング終了"});
    EXPECT_EQ(wall(), "bg_01");
    EXPECT_EQ(played(), (Strings{"bgm"}));
}

TEST_F(St0SceneTest, TheWallsFormARing) {
    enter({"オープニング終了"});
    // The rows form one walk and cannot be reordered: each starts on the wall where the previous
    // one ended. Four steps left return to bg_01, and four steps right go round the other way.
    const std::pair<const char*, const char*> steps[] = {
        {"移動_bg01_左", "bg_02"}, {"移動_bg02_左", "bg_03"}, {"移動_bg03_左", "bg_04"}, {"移動_bg04_左", "bg_01"},
        {"移動_bg01_右", "bg_04"}, {"移動_bg04_右", "bg_03"}, {"移動_bg03_右", "bg_02"}, {"移動_bg02_右", "bg_01"},
    };
    for (auto [zone, view] : steps) {
        tap(zone);
        engine.step();
        EXPECT_EQ(wall(), view) << zone;
    }
}

// A lock's reward taken through the hit test, and a combine that empties the close-up stack.
TEST_F(St0SceneTest, TakesAndCombinesGoThroughTheRoomsCloseUps) {
    // The two locks and the cutter's use are saved, so the test can go straight to the rewards
    // behind them. The cutter is saved both as taken and as spent, so it is not in the box.
    enter({"オープニング終了", "proc_1入力成功", "proc_2入力成功", "proc_cutter_入力成功", "itm_cutter"});
    taps({"移動_bg01_左", "移動_bg02_左", "透明_bg03_1", "透明_up_03_right_1", "透明_03_right_desk_itm01"});
    EXPECT_EQ(up(), "z_itm_driver_e");
    EXPECT_EQ(room().help_str, "1003");  // driver tip and cutter in hand, the first bulb missing
    EXPECT_TRUE(GameStat::get状態("itm_driver_e", false));
    EXPECT_FALSE(active("透明_03_right_desk_itm01"));

    // The shaft from the opened box on the shelf of wall 2.
    for (int i = 0; i < 3 && base().UpViews->表示中か; ++i) taps({"閉じるボタン"});
    taps({"移動_bg03_右", "透明_bg02_1", "透明_02_left_tana_1", "透明_02_left_tana_danbo_up_2"});
    EXPECT_EQ(up(), "z_itm_driver_jiku");
    EXPECT_EQ(box(), (Strings{"z_itm_driver_jiku", "z_itm_driver_e"}));

    // With the shaft itself selected the combine does nothing; with the tip it gives the driver.
    select("z_itm_driver_jiku");
    tap("透明_z_itm_driver_jiku");
    // The shaft cannot be combined with itself, so both parts must still be there before the right
    // one is tried.
    EXPECT_EQ(box().size(), 2u);
    select("z_itm_driver_e");
    tap("透明_z_itm_driver_jiku");
    engine.step();
    EXPECT_EQ(box(), (Strings{"z_itm_driver"}));
    EXPECT_EQ(up(), "z_itm_driver");
    // The combine does not move the hint on, because the first bulb is still missing.
    EXPECT_EQ(room().help_str, "1003");
    tap("閉じるボタン");
    engine.step();
    // A single close reaches the wall, because the combine has already removed the shelf and box
    // close-ups that lay under the new item.
    EXPECT_EQ(up(), "");
    EXPECT_EQ(wall(), "bg_02");
}

// The lamp and the windmill, wired from their own module, played through the hit test in the scene.
TEST_F(St0SceneTest, TheLampAndTheWindmillPlayInTheRoomsCloseUps) {
    enter({"オープニング終了", "itm_bulb01", "itm_bulb02", "itm_fan"});
    taps({"移動_bg01_左", "移動_bg02_左", "透明_bg03_1", "透明_up_03_right_3"});
    // Every later tap needs this close-up, so the test stops here if the path did not lead to it.
    ASSERT_EQ(up(), "up_03_right_desk_lamp");
    // Starts with bulb02 to play the order that the derived redraw test leaves out.
    select("z_itm_bulb02");
    taps({"透明_03_right_desk_lamp_1"});
    engine.stepSeconds(1);
    EXPECT_TRUE(GameStat::get状態("z_itm_bulb02_つける", false));
    select("z_itm_bulb01");
    taps({"透明_03_right_desk_lamp_2"});
    // Waits out the lamp's run after the second bulb; the third zone is asserted only after it.
    engine.stepSeconds(15.5);
    EXPECT_TRUE(GameStat::get状態("z_itm_bulb01_2_つける", false));
    ASSERT_TRUE(active("透明_03_right_desk_lamp_3"));
    taps({"透明_03_right_desk_lamp_3"});
    engine.stepSeconds(15.5);
    // The third zone is on again after its own run, so the player can watch the lamp more than
    // once.
    EXPECT_TRUE(active("透明_03_right_desk_lamp_3"));

    for (int i = 0; i < 4 && base().UpViews->表示中か; ++i) taps({"閉じるボタン"});
    // Two walls to the left of bg_03 is bg_01, through bg_04, and the close-ups then lead down to
    // the fan.
    taps({"移動_bg03_左", "移動_bg04_左", "透明_bg01_6", "透明_01_left_2", "透明_01_left_fan_1"});
    engine.stepSeconds(1);
    EXPECT_TRUE(GameStat::get状態("proc_01_left_fan_入力成功", false));
    select("z_itm_fan");
    taps({"透明_01_left_fan_2"});
    engine.stepSeconds(18);
    EXPECT_TRUE(active("透明_オールクリアー"));
    // The fan was the last item held, and its use spends it.
    EXPECT_TRUE(box().empty());
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
}

// The last zone, the ending pages and the clear record.
TEST_F(St0SceneTest, TheAllClearLeadsThroughTheEndingToTheClearScreen) {
    enter({"オープニング終了", "proc_01_left_fan_入力成功"});
    // An earlier, lower clear record, so that the check for 3 at the end proves the ending
    // overwrites it.
    GameStat::set値("最終クリア", "1");
    taps({"透明_bg01_6"});
    ASSERT_EQ(up(), "up_01_left");
    find("透明_オールクリアー")->setアクティブ(true);  // as the windmill ending leaves it
    // Drops the sounds of entering and opening the close-up, so played() holds only what the
    // all-clear tap starts. The player may be null.
    if (auto* p = Audio::player()) p->clearCalls();
    tap("透明_オールクリアー");
    // The zone goes off within the tap, before the ending starts, so a second tap cannot start it
    // again.
    EXPECT_FALSE(active("透明_オールクリアー"));
    EXPECT_EQ(played(), (Strings{"clear"}));
    engine.stepSeconds(3.2);
    EXPECT_EQ(up(), "");
    EXPECT_EQ(wall(), "bg_ed");
    taps({"btn_ed", "btn_ed"});
    EXPECT_TRUE(shown("ttxt03"));
    // The third page is showing, but nothing is recorded yet: stage and clear record are written
    // by the tap that leaves it.
    EXPECT_NE(GameStat::get値("ステージ", ""), "3");
    taps({"btn_ed"});
    EXPECT_FALSE(shown("ttxt03"));
    EXPECT_EQ(GameStat::get値("ステージ", ""), "3");
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "3");
    EXPECT_TRUE(shown("オールクリアview"));
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << missed();
}

}  // namespace

// ---------------------------------------------------------------- derived redraws

// The redraw of every saved step, as the room's own account of it lists what each step leaves:
// written out here, apart from the rows, so the redraw the kit derives from the steps is held
// against it. Where the two would differ, the row writes this same redraw itself.
struct WrittenRedraw {
    // The saved flag whose redraw block is under test. It has to be spelled as in st0::story(),
    // since the test stops collecting earlier flags when it meets it.
    const char* flag;
    // Written without the z_itm_ prefix, which the test adds. An empty string means the step
    // spends nothing and skips the check that the item is held.
    const char* item;  // spent by the step
    Steps redraw;
};

// Called once to count the rows and again in each test to fetch its own, so a row is known only by
// its position.
std::vector<WrittenRedraw> writtenRedraws() {
    using S = Step;
    const std::string w = "01_right_wamill_wheel_cl01";
    // In each row on and off switch zones, show and hide change pictures, and put and drop change
    // the box. The item is what the step uses up, not what it gives: itm_fan names the wrench,
    // which is dropped as the fan is put in.
    return {
        {"proc_cutter_入力成功", "cutter",
         {S::drop("cutter"), S::off("透明_02_left_tana_danbo_up"), S::hide("02_left_tana_danbo_up_cl"),
          S::on("透明_02_left_tana_danbo_up_2")}},
        {"proc_driver_入力成功", "driver",
         {S::drop("driver"), S::off("透明_02_left_tana_cl_left_ue01_up"), S::off("透明_02_left_tana_4"),
          S::hide("02_left_tana_cl_left_ue01"), S::on("透明_input_06"), S::show("bg_02_obj01")}},
        {"proc_axe_入力成功", "axe",
         {S::drop("axe"), S::off("透明_01_right_wamill_wheel"), S::hide(w), S::on("透明_01_right_wamill_wheel_2"),
          S::on("透明_01_right_wamill_4"), S::show("bg_01_obj01"), S::show("01_right_wamill_cl02")}},
        {"proc_hexbar_入力成功", "hexbar",
         {S::drop("hexbar"), S::off("透明_01_center_cl01_up"), S::off("透明_01_center"), S::show("01_center_cl02"),
          S::show("bg_01_obj02"), S::on("透明_input_08")}},
        {"proc_wheel_入力成功", "wheel",
         {S::drop("wheel"), S::off("透明_01_right_wamill_wheel_2"), S::show("01_right_wamill_box02_cl02"),
          S::show("bg_01_obj04"), S::hide("01_right_wamill_cl02"), S::show("01_right_wamill_cl03"), S::on("透明_input_09"),
          S::hide("01_right_wamill_wheel_cl02"), S::show("01_right_wamill_pump_cl02")}},
        {"proc_hammer_入力成功", "hammer",
         {S::drop("hammer"), S::off("透明_04_right_tansu_cl03_cover_up"), S::hide("04_right_tansu_cl03_cover"),
          S::show("bg_04_obj01"), S::off("透明_input_10a"), S::on("透明_input_10")}},
        {"proc_handle_入力成功", "handle",
         {S::drop("handle"), S::off("透明_01_right_wamill_pump_up"), S::off("透明_01_right_wamill_pump"),
          S::show("01_right_wamill_pump_cl02_ani00"), S::show("01_right_wamill_pump_cl02"), S::show("bg_01_obj05_03"),
          S::show("bg_01_obj06"), S::hide("01_left_key_cl"), S::show("01_left_key_itm"), S::on("透明_01_left_key"),
          S::hide("01_left_cl01"), S::show("01_left_cl01_ani01")}},
        {"proc_square_入力成功", "square",
         {S::drop("square"), S::off("透明_04_right_desk_cl01_up"), S::hide("04_right_desk_cl01_cl"),
          S::show("04_right_desk_cl02"), S::show("bg_04_obj02"), S::on("透明_input_11"), S::off("透明_04_right_desk_1")}},
        {"proc_pan_入力成功", "pan",
         {S::drop("pan"), S::off("透明_04_right_desk_toaster"), S::hide("04_right_desk_toaster_cl"),
          S::hide("04_right_desk_cl_toaster"), S::show("bg_04_obj03")}},
        {"proc_amp_入力成功", "amp",
         {S::drop("amp"), S::off("透明_02_left_tana_bulb_up"), S::hide("02_left_tana_bulb_up_cl"),
          S::hide("up_02_left_tana_cl_bulb"), S::show("bg_02_obj02")}},
        {"proc_shovel_入力成功", "shovel",
         {S::drop("shovel"), S::off("透明_03_center"), S::hide("03_center_cl01"), S::show("bg_03_obj04"),
          S::on("透明_input_16")}},
        {"proc_totte_入力成功", "totte",
         {S::drop("totte"), S::off("透明_02_left_tana_cl_right_shita01_up"), S::off("透明_02_left_tana_3"),
          S::hide("02_left_tana_cl_right_shita01"), S::show("bg_02_obj04"), S::on("透明_input_18")}},
        {"proc_key_入力成功", "key",
         {S::drop("key"), S::off("透明_02_right_shelf_box"), S::hide("02_right_shelf_box_cl"),
          S::on("透明_02_right_shelf_box_2")}},
        {"itm_fan", "wrench",
         {S::drop("wrench"), S::off("透明_02_center_cl02_op_up"), S::show("02_center_cl02_op_up_ani03"), S::put("fan"),
          S::show("bg_02_obj05"), S::show("02_center_cl03")}},
        {"proc_02_center_入力成功", "", {S::off("透明_02_center_1"), S::show("02_center_cl02_op"), S::on("透明_02_center_2")}},
        {"itm_shovel", "",
         {S::put("shovel"), S::off("透明_02_left_tana_cl_left_shita_itm"), S::hide("02_left_tana_cl_left_shita_itm"),
          S::on("透明_02_left_tana_cl_left_shita_itm_2")}},
        {"proc_8入力成功", "",
         {S::off("透明_input_08"), S::hide("01_center_cl01"), S::hide("01_center_cl02"), S::show("bg_01_obj03"),
          S::on("透明_01_center_itm")}},
        {"proc_12入力成功", "",
         {S::off("透明_input_12"), S::show("02_center_cl02"), S::hide("03_left_mask_cl"), S::show("bg_02_obj03"),
          S::show("bg_03_obj_itm"), S::show("03_left_zou_itm"), S::on("透明_03_left_zou_itm"), S::on("透明_02_center_1"),
          S::hint("1015")}},
        {"z_itm_bulb01_つける", "bulb01",
         {S::off("透明_03_right_desk_lamp_1"), S::drop("bulb01"), S::show("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"),
          S::show("03_right_cl02"), S::on("透明_03_right_desk_lamp_2")}},
        {"z_itm_bulb02_2_つける", "bulb02",
         {S::off("透明_03_right_desk_lamp_2"), S::drop("bulb02"), S::hide("03_right_desk_lamp_cl01"),
          S::hide("03_right_desk_lamp_cl02"), S::show("bg_03_obj01"), S::show("bg_03_obj02"), S::hide("03_right_cl01"),
          S::hide("03_right_cl02"), S::on("透明_03_right_desk_lamp_3")}},
        {"proc_01_left_fan_入力成功", "",
         {S::off("透明_01_left_fan_1"), S::show("01_left_fan_op"), S::hide("01_left_fan_cl"), S::on("透明_01_left_fan_2")}},
    };
}

// Every object's flags, the box and the hint id: what a redraw leaves.
std::map<std::string, std::string> roomState(const Engine& engine, const st0& room) {
    std::map<std::string, std::string> out;
    engine.forEachElement(
        [&](Element& e) {
            // Appends instead of assigning, so if two elements share a name, both states end up in
            // the entry and a change in either one is noticed.
            if (auto* so = e.getComponent<SceneObject>())
                out[e.name()] += std::string(so->get表示可() ? "shown " : "hidden ") + (so->getタップ可() ? "on" : "off");
        },
        true);
    std::string box;
    // Null and empty cells are skipped, but the order of the rest is kept, so the same items in
    // another order count as a difference.
    for (auto& c : room.基礎->itembox->boxCells)
        if (c && !c->空()) box += c->アイテム名 + " ";
    out["(box)"] = box;
    out["(hint)"] = room.help_str;
    return out;
}

// The parameter is an index into writtenRedraws().
class St0DerivedRedraw : public St0SceneTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(St0DerivedRedraw, LeavesWhatTheRoomsAccountSays) {
    {
        const WrittenRedraw w = writtenRedraws().at(GetParam());
        // Puts the flag into each failure message, as the test's own name carries only the row
        // number.
        SCOPED_TRACE(w.flag);
        // Over the room as the steps before it leave it.
        // Either bulb goes into either socket: the other bulb's sockets stay empty.
        Strings before{"オープニング終了"};
        // Collects the story up to, but not including, the step under test. For z_itm_bulb02_2_つける
        // that includes bulb01 in the first socket but not z_itm_bulb02_つける, which would have
        // spent bulb02 already.
        for (const std::string& f : st0::story()) {
            if (f == w.flag) break;
            if (f != "z_itm_bulb02_つける" && f != "z_itm_bulb01_2_つける") before.push_back(f);
        }
        // Enters the room anew on each call, so the redraws compared all start from the same state
        // and none builds on another. The item must be in the box at that point, otherwise
        // dropping it would prove nothing.
        auto leftBy = [&](const std::function<void()>& redraw) {
            enter(before);
            if (*w.item) {
                const Strings held = box();
                EXPECT_NE(std::find(held.begin(), held.end(), std::string("z_itm_") + w.item), held.end()) << w.item;
            }
            redraw();
            return roomState(engine, room());
        };
        const auto written = leftBy([&] { applyAll(room(), w.redraw); });
        int blocks = 0;
        // Looks the block up by its flag and runs only that one, counting the runs.
        const auto derived = leftBy([&] {
            for (const RedrawBlock& b : room().orderedBlocks())
                if (b.flag == w.flag && b.replay) b.replay(), ++blocks;
        });
        // With no block run, derived would be the untouched room; with two, the flag would have
        // been registered twice.
        EXPECT_EQ(blocks, 1);
        // Walks the written names; at() throws if the derived snapshot lacks one.
        for (const auto& [name, state] : written) EXPECT_EQ(derived.at(name), state) << name;
        // A written redraw that changes nothing would agree with an equally idle block, so it must
        // also differ from the room left as it was.
        EXPECT_NE(written, leftBy([] {}));
    }
}

// The range excludes its end, so 20 rows give the indices 0 to 19, and a row added to the table
// gets its own test without a change here.
INSTANTIATE_TEST_SUITE_P(Steps, St0DerivedRedraw, ::testing::Range<size_t>(0, writtenRedraws().size()));
