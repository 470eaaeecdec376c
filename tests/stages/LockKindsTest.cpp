/*
 * Plays locks built from data rows in an engine by tapping zones and stepping frames, then
 * compares sounds, saved keys, visible pictures and the times at which things happen. A test puts
 * rows into the room class's static vectors, moves to a scene with that room, waits until the room
 * has bound and redrawn itself, and then works on the lock objects made from those rows. Keys in
 * GameStat carry a right answer into the next load, which draws the lock as opened. The last tests
 * need no scene and check name forms and the refusal of broken rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "shell/stage/gamebase.h"
#include "stages/template/DialLock.h"
#include "stages/template/SequenceLock.h"
#include "stages/template/StageScript.h"
#include "tests/support/EmptyRoom.h"
#include "tests/support/StageWorld.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

namespace {

using S = Step;
using Names = std::vector<std::string>;

// ---------------------------------------------------------------- the rows of the two fixture rooms

// Names the room gives its own words for: a lock zone, a close-up, dials, faces and a confirm.
LockNaming forms(std::string zone, std::string closeUp, std::string dial, std::string face, std::string confirm) {
    // The parts not set here keep their defaults. With faceDigits at 1 a face number is written
    // without padding: lock 8, dial 2, face 3 in the form input_{NN}_{D}_{F} gives input_08_2_3.
    return {.lockZoneForm = std::move(zone), .closeUpForm = std::move(closeUp), .dialZoneForm = std::move(dial),
            .faceForm = std::move(face), .confirmForm = std::move(confirm), .faceDigits = 1};
}

// kit_dialkinds.xml
const DialLockRow kSwitches{
    .lock = 1, .dials = 16, .faces = {}, .answer = {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1},
    .key = "proc65_1入力成功", .naming = forms("透明_input_ex01", "input_ex01", "透明_lock_c_{D}", "lock_c_{D}", "btn_input_ex1"),
    .answerPause = 1.5, .opening = commonOpening({"pc_box_cl"}, {"pc_box_itm"}, {"透明_pc_box_itm"}), .switches = true,
    .turnClosesLine = true};
// The answer holds one face per dial, dial 1 first, so dial 2 must show face 3. The second and
// third forms differ in more than the prefix, which is why this row spells its names out instead
// of using LockNaming::numbered.
const DialLockRow kEx{
    .lock = 8, .dials = 5, .faces = ordinaryFaces(4), .answer = {1, 3, 2, 2, 4}, .key = "proc_Ex_2入力成功",
    .naming = forms("透明_lock_input_{NN}_ex", "lock_input_{NN}_ex", "透明_input_{NN}_{D}", "input_{NN}_{D}_{F}", "btn_input_{NN}"),
    .answerPause = 1.5, .opening = commonOpening({"tansu_cl"}, {"tansu_itm"}, {"透明_tansu_itm"})};
// Digit faces in turning order 0, 1, ... 9.
const DialLockRow kDigits{
    .lock = 24, .dials = 2, .faces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, .answer = {3, 0}, .key = "proc61_1入力成功",
    .naming = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc", 1),
    .opening = commonOpening({"bath_cl"}, {"bath_itm"}, {"透明_bath_itm"})};
// Behind a door, two close-ups deep: closed twice, then the room behind the door pushed.
const DialLockRow kPanel{
    .lock = 11, .dials = 16, .faces = ordinaryFaces(6), .answer = {3, 4, 3, 4, 1, 1, 1, 1, 2, 1, 1, 5, 6, 2, 5, 6},
    .key = "proc_57_入力成功", .naming = forms("透明_lock_{NN}", "lock_{NN}", "透明_lock_o_{D}", "lock_o_{D}_{F}", "btn_input_{NN}"),
    .opening = {S::hide("13_cen_door_cl"), S::wait(1.3), S::close(), S::close(), S::showTopKeepingButton("up_13_room"),
                S::on("透明_13_room"), S::hint("5006")},
    .alsoOff = {"透明_13_center"}, .turnClosesLine = true};

// kit_presskinds.xml
// Six zones press three buttons; the buttons stay on after the answer.
const SequenceLockRow kFurther{
    .lock = 21, .buttons = 3, .answer = {1, 3, 2, 1}, .highlight = 0.1, .key = "proc52_1入力成功",
    .naming = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc", 1),
    .opening = {S::hide("box21_cl"), S::show("box21_itm"), S::wait(0.5), S::on("閉じるボタン"), S::on("透明_box21_itm")},
    .alsoZones = {{"透明_input_21_1_2", "透明_input_21_1_3"}, {"透明_input_21_2_1"}}, .buttonsStayOn = true};

// The steps take the zone off but do not put it back. That is left to the lock's back steps, so
// that a row can decide whether the press that triggers the check gets its zone back.
Steps pressPicture(const std::string& zone, const std::string& picture) {
    return {S::off(zone), S::show(picture), S::wait(0.2), S::hide(picture)};
}
// Press pictures for 0.2 s; the press that starts the check leaves its zone off; a right answer of
// its own that keeps the close button.
const SequenceLockRow kPictures{
    .lock = 12, .buttons = 2, .answer = {2, 2, 1, 2}, .key = "proc_Ex_14入力成功",
    .naming = {.lockZoneForm = "透明_tansu_right_3", .closeUpForm = "lock_input_{NN}_ex", .buttonForm = "透明_input_{NN}_{D}",
               .errorForm = "透明_err_red_{NN}"},
    .right = {S::off("透明_tansu_right_3"), S::off("透明_input_12_1"), S::off("透明_input_12_2"), S::wait(1.5), S::close(),
              S::wait(1.3), S::hide("tansu_right_cl02"), S::wait(0.5), S::on("閉じるボタン"), S::on("透明_tansu_right_4")},
    .press = {pressPicture("透明_input_12_1", "input_12_a"), pressPicture("透明_input_12_2", "input_12_b")},
    .backAfterCheck = false};

// The order is the button number: index 0 is button 1 (左) and index 1 is button 2 (右). The press
// lists of kPath and the lookup in the path test rely on it.
const Names kArrows{"透明_ex42_左", "透明_ex42_右"};
// Both arrows go off whichever one was pressed, so a second press cannot start during the first.
// The three waits put the first frame at 0.3 s, the arrow's frame at 0.6 s and the end at 0.9 s.
Steps arrowPress(const std::string& frame) {
    return {S::off("透明_ex42_右"), S::off("透明_ex42_左"), S::wait(0.3), S::show("lock_e_ani00"), S::wait(0.3), S::show(frame),
            S::wait(0.3), S::hide("lock_e_ani00"), S::hide(frame)};
}
// Serves as the back steps of both buttons, because a press of either arrow has switched both off.
// One list for one arrow would leave the other arrow dead.
const Steps kArrowsBack{S::on("透明_ex42_右"), S::on("透明_ex42_左")};
// A path on a wall view of its own: no key; the wrong path is a game over.
const SequenceLockRow kPath{
    .lock = 42, .buttons = 2, .answer = {2, 2, 1, 2},
    .naming = {.lockZoneForm = "透明_ex06_門_2", .closeUpForm = "ex42", .buttonNames = kArrows},
    .right = {S::wait(1.5), S::wall("ex_09"), S::on("透明_オールクリア")},
    .wrong = join({{S::off("透明_ex42_右"), S::off("透明_ex42_左"), S::wait(1), S::wall("ex_09"), S::show("ex_09_ani00"), S::wait(1.5)},
                   frames("obj_ex_09", 1, {0.5, 0.5}),
                   gameOverEnding("透明_ゲームオーバー_15", {{"ex1_err", false}, {"ex6_err", true}})}),
    .press = {arrowPress("lock_e_ani01_hidari"), arrowPress("lock_e_ani01_migi")},
    .back = {kArrowsBack, kArrowsBack}, .backAfterCheck = false, .open = {S::wall("ex42")}};

// Moves, not positions: 2 goes one position up and 1 goes one down. From position 1 the fourteen
// moves pass through 2, 3, 2, 3, 4, 5, 4, 3, 2, 1, 2, 3, 4, 3, so none of them runs into an end.
const std::vector<int> kLeverAnswer{2, 2, 1, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 1};
// The row gives positions in place of press steps or flash covers. Its right answer has a key as
// well as its own steps, so unlike kPath this lock is redrawn after a reload. Its waits put the
// close at 1.5 s, the pipe at 2.8 s and the item zone at 3.8 s.
const SequenceLockRow kLever{
    .lock = 10, .buttons = 2, .answer = kLeverAnswer, .key = "proc_54_入力成功",
    .naming = {.lockZoneForm = "透明_lock_{NN}", .closeUpForm = "lock_{NN}", .buttonForm = "透明_lock_{NN}_{D}"},
    .right = {S::off("透明_lock_10"), S::off("透明_14_cen_パイプ"), S::off("閉じるボタン"), S::wait(1.5), S::close(), S::wait(1.3),
              S::hide("pipe_cl"), S::show("pipe_ani00"), S::wait(1), S::on("透明_pipe_itm"), S::on("閉じるボタン"), S::hint("5004")},
    .lever = {.positions = {"lock_10_1", "lock_10_2", "lock_10_3", "lock_10_4", "lock_10_5"}}};

// Used for failure messages, so an empty list simply gives an empty text.
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (auto& t : texts) out += t + "; ";
    return out;
}

// The room: its wall, the look-closers, the locks of the test, and their redraw blocks.
class 錠の部屋 : public StageScript {
public:
    // Counts finished set-ups. It is static so that enter() can compare it across a scene change,
    // without holding on to a room object from the earlier scene.
    static inline int setups = 0;
    // The scene creates the room by its registered name, which leaves no way to hand rows to the
    // constructor. The rows are therefore static and must be set before the scene change. They
    // outlive a test, so each enter method of the fixture sets both row lists and the
    // look-closers.
    static inline std::vector<DialLockRow> dialRows;
    static inline std::vector<SequenceLockRow> sequenceRows;
    // Pairs of the zone to tap and the view it opens, for the views that lead to a lock but belong
    // to none.
    static inline std::vector<std::pair<std::string, std::string>> lookClosers;

    // Filled by bindings(), which clears both vectors first. A reference to a lock taken before a
    // scene load must not be used after it.
    std::vector<DialLock> dials;
    std::vector<SequenceLock> sequences;

    // The first hint stays in help_str until a hint step replaces it, which is why the tests
    // expect 1001 for locks whose opening gives no hint.
    錠の部屋()
        : StageScript({.stage = "0",
                       .itemFolder = "02_up2/",
                       .firstHint = "1001",
                       .noThirdHint = {"5004"},
                       .firstView = {Step::wall("bg_01")}}) {}

protected:
    // Builds the locks as well as their bindings, since a lock needs the room it works in.
    // redrawBlocks() reads the same vectors, so it depends on this method having run.
    Bindings bindings() override {
        // Without the clearing, a second call would add the same locks again, and dial() or
        // sequence() would find the older one first.
        dials.clear();
        sequences.clear();
        Bindings b;
        for (auto& [zone, view] : lookClosers) append(b, lookCloser({zone, view}));
        for (const DialLockRow& row : dialRows) {
            dials.emplace_back(row, *this);
            // A dial lock leaves the opening of its close-up to the room, so the room binds the
            // lock zone here. Sequence locks get no such line below, because their own bindings
            // include the opener, which for some rows does more than show a close-up.
            append(b, lookCloser({row.naming.lockZone(row.lock), row.naming.closeUp(row.lock)}));
            append(b, dials.back().bindings());
        }
        for (const SequenceLockRow& row : sequenceRows) {
            sequences.emplace_back(row, *this);
            append(b, sequences.back().bindings());
        }
        return b;
    }
    // Returns one block per lock that stores a key. The blocks are what turns a key found in
    // GameStat into an opened lock on the next load.
    RedrawBlocks redrawBlocks() override {
        RedrawBlocks out;
        for (auto& l : dials) out.push_back(l.redrawBlock());
        // A lock without a key, such as kPath, has nothing that could tell a later load it was
        // solved, so it gives no block.
        for (auto& l : sequences)
            if (l.savesKey()) out.push_back(l.redrawBlock());
        return out;
    }
    // Runs once the redraw is done, so a raised count tells enter() that bindings and redraw are
    // both finished and the scene can be tapped.
    void afterRedraw() override { ++setups; }
};

// Call enterDials() or enterPresses() before using room(), dial() or sequence(). The helpers
// assert inside void functions, which ends the helper but not its caller, so calls to them are
// wrapped in ASSERT_NO_FATAL_FAILURE.
class LockKindsTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerShellTypes();
        // The component name must be registered before a scene that uses it is loaded.
        // getOrAddComponent keeps an element from getting a second room if it already has one.
        SceneFile::registerComponent("錠の部屋", [](Element& e, Attrs&) { e.getOrAddComponent<錠の部屋>(); });
        Log::clear();
        openWorld(RUMOWANA_ASSETS_DIR);
        // The frame rate fixes how finely time is measured: one step is 1/60 s, so 0.1 s is six
        // frames.
        engine.setTargetFrameRate(60);
        shareScenes({"kit_dialkinds", "kit_presskinds"});
        enterEnvironment();
        // Starts the record of names that were looked up but not found. Several tests end by
        // requiring that record to be empty, which catches a misspelt name that would otherwise do
        // nothing.
        SceneObject::見つからない名前を記録(true);
    }

    // The two look-closers form the way to lock 11: 透明_up_13 opens up_13, and 透明_13_center there
    // opens up_13_center, where the lock zone lies.
    void enterDials() {
        錠の部屋::dialRows = {kSwitches, kEx, kDigits, kPanel};
        錠の部屋::sequenceRows = {};
        錠の部屋::lookClosers = {{"透明_up_13", "up_13"}, {"透明_13_center", "up_13_center"}};
        enter("kit_dialkinds");
    }
    // No look-closers are needed, since the four sequence locks are reached straight from the
    // first wall.
    void enterPresses() {
        錠の部屋::dialRows = {};
        錠の部屋::sequenceRows = {kFurther, kPictures, kPath, kLever};
        錠の部屋::lookClosers = {};
        enter("kit_presskinds");
    }
    // Moves to the scene and steps until the room reports one more set-up, for at most 20 frames,
    // so a scene that does not load fails instead of hanging. Exactly one more is required: a room
    // set up twice would fail too. Sounds are cleared last, so a test starts with an empty list.
    void enter(const std::string& scene) {
        const int before = 錠の部屋::setups;
        GameEnv::シーン移動(scene);
        for (int i = 0; i < 20 && 錠の部屋::setups == before; ++i) engine.step();
        ASSERT_EQ(錠の部屋::setups, before + 1);
        clearSounds();
    }
    // Looks the room up afresh at each call, so it follows scene changes. It throws because a
    // reference has no empty value to return; the test framework reports the exception as a
    // failure.
    錠の部屋& room() const {
        Element* e = engine.findActive("錠の部屋");
        if (!e || !e->getComponent<錠の部屋>()) throw std::logic_error("no room loaded");
        return *e->getComponent<錠の部屋>();
    }
    gamebase* base() const { return room().基礎; }
    std::string upNow() const { return base()->UpViews->現在のview名; }
    std::string wallNow() const { return base()->Views->現在のview名; }
    // Finds the lock by the number in its row, not by its place in the vector. 24 finds the third
    // row of the dial room.
    const DialLock& dial(int nn) const {
        for (const DialLock& l : room().dials)
            if (l.row().lock == nn) return l;
        throw std::logic_error("no dial lock " + std::to_string(nn));
    }
    // Works as dial() does, over the sequence locks; an unknown number throws.
    const SequenceLock& sequence(int nn) const {
        for (const SequenceLock& l : room().sequences)
            if (l.row().lock == nn) return l;
        throw std::logic_error("no sequence lock " + std::to_string(nn));
    }

    // The tap in the message is carried out only when the first one failed, so a successful tap is
    // not repeated. The result speaks for the tap being accepted, not for the lock doing anything
    // with it.
    void tap(const std::string& name) { ASSERT_TRUE(engine.tap(name)) << name << ": " << engine.tap(name).reason; }
    // Stops at the first name that cannot be tapped, because later names often lie in a view that
    // this tap should have opened.
    void taps(const Names& names) {
        for (auto& n : names) ASSERT_NO_FATAL_FAILURE(tap(n));
    }

    // Dial locks: the answer set by taps (switches toggled, dials turned on).
    void setAnswer(const DialLock& l) {
        // Works from the pictures now shown and not from a remembered state, so it can be called
        // again after a dial was moved and then corrects just that dial.
        const DialLockRow& r = l.row();
        for (int d = 1; d <= r.dials; ++d) {
            const std::string zone = r.naming.dialZone(r.lock, d);
            if (r.switches) {
                // Taps when the switch's picture and the wanted state differ. A switch that
                // already stands right must be left alone, as a tap would turn it wrong.
                if (shown(l.switchName(d)) != (r.answer[d - 1] == 1)) {
                    ASSERT_NO_FATAL_FAILURE(tap(zone));
                }
                continue;
            }
            // Taps until the wanted face shows. From face 0 to the answer 3 on the first dial of
            // lock 24 that is three taps. The limit of one more than the number of faces ends the
            // loop if the wanted face does not appear after a full turn; the lock then simply
            // refuses the answer.
            for (size_t i = 0; i <= r.faces.size() && !shown(l.faceName(d, r.answer[d - 1])); ++i)
                ASSERT_NO_FATAL_FAILURE(tap(zone));
        }
    }
    // The visible and tappable flags of everything a dial lock names.
    std::map<std::string, std::pair<bool, bool>> snapshot(const DialLock& l) const {
        const DialLockRow& r = l.row();
        std::map<std::string, std::pair<bool, bool>> out;
        // Names without an object in the scene are left out. This allows both the switch name and
        // the face names to be asked for on either kind of lock.
        auto note = [&](const std::string& name) {
            if (auto* so = SceneObject::Find(name)) out[name] = {so->get表示可(), so->getタップ可()};
        };
        for (int d = 1; d <= r.dials; ++d) {
            note(r.naming.dialZone(r.lock, d));
            note(l.switchName(d));
            for (int f : r.faces) note(l.faceName(d, f));
        }
        for (const std::string& n : {r.naming.confirmButton(r.lock), r.naming.lockZone(r.lock), std::string("閉じるボタン")}) note(n);
        // The objects of the opening are included so that an opening that began by mistake would
        // show as a difference.
        for (auto& s : r.opening) note(s.name);
        return out;
    }

    // Sequence locks: one press of button k through one of its zones, left until the button's main
    // zone is back.
    void press(const SequenceLock& l, int k, const std::string& zone) {
        // Any zone of the button may be given, but the wait is for the main zone, the first in
        // zonesOf(k). The limit of 300 frames, 5 s at 60 frames a second, ends the wait if that
        // zone stays off; the caller's next checks then show it.
        ASSERT_NO_FATAL_FAILURE(tap(zone));
        for (int i = 0; i < 300 && !active(l.zonesOf(k).front()); ++i) engine.step();
    }
    // Waits out each press before the next, since a tap on a zone that is still off would fail.
    void pressButtons(const SequenceLock& l, const std::vector<int>& buttons) {
        for (int k : buttons) ASSERT_NO_FATAL_FAILURE(press(l, k, l.zonesOf(k).front()));
    }
};

// ---------------------------------------------------------------- dial kinds

// Each kind's right answer: the key in the frame of the tap with the confirm, the lock zone and its
// door off; the close after the row's pause; what its opening does, on its waits.
TEST_F(LockKindsTest, EachDialKindOpensOnItsAnswerWithItsPausesAndZones) {
    // The times are seconds from the tap on the confirm button. For the switch panel the close-up
    // closes at 1.5, the lid goes at 2.8 and the end zone comes on 0.5 later, at 3.3. For the
    // panel behind a door the steps are 1.3, 2.6 and 3.9.
    struct Case {
        const char* what;
        int lock;
        Names openWith;
        double pause;           // until the lock's close-up closes
        std::string beneath;    // what shows then
        std::string lid;        // hidden at pause + 1.3
        std::string endZone;    // on at the end
        double end;
        std::string finalUp;
        std::string hint;
    };
    const Case cases[] = {
        {"switch panel", 1, {"透明_input_ex01"}, 1.5, "", "pc_box_cl", "透明_pc_box_itm", 1.5 + 1.8, "", "1001"},
        {"one-digit faces, bare confirm", 8, {"透明_lock_input_08_ex"}, 1.5, "", "tansu_cl", "透明_tansu_itm", 3.3, "", "1001"},
        {"digit faces from 0", 24, {"透明_lock_input_24"}, 1.3, "", "bath_cl", "透明_bath_itm", 3.1, "", "1001"},
        {"panel behind a door, closed twice", 11, {"透明_up_13", "透明_13_center", "透明_lock_11"}, 1.3, "up_13_center",
         "13_cen_door_cl", "透明_13_room", 1.3 + 1.3 + 1.3, "up_13_room", "5006"},
    };
    // The order of checks in the loop follows the clock: the frame of the tap first, then the
    // close, the lid and the end zone. Since until() moves the engine on, the checks cannot be
    // reordered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the saved state before the room loads. A key left by an earlier case would have
        // the room draw that lock as already open.
        GameStat::allclear();
        ASSERT_NO_FATAL_FAILURE(enterDials());
        const DialLock& l = dial(c.lock);
        const DialLockRow r = l.row();
        ASSERT_NO_FATAL_FAILURE(taps(c.openWith));
        ASSERT_EQ(upNow(), r.naming.closeUp(r.lock));
        // Setting the answer plays a sound at every turn, so the sounds are cleared after it and
        // the confirm's own sound can be compared alone.
        ASSERT_NO_FATAL_FAILURE(setAnswer(l));
        clearSounds();
        const std::string confirm = r.naming.confirmButton(r.lock);

        // The clock starts before the tap, and no frame is stepped before the checks below. They
        // therefore show what the tap does at once, not what follows later.
        mark();
        ASSERT_NO_FATAL_FAILURE(tap(confirm));
        EXPECT_EQ(sounds(), Names{"true"});
        EXPECT_TRUE(GameStat::get状態(r.key, false));
        // The close button is off too, so the player cannot leave the close-up while the opening
        // is still to run. alsoOff adds the door for lock 11 and nothing for the others.
        Names off{confirm, r.naming.lockZone(r.lock), "閉じるボタン"};
        off.insert(off.end(), r.alsoOff.begin(), r.alsoOff.end());
        for (const std::string& z : off) EXPECT_FALSE(active(z)) << z;

        // Passed to until(), which runs it while it waits. A close button that came on for a
        // moment between two of the timed events would be caught, where a check at the events
        // alone would miss it.
        auto closeStaysOff = [&] { ASSERT_FALSE(active("閉じるボタン")) << "at " << engine.time() - t0; };
        expectAt(until([&] { return upNow() != r.naming.closeUp(r.lock); }, closeStaysOff), c.pause, "close");
        // For lock 11 the first close uncovers up_13_center, as its close-ups are stacked. The
        // row's own two close steps take away that one and up_13 later, before up_13_room is put
        // on top.
        EXPECT_EQ(upNow(), c.beneath);
        expectAt(until([&] { return !shown(c.lid); }, closeStaysOff), c.pause + 1.3, "lid");
        // The lid is gone but the zone behind it is still off. This keeps the two events apart, so
        // an opening that did both in one frame would fail.
        EXPECT_FALSE(active(c.endZone));
        expectAt(until([&] { return active(c.endZone); }, closeStaysOff), c.end, "end");
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_EQ(upNow(), c.finalUp);
        EXPECT_EQ(room().help_str, c.hint);
        // An active zone could still be covered by something else, so it is tapped as well. The
        // sound list below must still hold the single confirm sound after this tap.
        EXPECT_TRUE(engine.tap(c.endZone)) << engine.tap(c.endZone).reason;
        EXPECT_EQ(sounds(), Names{"true"});
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
}

// One switch or dial off the answer: "false" and nothing else; a switch too many on counts as off.
TEST_F(LockKindsTest, AWrongSwitchOrDialPlaysFalseAndChangesNothing) {
    // Each spoiling tap changes exactly one switch or dial from a right answer. The sixteenth dial
    // of lock 11 goes from its answer 6, the last of six faces, on to 1; the second digit dial of
    // lock 24 goes from 0 to 1.
    struct Case {
        const char* what;
        int lock;
        Names openWith;
        std::string spoil;  // tapped after the answer is set
    };
    const Case cases[] = {
        {"switch 3 also on", 1, {"透明_input_ex01"}, "透明_lock_c_3"},
        {"switch 16 off", 1, {"透明_input_ex01"}, "透明_lock_c_16"},
        {"the first switch off", 1, {"透明_input_ex01"}, "透明_lock_c_1"},
        {"the last of sixteen dials turned on", 11, {"透明_up_13", "透明_13_center", "透明_lock_11"}, "透明_lock_o_16"},
        {"a digit dial past its answer", 24, {"透明_lock_input_24"}, "透明_input_24_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameStat::allclear();
        ASSERT_NO_FATAL_FAILURE(enterDials());
        const DialLock& l = dial(c.lock);
        ASSERT_NO_FATAL_FAILURE(taps(c.openWith));
        ASSERT_NO_FATAL_FAILURE(setAnswer(l));
        ASSERT_NO_FATAL_FAILURE(tap(c.spoil));
        // Taken after the spoiling tap, so the wrong setting itself is part of what must stay
        // unchanged.
        const auto before = snapshot(l);
        clearSounds();
        ASSERT_NO_FATAL_FAILURE(tap(l.row().naming.confirmButton(c.lock)));
        EXPECT_EQ(sounds(), Names{"false"});
        // Five seconds are longer than the longest opening here, which ends at 3.9 s. Steps that
        // were started by mistake would have shown by then.
        engine.stepSeconds(5);
        EXPECT_EQ(sounds(), Names{"false"});
        EXPECT_EQ(snapshot(l), before);
        EXPECT_FALSE(GameStat::get状態(l.row().key, false));
        // No limit: set right again, it opens.
        ASSERT_NO_FATAL_FAILURE(setAnswer(l));
        ASSERT_NO_FATAL_FAILURE(tap(l.row().naming.confirmButton(c.lock)));
        EXPECT_EQ(sounds().back(), "true");
    }
}

// A switch shows or hides its own picture; a dial turns in its row's order; rows that say so close
// the dialogue line on every turn.
TEST_F(LockKindsTest, SwitchesToggleDialsTurnAndSomeRowsCloseTheLine) {
    struct Case {
        const char* what;
        int lock;
        Names openWith;
        int dial;
        std::vector<Names> seen;  // the pictures of the dial shown after each tap
        bool closesLine;
    };
    const Case cases[] = {
        {"switch on to off and back", 1, {"透明_input_ex01"}, 2, {{}, {"lock_c_2"}, {}}, true},
        {"switch off to on", 1, {"透明_input_ex01"}, 7, {{"lock_c_7"}}, true},
        {"one-digit faces wrap", 8, {"透明_lock_input_08_ex"}, 3,
         {{"input_08_3_2"}, {"input_08_3_3"}, {"input_08_3_4"}, {"input_08_3_1"}}, false},
        {"digit faces from 0 wrap to 0", 24, {"透明_lock_input_24"}, 1,
         {{"input_24_1_1"}, {"input_24_1_2"}, {"input_24_1_3"}, {"input_24_1_4"}, {"input_24_1_5"}, {"input_24_1_6"},
          {"input_24_1_7"}, {"input_24_1_8"}, {"input_24_1_9"}, {"input_24_1_0"}},
         false},
        {"dial 12 of sixteen", 11, {"透明_up_13", "透明_13_center", "透明_lock_11"}, 12,
         {{"lock_o_12_2"}, {"lock_o_12_3"}, {"lock_o_12_4"}, {"lock_o_12_5"}, {"lock_o_12_6"}, {"lock_o_12_1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No key is cleared here, because this test does not press a confirm button and so saves
        // none. Loading the room again puts the dials back to their starting faces.
        ASSERT_NO_FATAL_FAILURE(enterDials());
        const DialLock& l = dial(c.lock);
        const DialLockRow& r = l.row();
        ASSERT_NO_FATAL_FAILURE(taps(c.openWith));
        // Returns everything shown for the dial rather than the first match, so an old face left
        // beside the new one fails the comparison. A switch lock has no faces, and the loop then
        // adds nothing.
        auto pictures = [&](int d) {
            Names out;
            if (r.switches && shown(l.switchName(d))) out.push_back(l.switchName(d));
            for (int f : r.faces)
                if (shown(l.faceName(d, f))) out.push_back(l.faceName(d, f));
            return out;
        };
        // The dials before any turn, kept at index d - 1. They are compared after the last tap, to
        // show that a zone turns its own dial and not a neighbour.
        std::vector<Names> others;
        for (int d = 1; d <= r.dials; ++d) others.push_back(pictures(d));
        for (const Names& want : c.seen) {
            // Raised again before each tap, since a row with turnClosesLine has lowered it at the
            // previous one. For rows without that flag it must still be raised afterwards.
            base()->セリフ表示中 = true;
            clearSounds();
            ASSERT_NO_FATAL_FAILURE(tap(r.naming.dialZone(r.lock, c.dial)));
            EXPECT_EQ(sounds(), Names{"push"});
            EXPECT_EQ(pictures(c.dial), want);
            EXPECT_EQ(base()->セリフ表示中, !c.closesLine);
        }
        for (int d = 1; d <= r.dials; ++d)
            if (d != c.dial) {
                EXPECT_EQ(pictures(d), others[d - 1]) << "dial " << d;
            }
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
}

// The redraw of a solved lock is the lock zone and its door off and what the opening leaves; the
// next load rebuilds it from the key alone.
TEST_F(LockKindsTest, ASolvedDialKindIsRedrawnFromWhatItsOpeningLeaves) {
    ASSERT_NO_FATAL_FAILURE(enterDials());
    // The waits, the closes and the pushed view of the opening are left out, as they make no
    // lasting change to the room. The hide, the zone and the hint stay, behind the two zones that
    // the lock itself switches off.
    EXPECT_EQ(dial(11).redrawSteps(), (Steps{S::off("透明_lock_11"), S::off("透明_13_center"), S::hide("13_cen_door_cl"),
                                             S::on("透明_13_room"), S::hint("5006")}));
    EXPECT_EQ(dial(1).redrawSteps(), (Steps{S::off("透明_input_ex01"), S::hide("pc_box_cl"), S::show("pc_box_itm"),
                                            S::on("透明_pc_box_itm")}));
    // The keys are written directly, without playing the locks. What the next load shows can thus
    // come from nothing but the keys and the rows.
    for (const DialLockRow& r : {kSwitches, kPanel}) GameStat::set状態(r.key, true);
    ASSERT_NO_FATAL_FAILURE(enterDials());
    for (const char* off : {"透明_lock_11", "透明_13_center", "透明_input_ex01"}) EXPECT_FALSE(active(off)) << off;
    EXPECT_FALSE(shown("13_cen_door_cl"));
    EXPECT_TRUE(active("透明_13_room"));
    EXPECT_TRUE(active("透明_pc_box_itm"));
    EXPECT_TRUE(shown("pc_box_itm"));
    EXPECT_EQ(room().help_str, "5006");
    // Lock 8 has no key set, so its zone must still be on beside the two solved locks.
    EXPECT_TRUE(active("透明_lock_input_08_ex"));  // an unsolved lock is left alone
    EXPECT_EQ(upNow(), "");
    EXPECT_TRUE(sounds().empty());
}

// ---------------------------------------------------------------- sequence kinds

// Further zones press their button: the pressed zone off, the others of that button on; a wrong
// answer switches every zone off for the red flash; a right one leaves the buttons on.
TEST_F(LockKindsTest, FurtherZonesPressTheirButtonAndTheButtonsStayOnAfterTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    const SequenceLock& l = sequence(21);
    // The main zone comes first and the further zones follow in the order of the row. Button 3 has
    // no entry in alsoZones, and the list may be shorter than the number of buttons.
    EXPECT_EQ(l.zonesOf(1), (Names{"透明_input_21_1", "透明_input_21_1_2", "透明_input_21_1_3"}));
    EXPECT_EQ(l.zonesOf(3), (Names{"透明_input_21_3"}));
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_input_21"));
    ASSERT_EQ(upNow(), "lock_input_21");

    // The press comes through a further zone, yet it counts as button 1: the main zone goes off,
    // button 1's cover shows, and both further zones are active during the flash.
    ASSERT_NO_FATAL_FAILURE(tap("透明_input_21_1_3"));
    EXPECT_EQ(sounds(), Names{"push"});
    EXPECT_TRUE(shown("半透明_input_21_1"));
    EXPECT_FALSE(active("透明_input_21_1"));  // the button's main zone
    EXPECT_TRUE(active("透明_input_21_1_2"));
    EXPECT_TRUE(active("透明_input_21_1_3"));
    // The flash lasts 0.1 s, so 0.2 s is past its end. The press is stored in slot 1, as slots are
    // counted from 1.
    engine.stepSeconds(0.2);
    EXPECT_EQ(l.配列()[1], 1);
    EXPECT_TRUE(active("透明_input_21_1"));

    // 1, 3, 3, 2: wrong; every one of the six zones off while the red cover shows.
    ASSERT_NO_FATAL_FAILURE(pressButtons(l, {3, 3}));
    ASSERT_NO_FATAL_FAILURE(press(l, 2, "透明_input_21_2_1"));
    EXPECT_EQ(soundCount("false"), 1u);
    EXPECT_TRUE(shown("透明_err_red_21"));
    // Five of the six zones must be off. The main zone of button 2 is left out because press() has
    // just waited for it to come back.
    for (const std::string& z : l.allZones())
        if (z != "透明_input_21_2") {
            EXPECT_FALSE(active(z)) << z;  // the pressed main zone comes back at its press's end
        }
    // After the red flash the zones are on again and the count is zero, so the next attempt starts
    // with an empty entry.
    engine.stepSeconds(0.2);
    EXPECT_FALSE(shown("透明_err_red_21"));
    for (const std::string& z : l.allZones()) EXPECT_TRUE(active(z)) << z;
    EXPECT_EQ(l.入力テキスト0(), 0);

    // 1, 3, 2, 1 through the further zones.
    clearSounds();
    ASSERT_NO_FATAL_FAILURE(press(l, 1, "透明_input_21_1_2"));
    ASSERT_NO_FATAL_FAILURE(press(l, 3, "透明_input_21_3"));
    ASSERT_NO_FATAL_FAILURE(press(l, 2, "透明_input_21_2_1"));
    mark();
    // A plain tap instead of press(), which would step frames past the moment to be timed. The
    // check waits for the flash of this fourth press, so the sound comes at 0.1 s and not at once.
    ASSERT_NO_FATAL_FAILURE(tap("透明_input_21_1"));
    expectAt(until([&] { return soundCount("true") == 1; }), 0.1, "true");
    EXPECT_TRUE(GameStat::get状態("proc52_1入力成功", false));
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_FALSE(active("透明_lock_input_21"));
    // The buttons come back one frame after the check, although the close button and the lock zone
    // remain off.
    engine.step();
    for (const std::string& z : l.allZones()) EXPECT_TRUE(active(z)) << z;
    // All times count from the last tap, so the 0.1 s of its flash is added to the opening: close
    // at 1.4 s, box at 2.7 s, item zone at 3.2 s.
    expectAt(until([&] { return upNow().empty(); }), 0.1 + 1.3, "close");
    expectAt(until([&] { return !shown("box21_cl"); }), 0.1 + 2.6, "reveal");
    expectAt(until([&] { return active("透明_box21_itm"); }), 0.1 + 3.1, "end");
    EXPECT_TRUE(active("閉じるボタン"));
    EXPECT_EQ(soundCount("false"), 0u);
}

// Press pictures instead of a flash cover; the press that starts the check leaves its zone off;
// the row's own right answer runs as written.
TEST_F(LockKindsTest, PressPicturesShowForTheirPressAndTheCheckingPressStaysOff) {
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    const SequenceLock& l = sequence(12);
    ASSERT_NO_FATAL_FAILURE(tap("透明_tansu_right_3"));
    ASSERT_EQ(upNow(), "lock_input_12_ex");
    ASSERT_NO_FATAL_FAILURE(tap("透明_input_12_1"));
    EXPECT_TRUE(shown("input_12_a"));
    EXPECT_FALSE(shown("input_12_b"));
    // pressPicture switches off just the pressed zone. The other button stays tappable during the
    // picture.
    EXPECT_FALSE(active("透明_input_12_1"));
    EXPECT_TRUE(active("透明_input_12_2"));
    mark();
    expectAt(until([&] { return !shown("input_12_a"); }), 0.2, "picture");
    EXPECT_TRUE(active("透明_input_12_1"));

    // 1, 2, 1, 2 after that first 1 made four: wrong, with the red cover of the row's naming.
    ASSERT_NO_FATAL_FAILURE(pressButtons(l, {2, 1}));
    ASSERT_NO_FATAL_FAILURE(tap("透明_input_12_2"));
    // The picture ends at 0.2 s and the check follows it, so at 0.25 s the red cover is up. The
    // further 0.2 s below goes past the end of the flash.
    engine.stepSeconds(0.25);
    EXPECT_EQ(soundCount("false"), 1u);
    EXPECT_TRUE(shown("透明_err_red_12"));
    EXPECT_FALSE(active("透明_input_12_2"));  // the checking press's zone stays as the flash leaves it
    engine.stepSeconds(0.2);
    EXPECT_TRUE(active("透明_input_12_1"));
    EXPECT_TRUE(active("透明_input_12_2"));

    ASSERT_NO_FATAL_FAILURE(pressButtons(l, {2, 2, 1}));
    ASSERT_NO_FATAL_FAILURE(tap("透明_input_12_2"));
    mark();
    // The check runs when the picture's 0.2 s are over. The times below add the waits of the row's
    // own steps to that: 1.5, then 1.3, then 0.5, which gives 1.7, 3.0 and 3.5 s.
    expectAt(until([&] { return soundCount("true") == 1; }), 0.2, "true");
    EXPECT_TRUE(GameStat::get状態("proc_Ex_14入力成功", false));
    engine.step();
    EXPECT_FALSE(active("透明_input_12_1"));
    EXPECT_FALSE(active("透明_input_12_2"));
    EXPECT_FALSE(active("透明_tansu_right_3"));
    EXPECT_TRUE(active("閉じるボタン"));  // this lock's right answer keeps the close button
    expectAt(until([&] { return upNow().empty(); }), 0.2 + 1.5, "close");
    expectAt(until([&] { return !shown("tansu_right_cl02"); }), 0.2 + 2.8, "lid");
    expectAt(until([&] { return active("透明_tansu_right_4"); }), 0.2 + 3.3, "end");
    EXPECT_TRUE(active("閉じるボタン"));
}

// A path on a wall view: both arrows off through every press and after the last; the right path
// opens the all-clear; a wrong one is a game over with the trap keys last, and no sound of its own.
TEST_F(LockKindsTest, APathEndsAtTheAllClearOrAtAGameOver) {
    struct Case {
        std::vector<int> path;
        bool right;
    };
    // One wrong path fails at its last press and one at its first. Both are played to the end,
    // because the lock compares nothing until the fourth press.
    const Case cases[] = {{{2, 2, 1, 2}, true}, {{2, 2, 1, 1}, false}, {{1, 2, 1, 2}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right ? "right path" : "wrong path");
        GameStat::allclear();
        // Set before the load so that the game over has something to clear: its ending writes
        // false to this key. On the right path the same key must keep its true.
        GameStat::set状態("ex1_err", true);
        ASSERT_NO_FATAL_FAILURE(enterPresses());
        const SequenceLock& l = sequence(42);
        ASSERT_NO_FATAL_FAILURE(tap("透明_ex06_門_2"));
        EXPECT_EQ(wallNow(), "ex42");
        EXPECT_EQ(l.入力テキスト0(), 0);
        for (size_t i = 0; i < c.path.size(); ++i) {
            const std::string arrow = kArrows[c.path[i] - 1];
            // The clock starts after the tap and again for each press, so the three times inside
            // the loop are the same for all four presses.
            ASSERT_NO_FATAL_FAILURE(tap(arrow));
            mark();
            // Presses never overlap: both arrows are off for the whole press.
            auto bothOff = [&] { ASSERT_FALSE(active("透明_ex42_左") || active("透明_ex42_右")) << engine.time() - t0; };
            const std::string frame = c.path[i] == 1 ? "lock_e_ani01_hidari" : "lock_e_ani01_migi";
            expectAt(until([&] { return shown("lock_e_ani00"); }, bothOff), 0.3, "first frame");
            expectAt(until([&] { return shown(frame); }, bothOff), 0.6, "arrow frame");
            expectAt(until([&] { return !shown(frame); }, bothOff), 0.9, "press end");
            // This holds after the last press of a wrong path as well: the check has already put
            // the count to zero there, but the slot keeps what was pressed.
            EXPECT_EQ(l.配列()[i + 1], c.path[i]);
            // The arrows return between presses but not after the fourth, because the row's
            // backAfterCheck is false. The player cannot press on while the ending runs.
            if (i + 1 < c.path.size()) {
                EXPECT_TRUE(active("透明_ex42_左") && active("透明_ex42_右"));
            }
        }
        // Starts the clock again at the check, so the ending times are those of the right and
        // wrong steps alone. For a wrong path they are 1, then 2.5 after the wait of 1.5, then 3
        // and 3.5 after the two frames of 0.5.
        mark();
        auto arrowsOff = [&] { ASSERT_FALSE(active("透明_ex42_左") || active("透明_ex42_右")) << engine.time() - t0; };
        if (c.right) {
            EXPECT_EQ(sounds().back(), "true");
            expectAt(until([&] { return wallNow() == "ex_09"; }, arrowsOff), 1.5, "ending view");
            EXPECT_TRUE(active("透明_オールクリア"));
            EXPECT_FALSE(active("透明_ゲームオーバー_15"));
            EXPECT_TRUE(GameStat::get状態("ex1_err", false));  // no key written
            EXPECT_FALSE(GameStat::get状態("ex6_err", false));
        } else {
            EXPECT_EQ(soundCount("true") + soundCount("false"), 0u);
            EXPECT_EQ(l.入力テキスト0(), 0);
            expectAt(until([&] { return wallNow() == "ex_09"; }, arrowsOff), 1, "ending view");
            EXPECT_TRUE(shown("ex_09_ani00"));
            expectAt(until([&] { return shown("obj_ex_09_ani01"); }, arrowsOff), 2.5, "frame 1");
            expectAt(until([&] { return shown("obj_ex_09_ani02"); }, arrowsOff), 3, "frame 2");
            // The second frame is up but the game over zone is not, and the key still has its old
            // value. Both change together 0.5 s later.
            EXPECT_FALSE(active("透明_ゲームオーバー_15"));
            EXPECT_TRUE(GameStat::get状態("ex1_err", false));
            expectAt(until([&] { return active("透明_ゲームオーバー_15"); }, arrowsOff), 3.5, "game over");
            // Read with true as the fallback, so the check passes only if false was really stored.
            // The check of ex6_err uses false for the same reason.
            EXPECT_FALSE(GameStat::get状態("ex1_err", true));
            EXPECT_TRUE(GameStat::get状態("ex6_err", false));
            EXPECT_FALSE(active("透明_オールクリア"));
            EXPECT_FALSE(active("閉じるボタン"));
        }
        // Time enough for late steps to run, so arrows or a sound that came after the ending would
        // be noticed.
        engine.stepSeconds(3);
        EXPECT_FALSE(active("透明_ex42_左") || active("透明_ex42_右"));
        EXPECT_EQ(soundCount("true") + soundCount("false"), c.right ? 1u : 0u);
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
}

// The lever: the opener puts it to position 1 and zeroes the count; a move it cannot make is no
// press; the fourteenth real move checks within its own tap.
TEST_F(LockKindsTest, TheLeverCountsRealMovesAndChecksOnTheLast) {
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    const SequenceLock& l = sequence(10);
    // Lists every position picture that is shown. A lever drawn in two places or in none fails the
    // comparison.
    auto position = [&] {
        Names on;
        for (int p = 1; p <= 5; ++p)
            if (shown("lock_10_" + std::to_string(p))) on.push_back(std::to_string(p));
        return on;
    };
    // The scene draws the lever at position 3 until the close-up is opened. This makes the reset
    // to 1 by the opener visible.
    EXPECT_EQ(position(), Names{"3"});
    base()->セリフ表示中 = true;
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10"));
    EXPECT_FALSE(base()->セリフ表示中);
    EXPECT_EQ(upNow(), "lock_10");
    EXPECT_EQ(position(), Names{"1"});

    // At position 1 the lever cannot move toward 1: no sound, no count.
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_1"));
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(l.入力テキスト0(), 0);

    // The position after each move of kLeverAnswer, starting at 1. The sixth move reaches 5, the
    // far end.
    const Names path{"2", "3", "2", "3", "4", "5", "4", "3", "2", "1", "2", "3", "4", "3"};
    for (size_t i = 0; i < kLeverAnswer.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        clearSounds();
        ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_" + std::to_string(kLeverAnswer[i])));
        EXPECT_EQ(position(), Names{path[i]});
        EXPECT_EQ(l.配列()[i + 1], kLeverAnswer[i]);
        // The check belongs to the tap of the last move, so both sounds are there before a frame
        // is stepped. A button lock would first wait for its press to end.
        EXPECT_EQ(sounds(), i + 1 < kLeverAnswer.size() ? Names{"push"} : (Names{"push", "true"}));
        // Happens once, after move 6. The lever cannot go beyond 5, so the count must stay at 6;
        // if the refused move counted, the rest of the answer would be off by one.
        if (path[i] == "5") {
            ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_2"));  // the far end: nothing
            EXPECT_EQ(l.入力テキスト0(), static_cast<int>(i + 1));
            EXPECT_EQ(position(), Names{"5"});
        }
    }
    EXPECT_TRUE(GameStat::get状態("proc_54_入力成功", false));
    EXPECT_FALSE(active("透明_lock_10"));
    EXPECT_FALSE(active("透明_14_cen_パイプ"));
    EXPECT_FALSE(active("閉じるボタン"));

    // Until the close the lever still moves: counted on from 15, no second check.
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_2"));
    EXPECT_EQ(l.入力テキスト0(), 15);
    EXPECT_EQ(l.配列()[15], 2);
    mark();
    expectAt(until([&] { return upNow().empty(); }), 1.5, "close");
    expectAt(until([&] { return shown("pipe_ani00"); }), 2.8, "pipe");
    expectAt(until([&] { return active("透明_pipe_itm"); }), 3.8, "end");
    EXPECT_EQ(room().help_str, "5004");
    EXPECT_EQ(soundCount("true"), 1u);
    EXPECT_EQ(soundCount("false"), 0u);

    // Derived redraw, replayed by the next load.
    EXPECT_EQ(l.redrawSteps(), (Steps{S::off("透明_lock_10"), S::off("透明_lock_10"), S::off("透明_14_cen_パイプ"),
                                      S::hide("pipe_cl"), S::show("pipe_ani00"), S::on("透明_pipe_itm"), S::hint("5004")}));
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    EXPECT_FALSE(active("透明_lock_10"));
    EXPECT_FALSE(active("透明_14_cen_パイプ"));
    EXPECT_TRUE(active("透明_pipe_itm"));
    EXPECT_EQ(room().help_str, "5004");
}

// A wrong lever answer: "false", the count zero at once, the lever back at 1 after 0.3 s; a move in
// between is refused, so the next attempt starts clean. Reopening the close-up starts over too.
TEST_F(LockKindsTest, AWrongLeverAnswerOrAReopeningPutsTheLeverBack) {
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    const SequenceLock& l = sequence(10);
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10"));
    // Seven times up and down makes fourteen moves, enough to start the check, and leaves the
    // lever at position 1. The answer already differs at the second move, where it wants 2.
    for (int i = 0; i < 7; ++i) ASSERT_NO_FATAL_FAILURE(taps({"透明_lock_10_2", "透明_lock_10_1"}));
    EXPECT_EQ(sounds().back(), "false");
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_TRUE(shown("lock_10_1"));
    clearSounds();
    mark();
    // The tap itself is accepted, as tap() asserts; it is the lock that refuses the move. Hence
    // the checks on count, picture and sound.
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_2"));  // during the pause: no move
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_TRUE(shown("lock_10_1"));
    EXPECT_FALSE(shown("lock_10_2"));
    EXPECT_TRUE(sounds().empty());
    // Every move within the pause is refused; the first after it counts as move 1.
    until([&] { return engine.time() - t0 > 0.3 + 2 * engine.deltaTime(); },
          [&] {
              if (engine.time() - t0 < 0.3 - 1e-6) {
                  engine.tap("透明_lock_10_2");
                  EXPECT_EQ(l.入力テキスト0(), 0);
              }
          });
    EXPECT_TRUE(shown("lock_10_1"));
    EXPECT_TRUE(sounds().empty());
    // Counted as move 1 and stored in slot 1. A refused tap that had slipped in would show here as
    // a higher count.
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_2"));
    EXPECT_EQ(l.入力テキスト0(), 1);
    EXPECT_TRUE(shown("lock_10_2"));
    EXPECT_EQ(l.配列()[1], 2);
    EXPECT_FALSE(GameStat::get状態("proc_54_入力成功", false));
    // The attempt begun after the reset is checked on its own fourteen moves: wrong again.
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_1"));
    for (int i = 0; i < 6; ++i) ASSERT_NO_FATAL_FAILURE(taps({"透明_lock_10_2", "透明_lock_10_1"}));
    EXPECT_EQ(sounds().back(), "false");
    // Half a second at 60 frames a second, which is past the 0.3 s pause, so the moves below are
    // accepted.
    for (int i = 0; i < 30; ++i) engine.step();
    EXPECT_TRUE(shown("lock_10_1"));

    // Three moves up leave the lever at position 4 with an unfinished count. Reopening must clear
    // both, otherwise the full answer entered below would be checked too early and from the wrong
    // place.
    ASSERT_NO_FATAL_FAILURE(taps({"透明_lock_10_2", "透明_lock_10_2", "透明_lock_10_2"}));
    ASSERT_NO_FATAL_FAILURE(tap("閉じるボタン"));
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10"));
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_TRUE(shown("lock_10_1"));
    EXPECT_FALSE(shown("lock_10_4"));
    for (int k : kLeverAnswer) ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_" + std::to_string(k)));
    EXPECT_EQ(sounds().back(), "true");
}

// After a right answer the lever moves on until the close: the count stops at the buffer's last
// slot and nothing is written past it.
TEST_F(LockKindsTest, LeverMovesPastTheBufferAreNoMoves) {
    ASSERT_NO_FATAL_FAILURE(enterPresses());
    const SequenceLock& l = sequence(10);
    ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10"));
    // Ends at position 3, so the alternating taps below swing between 4 and 3. None of them meets
    // an end of the lever, which leaves the full buffer as the sole reason for a move to be
    // refused.
    for (int k : kLeverAnswer) ASSERT_NO_FATAL_FAILURE(tap("透明_lock_10_" + std::to_string(k)));
    int moves = 0;
    // No frame is stepped in the loop, so the pending close cannot end it early. The sum counts
    // taps that the engine accepts, including those after which the lever no longer moves.
    for (int i = 0; i < 200; ++i) moves += engine.tap(i % 2 ? "透明_lock_10_1" : "透明_lock_10_2") ? 1 : 0;
    EXPECT_EQ(moves, 200);
    // The highest usable slot is kSlots - 1, since slot 0 is not used for a press and must stay 0.
    // The push count equals the count of moves, so a move past the buffer is silent too.
    EXPECT_EQ(l.入力テキスト0(), SequenceLock::kSlots - 1);
    EXPECT_EQ(soundCount("push"), static_cast<size_t>(SequenceLock::kSlots - 1));
    EXPECT_EQ(l.配列()[0], 0);
    EXPECT_EQ(soundCount("true") + soundCount("false"), 1u);
}

// ---------------------------------------------------------------- rows and names

// What the locks note for the room check is what their scenes hold.
TEST_F(LockKindsTest, EveryNameTheLocksNoteIsInTheirScene) {
    // Each of these is in the scene of one of the two rooms, and noted there.
    const Names samples{"透明_lock_o_16", "lock_o_16_6", "lock_c_16", "透明_13_center", "透明_input_21_1_3", "lock_10_5",
                        "透明_ex42_右", "obj_ex_09_ani02", "透明_ゲームオーバー_15", "input_12_b"};
    // Names are struck off as a room's scene turns out to hold them. Whatever is left after both
    // rooms is a sample found in neither.
    Names unseen = samples;
    for (bool dials : {true, false}) {
        SCOPED_TRACE(dials ? "dials" : "presses");
        ASSERT_NO_FATAL_FAILURE(dials ? enterDials() : enterPresses());
        Names missing;
        // named() gives the names the room's locks have noted. A name without an object in the
        // scene would make a step act on nothing, so all of them are gathered and shown in one
        // failure.
        for (const std::string& n : room().named().objects)
            if (!SceneObject::Find(n)) missing.push_back(n);
        EXPECT_TRUE(missing.empty()) << joined(missing);
        // Guards the check above, which would pass for an empty set as well.
        EXPECT_GT(room().named().objects.size(), 40u);
        // The reverse direction: a sample object in the scene must also be among the noted names.
        // Samples of the other room are skipped here.
        for (const std::string& n : samples)
            if (SceneObject::Find(n)) {
                EXPECT_TRUE(room().named().objects.count(n)) << n;
                std::erase(unseen, n);
            }
        for (const std::string& n : room().named().sounds) EXPECT_TRUE(Audio::player()->hasItem(n)) << n;
    }
    EXPECT_TRUE(unseen.empty()) << "in neither room's scene: " << joined(unseen);
}

// Places in a form are filled in as follows: {N} is the lock number as it is and {NN} the same
// with two digits, so 7 gives 7 and 07; {D} is the dial or button and {F} the face. A form without
// {F} ignores the face, as lock_c_16 shows.
TEST(LockFormsTest, EachRoomsNamesComeFromItsForms) {
    const LockNaming ex = kEx.naming, panel = kPanel.naming, switches = kSwitches.naming;
    const LockNaming st1 = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc_Ex_", 1);
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {ex.lockZone(8), "透明_lock_input_08_ex"}, {ex.closeUp(7), "lock_input_07_ex"},
        {ex.face(8, 2, 3), "input_08_2_3"},        {ex.confirmButton(8), "btn_input_08"},
        {panel.lockZone(11), "透明_lock_11"},      {panel.dialZone(11, 16), "透明_lock_o_16"},
        {panel.face(11, 12, 5), "lock_o_12_5"},    {switches.closeUp(1), "input_ex01"},
        {switches.face(1, 16, 0), "lock_c_16"},    {switches.confirmButton(1), "btn_input_ex1"},
        {st1.face(24, 1, 0), "input_24_1_0"},      {st1.highlight(21, 4), "半透明_input_21_4"},
        {kPath.naming.buttonZone(42, 1), "透明_ex42_左"}, {kPath.naming.buttonZone(42, 2), "透明_ex42_右"},
        {kLever.naming.buttonZone(10, 2), "透明_lock_10_2"}, {kPictures.naming.lockZone(12), "透明_tansu_right_3"},
        {LockNaming{.lockZoneForm = "透明_lock_{N}_{NN}"}.lockZone(7), "透明_lock_7_07"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A row broken one way, and the fault it is refused with.
template <class Row>
struct Broken {
    // Shown as the trace of a failing case.
    const char* what;
    Row base;
    // Changes a copy of the base row in place, so the shared constant rows stay as they are for
    // the other cases.
    std::function<void(Row&)> breakIt;
    const char* fault;
};

// Each base row is accepted; each broken one gives exactly its fault and is refused at construction.
template <class Lock, class Row>
void expectRefused(const std::vector<Broken<Row>>& cases) {
    // One room serves for all cases. The constructor wants a room even though it is expected to
    // throw.
    auto room = std::make_shared<testsupport::EmptyRoom>();
    for (const Broken<Row>& c : cases) {
        SCOPED_TRACE(c.what);
        // The base must have no problems of its own, otherwise the fault found below might not
        // come from the change.
        ASSERT_TRUE(Lock::problems(c.base).empty()) << joined(Lock::problems(c.base));
        Row row = c.base;
        c.breakIt(row);
        // Exactly one fault is expected, so a change must not break a second rule on the way. That
        // is why the case without switches also empties the answer, which would otherwise be too
        // long.
        EXPECT_EQ(Lock::problems(row), Names{c.fault});
        // problems() reports and the constructor refuses. Both are checked, so a lock that was
        // built without asking problems() would fail here.
        EXPECT_THROW((void)Lock(row, *room), std::invalid_argument);
    }
}

TEST(DialKindRowTest, ABrokenKindIsRefusedWithItsFault) {
    using R = DialLockRow;
    // The types are written out because a braced list gives the compiler nothing to deduce them
    // from. Faults count from 1 while the rows count from 0: answer[4] is switch 5. In kPanel,
    // opening[4] is the step that pushes the room behind the door and brings the close button
    // back; plain showTop does not.
    expectRefused<DialLock, R>({
        {"a switch lock with faces", kSwitches, [](R& r) { r.faces = {1, 2}; }, "a switch lock has no faces"},
        {"a switch half on", kSwitches, [](R& r) { r.answer[4] = 2; }, "switch 5 wants 2, not 1 (on) or 0 (off)"},
        {"a switch missing", kSwitches, [](R& r) { r.answer.pop_back(); }, "15 answers for 16 switches"},
        {"switch pictures with faces", kSwitches, [](R& r) { r.naming.faceForm = "lock_c_{D}_{F}"; },
         "the switch pictures \"lock_c_{D}_{F}\" carry a {F}"},
        {"no switches", kSwitches, [](R& r) { r.dials = 0; r.answer.clear(); }, "no switches"},
        {"dials sharing one zone", kPanel, [](R& r) { r.naming.dialZoneForm = "透明_lock_o"; },
         "the dial zones \"透明_lock_o\" carry no {D}"},
        {"faces without their number", kEx, [](R& r) { r.naming.faceForm = "input_{NN}_{D}"; },
         "the faces \"input_{NN}_{D}\" carry no {F}"},
        {"no confirm button", kEx, [](R& r) { r.naming.confirmForm.clear(); }, "no confirm button named"},
        {"no switch pictures", kSwitches, [](R& r) { r.naming.faceForm.clear(); }, "no switch pictures named"},
        {"no dial zones", kPanel, [](R& r) { r.naming.dialZoneForm.clear(); }, "no dial zones named"},
        {"a negative close pause", kPanel, [](R& r) { r.closePause = -1; }, "negative close pause"},
        {"a door without a name", kPanel, [](R& r) { r.alsoOff.push_back(""); }, "a zone switched off without a name"},
        {"the room behind pushed without its close button", kPanel, [](R& r) { r.opening[4] = S::showTop("up_13_room"); },
         "the opening does not switch \"閉じるボタン\" on after its last wait"},
    });
}

TEST(SequenceKindRowTest, ABrokenKindIsRefusedWithItsFault) {
    using R = SequenceLockRow;
    // arrowPress gives nine steps, so a wait added to press[1] is step 10 of press 2. The empty
    // press lists given to the lever match its two buttons in number, so the fault reported is
    // that a lever has such lists at all.
    expectRefused<SequenceLock, R>({
        {"a lever of three buttons", kLever, [](R& r) { r.buttons = 3; }, "a lever has two buttons, not 3"},
        {"a lever with press steps", kLever, [](R& r) { r.press = {{}, {}}; },
         "a lever moves: no press steps, back steps or further zones"},
        {"a lever of one position", kLever, [](R& r) { r.lever.positions.resize(1); }, "a lever of one position"},
        {"press steps for one button of two", kPictures, [](R& r) { r.press.pop_back(); }, "1 press step lists for 2 buttons"},
        {"back steps for three buttons of two", kPath, [](R& r) { r.back.push_back({}); }, "3 back step lists for 2 buttons"},
        {"further zones for four buttons of three", kFurther, [](R& r) { r.alsoZones.resize(4); },
         "4 lists of further zones for 3 buttons"},
        {"a further zone without a name", kFurther, [](R& r) { r.alsoZones[1].push_back(""); }, "a further zone without a name"},
        {"three arrows named for two", kPath, [](R& r) { r.naming.buttonNames.push_back("透明_ex42_上"); },
         "3 button names for 2 buttons"},
        {"buttons sharing one zone", kPictures, [](R& r) { r.naming.buttonForm = "透明_input_12"; },
         "the buttons \"透明_input_12\" carry no {D}"},
        {"flash covers sharing one picture", kFurther, [](R& r) { r.naming.highlightForm = "半透明_input"; },
         "the flash covers \"半透明_input\" carry no {D}"},
        {"no buttons", kLever, [](R& r) { r.naming.buttonForm.clear(); }, "no buttons named"},
        {"no flash covers", kFurther, [](R& r) { r.naming.highlightForm.clear(); }, "no flash covers named"},
        {"no red cover", kPictures, [](R& r) { r.naming.errorForm.clear(); }, "no red cover named"},
        {"the standard answer without a key", kFurther, [](R& r) { r.key.clear(); }, "no key"},
        {"a wait in a press that cannot be", kPath, [](R& r) { r.press[1].push_back(S::wait(-1)); },
         "press 2 step 10: the wait is negative"},
    });
}

// A lock with its own right answer needs no key, lid or item zone, and then has nothing to redraw.
TEST(SequenceKindRowTest, APathWithItsOwnAnswersNeedsNoKeyOrReveal) {
    // Building the two locks below is a check in itself, since a refused row would throw.
    auto room = std::make_shared<testsupport::EmptyRoom>();
    EXPECT_TRUE(kPath.key.empty() && kPath.lid.empty() && kPath.itemZone.empty());
    EXPECT_TRUE(SequenceLock::problems(kPath).empty());
    EXPECT_FALSE(SequenceLock(kPath, *room).savesKey());
    // The lever also has its own right answer, but it has a key too. It is the key that decides
    // whether a lock is saved and redrawn.
    EXPECT_TRUE(SequenceLock(kLever, *room).savesKey());
}

}  // namespace
