/*
 * Runs sequence locks, keypads that open when their buttons are pressed in the right order, inside
 * a stepped engine and checks what a player would hear, see and be able to tap. A fixture room
 * builds its locks from static rows and callbacks, so a test sets those statics first and then
 * loads a scene through enter(), which waits for the room's redraw. Taps then go in by zone name,
 * the engine is stepped until a condition holds, and the outcome is read from sounds, pictures,
 * zones, the lock's counter and buffer, and the saved keys. Times are read from the engine's
 * clock, with a tolerance counted in frames.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/ShellTypes.h"
#include "shell/stage/gamebase.h"
#include "stages/st0/st0SequenceLocks.h"
#include "stages/template/SequenceLock.h"
#include "stages/template/StageScript.h"
#include "tests/support/StageWorld.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using stagekit::Binding;
using stagekit::LockNaming;
using stagekit::PlainHandler;
using stagekit::SequenceHandler;
using stagekit::SequenceLock;
using stagekit::SequenceLockRow;

namespace {

using LockEntry = SequenceLockRow;

// The fixture rooms' script: shows the wall, binds its look-closers and its locks, and replays the
// solved locks, the way a room does.
class キーパッド部屋 : public stagekit::StageScript {
public:
    // Set in awake() and read by the fixture's room(). The scene loader creates the room, so a
    // test has no other handle on it.
    static inline キーパッド部屋* last = nullptr;
    // Rows for the next room. They are static because the component factory takes no arguments,
    // and a change reaches a room only through a new load.
    static inline std::vector<LockEntry> entries;
    static inline std::vector<std::pair<std::string, std::string>> lookClosers;  // zone, close-up
    // One count shared by the callbacks of all locks in the room, so a test that expects 1 has to
    // zero it first.
    static inline int afterOpens = 0;
    // Grows by one per finished redraw and is not reset between tests. enter() compares it with
    // the value it had before the load.
    static inline int setups = 0;

    // Filled by bindings() and read by redrawBlocks(), in the same order as entries, so lock(i)
    // belongs to row i.
    std::vector<SequenceLock> locks;
    bool ready = false;

    // On: the room keeps its locks' keys under its own scene name, as a stage sharing them would.
    static inline std::set<std::string> sharedKeys = {};
    static stagekit::RoomInfo info() {
        stagekit::RoomInfo r{.stage = "0",
                             .itemFolder = "02_up2/",
                             .firstHint = "1001",
                             .firstView = {stagekit::Step::wall("bg_01")}};
        // Copied while the room is being constructed, so a test must set sharedKeys before the
        // load that should use it.
        r.sharedKeys = sharedKeys;
        return r;
    }
    キーパッド部屋() : StageScript(info()) {}

    void awake() override {
        last = this;
        StageScript::awake();
    }
    void onDestroy() override {
        // When the next room wakes before this one is destroyed, last already points to the new
        // room and must not be cleared.
        if (last == this) last = nullptr;
    }

protected:
    // Creates the locks as well as binding them. It has to run before redrawBlocks(), which would
    // otherwise find no locks and return nothing to redraw.
    stagekit::Bindings bindings() override {
        stagekit::Bindings b;
        for (auto& [zone, view] : lookClosers) append(b, lookCloser({zone, view}));
        for (auto& entry : entries) {
            // The lock works on this room, and its callback lets a test count how often an opening
            // ran to its end.
            locks.emplace_back(entry, *this, [] { ++afterOpens; });
            append(b, locks.back().bindings());
        }
        return b;
    }
    stagekit::RedrawBlocks redrawBlocks() override {
        stagekit::RedrawBlocks out;
        for (auto& lock : locks) out.push_back(lock.redrawBlock());
        return out;
    }
    // Tells enter() that the room is ready: the flag belongs to this room, while the count tells a
    // new redraw from an earlier one.
    void afterRedraw() override {
        ready = true;
        ++setups;
    }
};

// The fixture's locks: on the wall, st0's naming with an item behind a lid; in the shelf's
// close-up, stage 1's naming with a cover over a look-closer and a shorter highlight.
const LockNaming kSt1 = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc_Ex_", 1);
// Lock 1 has four buttons, the answer 3, 1, 4, 1 and a highlight of 0.1 seconds. Button 1 occurs
// twice and button 2 not at all, which leaves 2 as a press that is wrong in any slot.
const SequenceLockRow kWallRow{1, 4, {3, 1, 4, 1}, 0.1, "proc_1入力成功", "box01_cl", "box01_itm", "透明_box01_itm",
                               st0LockNaming()};
// The empty string is the item picture: this lock uncovers a zone without showing a picture, so
// the tests skip the picture checks for it.
const SequenceLockRow kShelfRow{2, 2, {2, 1, 2}, 0.05, "proc_Ex_5入力成功", "shelf_fuse_cl", "", "透明_shelf_fuse", kSt1};
const std::vector<LockEntry> kFixtureLocks{kWallRow, kShelfRow};

using testsupport::TempFolder;

// st0's keypads as its table gives them, kept apart from the room's rows so each checks the other.
struct St0Keypad {
    int lock;
    int buttons;
    std::vector<int> answer;
    const char* key;
    const char* lid;
    const char* item;
    const char* itemZone;
};
const St0Keypad kSt0Table[] = {
    {3, 4, {2, 3, 1, 4}, "proc_3入力成功", "02_left_tana_cl_right_ue", "02_left_tana_cl_right_ue_itm",
     "透明_02_left_tana_cl_right_ue_itm"},
    {6, 2, {1, 1, 2, 2, 1, 2, 1}, "proc_6入力成功", "02_left_tana_cl_left_ue02", "02_left_tana_cl_left_ue02_itm",
     "透明_02_left_tana_cl_left_ue02_itm"},
    {7, 2, {2, 1, 2, 2, 2, 1, 2}, "proc_7入力成功", "03_right_desk_cl02", "03_right_desk_itm02",
     "透明_03_right_desk_itm02"},
    {18, 2, {1, 2, 1, 1, 2, 2, 2, 1}, "proc_18入力成功", "02_left_tana_cl_right_shita02",
     "02_left_tana_cl_right_shita02_itm", "透明_02_left_tana_cl_right_shita02_itm"},
};

// Pads to two digits, as the zone and view names need: 3 gives "03" and 18 gives "18".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A room holding st0's four keypads under the names its table spells out, written by hand here.
std::string st0KeypadRoom() {
    std::ostringstream wall, ups;
    int i = 0;
    for (const St0Keypad& k : kSt0Table) {
        // Spreads the four keypads evenly around the centre, at x = -225, -75, 75 and 225. The 150
        // step is wider than the 120 wide zones, so neighbours do not overlap.
        const std::string nn = two(k.lock), x = std::to_string(-225 + 150 * i++);
        // The item picture and its zone sit where the lid is but start hidden, and the zone also
        // starts untappable. Opening the lock has to change all three.
        wall << "<img name=\"" << k.lid << "\" x=\"" << x << "\" y=\"250\" w=\"120\" h=\"120\"/>"
             << "<img name=\"" << k.item << "\" c=\"初期状態\" 表示可=\"0\" x=\"" << x << "\" y=\"250\" w=\"80\" h=\"80\"/>"
             << "<zone name=\"" << k.itemZone << "\" c=\"初期状態\" 表示可=\"0\" タップ可=\"0\" x=\"" << x
             << "\" y=\"250\" w=\"80\" h=\"80\"/>"
             << "<zone name=\"透明_input_" << nn << "\" x=\"" << x << "\" y=\"0\" w=\"120\" h=\"120\"/>";
        // The close-up holds one zone and one hidden highlight per button at the same spot. With
        // four buttons they stand at x = -150, 0, 150 and 300.
        ups << "<view name=\"input_" << nn << "\">";
        for (int b = 1; b <= k.buttons; ++b) {
            const std::string bx = std::to_string(-300 + 150 * b);
            ups << "<zone name=\"透明_input_" << nn << "_" << b << "\" x=\"" << bx << "\" w=\"120\" h=\"120\"/>"
                << "<img name=\"半透明_input_" << nn << "_" << b << "\" c=\"初期状態\" 表示可=\"0\" hit=\"0\" x=\"" << bx
                << "\" w=\"120\" h=\"120\"/>";
        }
        ups << "<img name=\"透明_err_red_" << nn << "\" c=\"初期状態\" 表示可=\"0\" hit=\"0\" fill=\"1\"/></view>";
    }
    // The last element carries the component name that SetUp() registers, which is what puts the
    // room script into this scene.
    return "<scene><canvas name=\"壁Canvas\" c=\"GameCanvas\" 表示レイヤー順=\"0\"><views name=\"Views\">"
           "<view name=\"bg_01\">" + wall.str() + "</view></views></canvas>"
           "<canvas name=\"アップCanvas\" c=\"GameCanvas\" 表示レイヤー順=\"10\"><upviews name=\"UpViews\">" + ups.str() +
           "</upviews></canvas><canvas name=\"ヒントCanvas\" c=\"GameCanvas\" 表示レイヤー順=\"15\">"
           "<button name=\"HELPTESTボタン\" anchor=\"1,1\" x=\"-180\" y=\"-60\" w=\"100\" h=\"100\"/></canvas>"
           "<e name=\"キーパッド部屋\" c=\"キーパッド部屋\"/></scene>";
}

// The shipped environment, front layer, item box and shell buttons over a keypad room.
class SequenceLockTest : public testsupport::StageWorld {
protected:
    // The order matters: the room's component is registered and the statics are reset before the
    // world opens and scenes can be built from them. The statics outlive a test, so values left by
    // the previous one would leak in here.
    void SetUp() override {
        registerShellTypes();
        SceneFile::registerComponent("キーパッド部屋", [](Element& e, Attrs&) { e.getOrAddComponent<キーパッド部屋>(); });
        Log::clear();
        キーパッド部屋::afterOpens = 0;
        キーパッド部屋::sharedKeys = {};
        キーパッド部屋::lookClosers = {{"透明_up_shelf", "up_shelf"}};

        std::ofstream(assets.path() / "pictures.xml") << "<pictures/>";
        openWorld(assets.path());
        // Only st0_keypads is built from the string made above. For other entries the callback
        // does nothing and returns false.
        shareScenes({"kit_sequence", "st0_keypads"}, [](Scene& s, const SceneEntry& e) {
            if (e.name != "st0_keypads") return false;
            SceneFile::build(s, st0KeypadRoom(), "st0_keypads");
            return true;
        });
        // From here on, lookups of unknown names are collected, so a test can end by requiring
        // that list to be empty.
        SceneObject::見つからない名前を記録(true);
        enterEnvironment();
        ASSERT_NE(GameStat::instance, nullptr);
    }

    // Loads the scene with these rows and steps at most 20 frames until the new room has redrawn.
    // A failed ASSERT only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well. Sounds are cleared last, so a test counts only those of its own taps.
    void enter(std::vector<LockEntry> entries, const std::string& scene = "kit_sequence") {
        キーパッド部屋::entries = std::move(entries);
        const int before = キーパッド部屋::setups;
        GameEnv::シーン移動(scene);
        for (int i = 0; i < 20 && キーパッド部屋::setups == before; ++i) engine.step();
        // Exactly one more: no redraw within the 20 frames fails here, and so does a room that set
        // itself up twice.
        ASSERT_EQ(キーパッド部屋::setups, before + 1);
        ASSERT_TRUE(room() && room()->ready);
        clearSounds();
    }
    キーパッド部屋* room() const { return キーパッド部屋::last; }
    // The reference belongs to the current room. After another enter() it must be fetched again.
    SequenceLock& lock(size_t i) const { return room()->locks.at(i); }
    std::string upNow() const { return room()->基礎->UpViews->現在のview名; }

    double frame() const { return engine.deltaTime(); }

    // Frames until cond holds: the seconds that took, or -1 when it did not hold within limit.
    double until(const std::function<bool()>& cond, double limit = 5) {
        const double t0 = engine.time();
        // The condition is tested before the first step, so one that already holds gives 0 without
        // moving the clock. A result of 0 or more therefore means that it happened in time.
        while (!cond()) {
            if (engine.time() - t0 > limit) return -1;
            engine.step();
        }
        return engine.time() - t0;
    }
    std::string zone(const SequenceLock& l, int k) const { return l.naming().buttonZone(l.row().lock, k); }
    std::string light(const SequenceLock& l, int k) const { return l.naming().highlight(l.row().lock, k); }

    // One press that does not overlap: tapped, then left until its highlight is over.
    void pressOne(const SequenceLock& l, int k) {
        // The tap in the message runs only if the first one failed, and fetches the reason for the
        // refusal.
        ASSERT_TRUE(engine.tap(zone(l, k))) << zone(l, k) << ": " << engine.tap(zone(l, k)).reason;
        // A button's zone goes off with the tap and comes back when the highlight ends, so its
        // return marks the end of the press. By then the slot is written and, for the last press
        // of an attempt, the answer is checked.
        ASSERT_GE(until([&] { return active(zone(l, k)); }), 0) << zone(l, k) << " never came back";
    }
    void pressAll(const SequenceLock& l, const std::vector<int>& buttons) {
        for (int k : buttons) ASSERT_NO_FATAL_FAILURE(pressOne(l, k));
    }
    // Both ends are included. Presses are numbered from 1, so slots(l, 1, 4) gives the first four
    // presses, and slot 0 is not used by any of them.
    std::vector<int> slots(const SequenceLock& l, int from, int to) const {
        return std::vector<int>(l.配列().begin() + from, l.配列().begin() + to + 1);
    }

    TempFolder assets;
};

// ---------------------------------------------------------------- a right answer

TEST_F(SequenceLockTest, ARightOrderSavesTheKeyClosesTheCloseUpAndOpensTheReward) {
    struct Case {
        size_t lock;
        std::vector<std::string> openTaps;
        std::string closeUp, beneath;
    };
    // The second lock sits inside another close-up, so it takes two taps to reach, and closing it
    // must lead back to up_shelf instead of the bare wall.
    const Case cases[] = {{0, {"透明_input_01"}, "input_01", ""},
                          {1, {"透明_up_shelf", "透明_lock_input_02"}, "lock_input_02", "up_shelf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeUp);
        // Wipes the keys saved by the previous case, which would otherwise load its lock as
        // already solved.
        GameStat::allclear();
        キーパッド部屋::afterOpens = 0;
        ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
        SequenceLock& l = lock(c.lock);
        const SequenceLockRow r = l.row();  // the room, and with it the lock, is loaded anew below
        const int n = static_cast<int>(r.answer.size());
        const std::string lockZone = l.naming().lockZone(r.lock);
        for (auto& t : c.openTaps) ASSERT_TRUE(engine.tap(t)) << t;
        EXPECT_EQ(upNow(), c.closeUp);
        EXPECT_EQ(l.入力テキスト0(), 0);

        // All but the last press are waited out. The last one is only tapped, so that the time
        // until the answer can be measured.
        ASSERT_NO_FATAL_FAILURE(pressAll(l, std::vector<int>(r.answer.begin(), r.answer.end() - 1)));
        const int k = r.answer.back();
        ASSERT_TRUE(engine.tap(zone(l, k)));
        // The answer is heard in the frame in which the last highlight ends.
        const double heard = until([&] { return soundCount("true") > 0; });
        EXPECT_NEAR(heard, r.highlight, frame());
        EXPECT_FALSE(shown(light(l, k)));
        const double tTrue = engine.time();
        std::vector<std::string> expected(n, "push");
        expected.push_back("true");
        EXPECT_EQ(sounds(), expected);
        EXPECT_TRUE(GameStat::get状態(r.key, false));
        EXPECT_EQ(slots(l, 1, n), r.answer);
        EXPECT_EQ(l.入力テキスト0(), n);
        EXPECT_FALSE(active("閉じるボタン"));
        EXPECT_FALSE(active(lockZone));
        // The right answer turns the buttons off, but the last one pressed comes back as its own
        // highlight ends, so it alone is on.
        for (int b = 1; b <= r.buttons; ++b) EXPECT_EQ(active(zone(l, b)), b == k) << zone(l, b);

        // The last button is on again until the close: a press counts on but checks nothing.
        ASSERT_NO_FATAL_FAILURE(pressOne(l, k));
        // For the wall lock this is a fifth press: the count goes from 4 to 5 and slot 5 receives
        // button 1.
        EXPECT_EQ(l.入力テキスト0(), n + 1);
        EXPECT_EQ(l.配列()[n + 1], k);
        EXPECT_EQ(soundCount("true") + soundCount("false"), 1u);

        // The opening runs in three timed steps: 1.3 seconds until the close-up closes, 1.3 more
        // until the lid gives way to the item, and 0.5 until the item can be taken. The extra
        // press above falls within the first wait and must not lengthen it.
        EXPECT_GE(until([&] { return upNow() != c.closeUp; }), 0);
        EXPECT_NEAR(engine.time() - tTrue, 1.3, frame());
        EXPECT_EQ(upNow(), c.beneath);
        EXPECT_FALSE(active("閉じるボタン"));  // also when the close-up beneath brought it back
        EXPECT_TRUE(shown(r.lid));
        const double tClosed = engine.time();

        EXPECT_GE(until([&] { return !shown(r.lid); }), 0);
        EXPECT_NEAR(engine.time() - tClosed, 1.3, frame());
        if (!r.itemPicture.empty()) {
            EXPECT_TRUE(shown(r.itemPicture));
        }
        EXPECT_FALSE(active(r.itemZone));
        const double tRevealed = engine.time();

        EXPECT_GE(until([&] { return active(r.itemZone); }), 0);
        EXPECT_NEAR(engine.time() - tRevealed, 0.5, frame());
        // The close button stays off through the whole opening and returns together with the
        // item's zone.
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_EQ(キーパッド部屋::afterOpens, 1);
        EXPECT_EQ(l.入力テキスト0(), n + 1);  // a right answer leaves the count
        EXPECT_TRUE(engine.tap(r.itemZone)) << engine.tap(r.itemZone).reason;
        EXPECT_FALSE(engine.check(*engine.findActive(lockZone)));

        // The next load rebuilds the solved lock from its key alone.
        ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
        // The earlier reference l died with the old room, so the lock is fetched again, while r is
        // a copy and still usable.
        SequenceLock& again = lock(c.lock);
        EXPECT_EQ(again.入力テキスト0(), 0);
        EXPECT_FALSE(active(lockZone));
        EXPECT_FALSE(shown(r.lid));
        if (!r.itemPicture.empty()) {
            EXPECT_TRUE(shown(r.itemPicture));
        }
        EXPECT_TRUE(active(r.itemZone));
        // The redraw block hangs on the same key that the right answer saved, which is how a later
        // load knows the lock is open.
        EXPECT_EQ(again.redrawBlock().flag, r.key);
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
        EXPECT_FALSE(Log::contains("timed sequence failed"));
    }
}

// ---------------------------------------------------------------- wrong answers and starting over

TEST_F(SequenceLockTest, AWrongLastPressFlashesRedAndTheCountStartsOver) {
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(0);  // 3, 1, 4, 1
    ASSERT_TRUE(engine.tap("透明_input_01"));
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {3, 1, 4}));
    // Button 2 instead of 1 makes the attempt 3, 1, 4, 2. The check comes only after the fourth
    // press, so a wrong press goes unnoticed until the attempt is full.
    ASSERT_TRUE(engine.tap(zone(l, 2)));
    EXPECT_NEAR(until([&] { return soundCount("false") == 1; }), 0.1, frame());
    const double tFalse = engine.time();
    EXPECT_EQ(sounds(), (std::vector<std::string>{"push", "push", "push", "push", "false"}));
    // The count is back at 0 as soon as the wrong answer sounds, before the red flash is over.
    // That is why a press during the flash can count as the first of the next attempt.
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_TRUE(shown("透明_err_red_01"));
    // During the flash only the button pressed last is on, for the same reason as after a right
    // answer.
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(active(zone(l, b)), b == 2) << b;
    EXPECT_FALSE(GameStat::get状態("proc_1入力成功", false));
    EXPECT_EQ(upNow(), "input_01");
    EXPECT_TRUE(active("閉じるボタン"));

    // The pressed button is on again during the flash; a press of it opens the next attempt.
    ASSERT_TRUE(engine.tap(zone(l, 2)));
    EXPECT_EQ(l.入力テキスト0(), 1);
    EXPECT_GE(until([&] { return !shown("透明_err_red_01"); }), 0);
    EXPECT_NEAR(engine.time() - tFalse, 0.1, frame());
    for (int b : {1, 3, 4}) EXPECT_TRUE(active(zone(l, b))) << b;
    // Button 2 was tapped during the flash and runs its own highlight, so it is waited for
    // separately before its slot is read.
    EXPECT_GE(until([&] { return active(zone(l, 2)); }), 0);
    EXPECT_EQ(l.配列()[1], 2);

    // With the 2 already counted, these three presses complete the attempt, which fails on its
    // first slot and gives the second "false".
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {1, 4, 1}));  // 2, 1, 4, 1
    EXPECT_EQ(soundCount("false"), 2u);
    EXPECT_EQ(l.入力テキスト0(), 0);
    // Another flash is running and keeps button 3 off, so the right order can start only once it
    // is back.
    EXPECT_GE(until([&] { return active(zone(l, 1)) && active(zone(l, 3)); }), 0);
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {3, 1, 4, 1}));
    EXPECT_EQ(soundCount("true"), 1u);
    EXPECT_EQ(soundCount("false"), 2u);
    EXPECT_TRUE(GameStat::get状態("proc_1入力成功", false));
}

TEST_F(SequenceLockTest, ReopeningTheCloseUpMidAttemptZeroesTheCounterAndKeepsTheBuffer) {
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(0);  // 3, 1, 4, 1
    ASSERT_TRUE(engine.tap("透明_input_01"));
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {3, 1}));
    ASSERT_TRUE(engine.tap("閉じるボタン"));
    EXPECT_EQ(upNow(), "");
    EXPECT_EQ(l.入力テキスト0(), 2);  // closing alone leaves the count

    ASSERT_TRUE(engine.tap("透明_input_01"));
    EXPECT_EQ(upNow(), "input_01");
    // Opening the close-up resets the count but not the buffer: 3 and 1 stay in slots 1 and 2
    // until new presses overwrite them.
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_EQ(slots(l, 1, 2), (std::vector<int>{3, 1}));
    // Counted on, these two would finish 3, 1, 4, 1.
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {4, 1}));
    EXPECT_EQ(soundCount("true") + soundCount("false"), 0u);
    EXPECT_EQ(slots(l, 1, 2), (std::vector<int>{4, 1}));
    // These are presses three and four of the new attempt, so 4, 1, 4, 1 is checked once and is
    // wrong.
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {4, 1}));
    EXPECT_EQ(soundCount("false"), 1u);
    EXPECT_GE(until([&] { return active(zone(l, 3)); }), 0);
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {3, 1, 4, 1}));
    EXPECT_EQ(soundCount("true"), 1u);
}

// ---------------------------------------------------------------- overlapping presses

// Four taps before one frame: each keeps its own slot and the attempt is checked once.
TEST_F(SequenceLockTest, ABurstOfOverlappingPressesFillsOneSlotEachAndChecksOnce) {
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(0);  // 3, 1, 4, 1
    ASSERT_TRUE(engine.tap("透明_input_01"));
    // No frame is stepped between the taps, so four highlights run at once. The slot has to be
    // fixed at the tap: if it were taken from the count when the highlight ends, all four would
    // write to slot 4.
    for (int k : {3, 1, 4, 2}) ASSERT_TRUE(engine.tap(zone(l, k))) << k;
    EXPECT_EQ(l.入力テキスト0(), 4);
    EXPECT_GE(until([&] { return soundCount("false") > 0; }), 0);
    // Runs on well past the highlights and the flash, so that a second check or a late sound would
    // show up in the counts below.
    engine.stepSeconds(1);
    EXPECT_EQ(soundCount("push"), 4u);
    EXPECT_EQ(soundCount("false"), 1u);
    EXPECT_EQ(soundCount("true"), 0u);
    EXPECT_EQ(slots(l, 1, 4), (std::vector<int>{3, 1, 4, 2}));
    // The rest of the buffer must still be zero, which shows that no press was stored past the
    // attempt.
    EXPECT_EQ(slots(l, 5, SequenceLock::kSlots - 1), std::vector<int>(SequenceLock::kSlots - 5, 0));
    EXPECT_EQ(l.入力テキスト0(), 0);
    for (int b = 1; b <= 4; ++b) EXPECT_TRUE(active(zone(l, b))) << b;
}

// Closed and opened again while a press still shows its highlight: that press belongs to the
// abandoned attempt and stores nothing, not even in the spare slot.
TEST_F(SequenceLockTest, APressOverlappingAReopeningStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(0);  // 3, 1, 4, 1
    ASSERT_TRUE(engine.tap("透明_input_01"));
    ASSERT_TRUE(engine.tap(zone(l, 2)));
    ASSERT_TRUE(engine.tap("閉じるボタン"));
    ASSERT_TRUE(engine.tap("透明_input_01"));
    EXPECT_EQ(l.入力テキスト0(), 0);
    EXPECT_GE(until([&] { return active(zone(l, 2)); }), 0);
    EXPECT_FALSE(shown(light(l, 2)));
    EXPECT_EQ(l.入力テキスト0(), 0);
    // Slot 0 is included because the count is 0 again when the highlight ends: a press stored by
    // the current count would put a 2 there.
    EXPECT_EQ(slots(l, 0, 4), (std::vector<int>{0, 0, 0, 0, 0}));
    // A full right attempt after the reopening shows that the abandoned press neither counted nor
    // shifted the new ones.
    ASSERT_NO_FATAL_FAILURE(pressAll(l, {3, 1, 4, 1}));
    EXPECT_EQ(soundCount("true"), 1u);
    EXPECT_EQ(soundCount("false"), 0u);
}

// Every reachable button tapped every frame: each check sees exactly one attempt's presses, the
// count never runs past the answer unchecked, and nothing lands beyond the attempt's slots.
TEST_F(SequenceLockTest, HammeringTheButtonsChecksEveryAttemptExactlyOnce) {
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(1);  // 2, 1, 2
    const int n = 3;
    ASSERT_TRUE(engine.tap("透明_up_shelf"));
    ASSERT_TRUE(engine.tap("透明_lock_input_02"));
    bool solved = false;
    // The limit of 240 frames ends the run if the hammering never hits the answer. If it does, the
    // loop stops when the close-up closes.
    for (int f = 0; f < 240 && upNow() == "lock_input_02"; ++f) {
        for (int k = 1; k <= 2; ++k)
            if (auto* e = engine.findActive(zone(l, k)); e && engine.check(*e)) engine.tap(*e);
        engine.step();
        solved = solved || soundCount("true") > 0;
        // After the right answer presses may count past n until the close, so the limit holds only
        // while the lock is unsolved.
        if (!solved) {
            ASSERT_LE(l.入力テキスト0(), n) << "frame " << f;
        }
    }
    // Replays the sounds in order and counts the pushes since the last check. Each "true" or
    // "false" must come after exactly three, and none may follow a "true".
    int pushes = 0, checks = 0, rights = 0;
    for (auto& s : sounds()) {
        if (s == "push") {
            ++pushes;
            continue;
        }
        if (s != "true" && s != "false") continue;
        ASSERT_EQ(rights, 0) << "a check after the right answer";
        EXPECT_EQ(pushes, n) << "check " << checks + 1;
        pushes = 0;
        ++checks;
        rights += s == "true";
    }
    // Without several finished attempts the loop above would have proved little.
    EXPECT_GE(checks, 3);
    // Once solved, extra presses are stored behind the answer, so the empty rest is required only
    // of an unsolved lock.
    if (!solved) {
        EXPECT_EQ(slots(l, n + 1, SequenceLock::kSlots - 1), std::vector<int>(SequenceLock::kSlots - n - 1, 0));
    }
}

// A long answer, right, and then its last button pressed on until the close: the count stops at
// the buffer's last slot and further presses do nothing.
TEST_F(SequenceLockTest, PressesPastTheBufferAreIgnored) {
    SequenceLockRow longRow = kShelfRow;
    // No highlight time keeps the 85 presses short. The answer alternates 1, 2, 1 and so on, and
    // with an odd length it ends on button 1.
    longRow.highlight = 0;
    longRow.answer.clear();
    for (int i = 0; i < 85; ++i) longRow.answer.push_back(1 + i % 2);
    ASSERT_NO_FATAL_FAILURE(enter({kWallRow, longRow}));
    SequenceLock& l = lock(1);
    ASSERT_TRUE(engine.tap("透明_up_shelf"));
    ASSERT_TRUE(engine.tap("透明_lock_input_02"));
    ASSERT_NO_FATAL_FAILURE(pressAll(l, longRow.answer));
    ASSERT_EQ(soundCount("true"), 1u);
    const std::string last = zone(l, longRow.answer.back());
    int taps = 0;
    // The timed close after the right answer ends this loop. Until then the last button is tapped
    // in each frame in which it is reachable.
    while (upNow() == "lock_input_02") {
        if (auto* e = engine.findActive(last); e && engine.check(*e) && engine.tap(*e)) ++taps;
        engine.step();
    }
    EXPECT_GT(taps, 10);
    // taps also counts presses that the engine accepted and the lock then ignored. The push sounds
    // stop with the count, so an ignored press is silent as well.
    EXPECT_EQ(l.入力テキスト0(), SequenceLock::kSlots - 1);
    EXPECT_EQ(soundCount("push"), static_cast<size_t>(SequenceLock::kSlots - 1));
    EXPECT_EQ(l.配列()[SequenceLock::kSlots - 1], longRow.answer.back());
    // Slot 0 is still zero, so the count did not wrap round to the start of the buffer.
    EXPECT_EQ(l.配列()[0], 0);
    EXPECT_EQ(soundCount("true") + soundCount("false"), 1u);
}

// ---------------------------------------------------------------- the highlight

TEST_F(SequenceLockTest, APressShowsItsHighlightForTheRowsTimeWithItsZoneOff) {
    struct Case {
        size_t lock;
        std::vector<std::string> openTaps;
    };
    const Case cases[] = {{0, {"透明_input_01"}}, {1, {"透明_up_shelf", "透明_lock_input_02"}}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
        SequenceLock& l = lock(c.lock);
        SCOPED_TRACE(l.naming().closeUp(l.row().lock));
        for (auto& t : c.openTaps) ASSERT_TRUE(engine.tap(t));
        ASSERT_TRUE(engine.tap(zone(l, 1)));
        // All of step 0 happens inside the tap.
        EXPECT_EQ(sounds(), std::vector<std::string>{"push"});
        EXPECT_TRUE(shown(light(l, 1)));
        EXPECT_FALSE(active(zone(l, 1)));
        EXPECT_EQ(l.入力テキスト0(), 1);
        EXPECT_EQ(l.配列()[1], 0);  // the slot is written when the highlight ends
        // The zone is off while its highlight shows, so one button cannot be pressed twice at
        // once.
        EXPECT_FALSE(engine.tap(zone(l, 1)));
        EXPECT_TRUE(engine.check(*engine.findActive(zone(l, 2))));  // the others stay tappable
        EXPECT_FALSE(shown(light(l, 2)));

        const double took = until([&] { return !shown(light(l, 1)); });
        EXPECT_NEAR(took, l.row().highlight, frame());
        EXPECT_TRUE(active(zone(l, 1)));
        EXPECT_EQ(l.配列()[1], 1);
        // The end of the highlight adds no sound: one press is short of either answer, so nothing
        // is checked.
        EXPECT_EQ(sounds(), std::vector<std::string>{"push"});
    }
}

// ---------------------------------------------------------------- st0's catalogue

TEST_F(SequenceLockTest, St0sFourKeypadsOpenWithTheirAnswersInARoomNamedAfterItsTable) {
    const auto& rows = st0SequenceLocks();
    // The loop below pairs rows and table entries by index, so both must have the same length and
    // order.
    ASSERT_EQ(rows.size(), std::size(kSt0Table));
    std::vector<LockEntry> entries;
    for (auto& r : rows) entries.push_back(r);
    // This room has no shelf close-up, so the look-closer from SetUp() has to go before the room
    // loads.
    キーパッド部屋::lookClosers = {};
    for (size_t i = 0; i < rows.size(); ++i) {
        const St0Keypad& t = kSt0Table[i];
        const SequenceLockRow& r = rows[i];
        SCOPED_TRACE("lock " + two(t.lock));
        EXPECT_EQ(r.lock, t.lock);
        EXPECT_DOUBLE_EQ(r.highlight, 0.1);
        EXPECT_TRUE(SequenceLock::problems(r).empty());

        GameStat::allclear();
        ASSERT_NO_FATAL_FAILURE(enter(entries, "st0_keypads"));
        SequenceLock& l = lock(i);
        ASSERT_TRUE(engine.tap("透明_input_" + two(t.lock)));
        EXPECT_EQ(upNow(), "input_" + two(t.lock));
        std::vector<int> wrong = t.answer;
        // Moves the last press to the next button and wraps at the end, so it differs from the
        // answer: 4 of 4 becomes 1, and 1 of 2 becomes 2.
        wrong.back() = wrong.back() % t.buttons + 1;
        ASSERT_NO_FATAL_FAILURE(pressAll(l, wrong));
        EXPECT_EQ(soundCount("false"), 1u);
        // The flash keeps the other buttons off, so the right answer can be entered only after it.
        EXPECT_GE(until([&] { return !shown("透明_err_red_" + two(t.lock)); }), 0);
        ASSERT_NO_FATAL_FAILURE(pressAll(l, t.answer));
        EXPECT_EQ(soundCount("true"), 1u);
        EXPECT_TRUE(GameStat::get状態(t.key, false));
        // pressAll() returns in the frame of the right answer, so the three waits of the opening
        // add up to 3.1 seconds. Each may end up to a frame off, hence three frames of tolerance.
        EXPECT_NEAR(until([&] { return active(t.itemZone); }), 1.3 + 1.3 + 0.5, 3 * frame());
        EXPECT_FALSE(shown(t.lid));
        EXPECT_TRUE(shown(t.item));
        EXPECT_TRUE(engine.tap(t.itemZone));
        // All four locks share the room, so solving one must leave the other three open to a tap.
        for (const St0Keypad& other : kSt0Table)
            if (other.lock != t.lock) {
                EXPECT_TRUE(active("透明_input_" + two(other.lock))) << other.lock;
            }
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
}

// ---------------------------------------------------------------- bad rows

TEST_F(SequenceLockTest, ABadRowIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* fault;
        std::function<void(SequenceLockRow&)> spoil;
    };
    // Each entry spoils one field of a good row, so exactly one fault must be reported. Slots in
    // the messages count from 1: answer[1] is slot 2.
    const Case cases[] = {
        {"lock number 100 is not two digits", [](SequenceLockRow& r) { r.lock = 100; }},
        {"no buttons", [](SequenceLockRow& r) { r.buttons = 0; }},
        {"no answer", [](SequenceLockRow& r) { r.answer.clear(); }},
        {"an answer of 90 presses does not fit the 89 slots", [](SequenceLockRow& r) { r.answer.assign(90, 1); }},
        {"slot 2 wants button 5 of 4", [](SequenceLockRow& r) { r.answer[1] = 5; }},
        {"slot 1 wants button 0 of 4", [](SequenceLockRow& r) { r.answer[0] = 0; }},
        {"bad highlight time", [](SequenceLockRow& r) { r.highlight = -0.1; }},
        {"no key", [](SequenceLockRow& r) { r.key.clear(); }},
        {"no lid", [](SequenceLockRow& r) { r.lid.clear(); }},
        {"no item zone", [](SequenceLockRow& r) { r.itemZone.clear(); }},
        {"no naming", [](SequenceLockRow& r) { r.naming = {}; }},
    };
    EXPECT_TRUE(SequenceLock::problems(kWallRow).empty());
    // The constructor needs a room to work on, so one is loaded even though the rows under test
    // never reach it.
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    for (const Case& c : cases) {
        SequenceLockRow row = kWallRow;
        c.spoil(row);
        EXPECT_EQ(SequenceLock::problems(row), std::vector<std::string>{c.fault});
        // The constructor must refuse the row with the same text that problems() gives. An
        // exception of another type is not caught here and fails the test.
        try {
            SequenceLock bad(row, *room());
            ADD_FAILURE() << "accepted a row with " << c.fault;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    // The shelf lock has buttons 1 and 2, so 3 and 0 lie just outside its range.
    EXPECT_THROW(lock(1).press(3), std::out_of_range);
    EXPECT_THROW(lock(1).press(0), std::out_of_range);
}

// A lock whose key the room shares saves it under the room's own scene name.
TEST_F(SequenceLockTest, ASharedKeyIsSavedUnderTheRoomsOwnName) {
    GameStat::allclear();
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    const std::string key = lock(0).row().key;
    // The first load only supplied the key. The room reads the shared keys while it is
    // constructed, so a second load is needed for this to take effect.
    キーパッド部屋::sharedKeys = {key};
    ASSERT_NO_FATAL_FAILURE(enter(kFixtureLocks));
    SequenceLock& l = lock(0);
    ASSERT_TRUE(engine.tap(l.naming().lockZone(l.row().lock)));
    ASSERT_NO_FATAL_FAILURE(pressAll(l, l.row().answer));
    EXPECT_TRUE(GameStat::get状態("st0." + key, false));
    // The default "-" comes back, so nothing was saved under the key without its scene prefix.
    EXPECT_EQ(GameStat::get値(key, "-"), "-");
}

}  // namespace
