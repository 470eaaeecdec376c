#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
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
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/ShellTypes.h"
#include "shell/stage/gamebase.h"
#include "stages/st0/st0DialLocks.h"
#include "stages/template/DialLock.h"
#include "stages/template/StageScript.h"
#include "tests/support/EmptyRoom.h"
#include "tests/support/StageWorld.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

namespace {

// Stage 1's naming, as a second room would write it: its lock close-ups carry "lock_", its
// faces one digit, its keys the story step.
const LockNaming kSt0 = st0LockNaming();
const LockNaming kSt1 = LockNaming::numbered("透明_lock_input_", "lock_input_", "proc_Ex_", 1);

// The fixture room's locks (kit_dial.xml).
std::vector<DialLockRow> kitLocks() {
    using S = Step;
    std::vector<DialLockRow> out;

    DialLockRow l01{1, 3, ordinaryFaces(5), {3, 5, 2}, kSt0.key(1), kSt0, 1.3,
                    commonOpening({"box01_cl"}, {"box01_itm"}, {"透明_box01_itm"})};
    l01.opening.push_back(S::hint("1005"));
    out.push_back(l01);

    out.push_back({13, 2, digitFaces(), {0, 1}, kSt0.key(13), kSt0, 1.3,
                   commonOpening({"drawer_cl"}, {"drawer_itm"}, {"透明_drawer_itm"})});

    // Inside the desk's close-up, with a frame and a change of close-up in its reveal; its redraw
    // is written out.
    out.push_back({8, 3, ordinaryFaces(2), {2, 1, 2}, kSt0.key(8), kSt0, 1.3,
                   {S::show("desk_ani00"), S::wait(1), S::hide("desk_ani00"), S::hide("desk_cl"), S::show("desk_itm"),
                    S::wait(0.5), S::replace("up_box"), S::wait(0.7), S::on("閉じるボタン"), S::on("透明_desk_itm")},
                   {S::off("透明_input_08"), S::hide("desk_cl"), S::show("desk_itm"), S::on("透明_desk_itm")}});

    // Stage 1's forms: its key is named after the story step, and it pauses 1.5 s.
    out.push_back({15, 2, {0, 1, 2, 3, 4, 5}, {5, 1}, kSt1.key(1), kSt1, 1.5,
                   commonOpening({"house_box_cl"}, {"house_box_itm"}, {"透明_house_box_itm"})});
    return out;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (auto& t : texts) out += t + "; ";
    return out;
}

bool isActive(const std::string& name) {
    auto* so = SceneObject::Find(name);
    return so && so->getアクティブ();
}
bool isShown(const std::string& name) {
    auto* so = SceneObject::Find(name);
    return so && so->get表示可();
}

// The room: shows its wall, binds what the locks hand out and the look-closers, and records every
// change of the hint id with what was on at that moment.
class ダイヤル部屋 : public StageScript {
public:
    static inline ダイヤル部屋* last = nullptr;
    static inline int setups = 0;
    struct HintCall {
        std::string id;
        bool closeButtonOn;
        bool box01ZoneOn;  // lock 01's item zone, the one lock here that changes the hint
    };
    static inline std::vector<HintCall> hints;

    std::vector<DialLock> locks;

    // On: the room keeps lock 01's key under its own scene name, as a stage sharing it would.
    static inline bool sharesKeys = false;
    static RoomInfo info() {
        RoomInfo r{.stage = "0", .itemFolder = "02_up2/", .firstHint = "1001", .firstView = {Step::wall("bg_01")}};
        if (sharesKeys) r.sharedKeys = {"proc_1入力成功"};
        return r;
    }
    ダイヤル部屋() : StageScript(info()) {}

    void awake() override {
        last = this;
        StageScript::awake();
    }
    void onDestroy() override {
        if (last == this) last = nullptr;
    }
    void changeHint(const HintId& id) override {
        StageScript::changeHint(id);
        if (auto v = id.resolve()) hints.push_back({*v, isActive("閉じるボタン"), isActive("透明_box01_itm")});
    }

protected:
    void beforeSetup() override { ++setups; }
    Bindings bindings() override {
        locks.clear();
        Bindings b;
        for (const DialLockRow& row : kitLocks()) {
            locks.emplace_back(row, *this);
            append(b, lookCloser({row.naming.lockZone(row.lock), row.naming.closeUp(row.lock)}));
        }
        append(b, lookCloser({"透明_up_desk", "up_desk"}));
        for (const DialLock& lock : locks) append(b, lock.bindings());
        return b;
    }
    RedrawBlocks redrawBlocks() override { return {}; }
};

class DialLockTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerShellTypes();
        SceneFile::registerComponent("ダイヤル部屋", [](Element& e, Attrs&) { e.getOrAddComponent<ダイヤル部屋>(); });
        Log::clear();
        ダイヤル部屋::setups = 0;
        ダイヤル部屋::hints.clear();
        ダイヤル部屋::sharesKeys = false;
        openWorld(RUMOWANA_ASSETS_DIR);
        engine.setTargetFrameRate(60);
        shareScenes({"kit_dial"});
        enterEnvironment();
        SceneObject::見つからない名前を記録(true);
    }

    void enterRoom() {
        const int before = ダイヤル部屋::setups;
        GameEnv::シーン移動("kit_dial");
        for (int i = 0; i < 10 && ダイヤル部屋::setups == before; ++i) engine.step();
        ASSERT_EQ(ダイヤル部屋::setups, before + 1);
        ダイヤル部屋::hints.clear();
        clearSounds();
    }
    gamebase* base() const { return ダイヤル部屋::last->基礎; }
    const DialLock& lock(int nn) const {
        for (const DialLock& l : ダイヤル部屋::last->locks)
            if (l.row().lock == nn) return l;
        throw std::logic_error("no lock " + std::to_string(nn) + " in the room");
    }
    std::string upNow() const { return base()->UpViews->現在のview名; }

    // The faces of one dial now visible, in face order.
    std::vector<int> visibleFaces(int nn, int dial) const {
        std::vector<int> out;
        for (int f : lock(nn).row().faces)
            if (isShown(lock(nn).faceName(dial, f))) out.push_back(f);
        return out;
    }
    // Turns a dial by tapping its zone until it shows the face.
    void setDial(int nn, int dial, int face) {
        const DialLock& l = lock(nn);
        for (size_t i = 0; i <= l.row().faces.size() && visibleFaces(nn, dial) != std::vector<int>{face}; ++i)
            ASSERT_TRUE(engine.tap(l.naming().dialZone(nn, dial)));
        ASSERT_EQ(visibleFaces(nn, dial), std::vector<int>{face}) << "dial " << dial;
    }
    void setDials(int nn, const std::vector<int>& faces) {
        for (size_t d = 0; d < faces.size(); ++d) setDial(nn, static_cast<int>(d) + 1, faces[d]);
    }
    // Opens a lock's close-up through the room's zones.
    void open(const std::vector<std::string>& zones) {
        for (auto& z : zones) ASSERT_TRUE(engine.tap(z)) << z << ": " << engine.tap(z).reason;
    }

    // The visible and tappable flags of every object a lock names.
    std::map<std::string, std::pair<bool, bool>> snapshot(int nn) const {
        const DialLock& l = lock(nn);
        std::map<std::string, std::pair<bool, bool>> out;
        auto note = [&](const std::string& name) {
            if (auto* so = SceneObject::Find(name)) out[name] = {so->get表示可(), so->getタップ可()};
        };
        for (int d = 1; d <= l.row().dials; ++d) {
            note(l.naming().dialZone(nn, d));
            for (int f : l.row().faces) note(l.faceName(d, f));
        }
        note(l.naming().confirmButton(nn));
        note(l.naming().lockZone(nn));
        note("閉じるボタン");
        for (auto& s : l.row().opening)
            if (!s.name.empty()) note(s.name);
        return out;
    }
};

// ---------------------------------------------------------------- the right answer

// The whole confirm sequence on three locks: the key saved and the zones off in the frame of the
// tap, the close after the answer pause, the reveal 1.3 s later, the end 0.5 s after that.
TEST_F(DialLockTest, ARightAnswerSavesClosesRevealsAndEndsOnItsWaits) {
    struct Case {
        int lock;
        std::vector<std::string> openWith;
        std::vector<int> answer;
        const char* key;
        const char* lockZone;
        const char* closeUp;
        double pause;
        const char* lid;
        const char* item;
        const char* itemZone;
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {1, {"透明_input_01"}, {3, 5, 2}, "proc_1入力成功", "透明_input_01", "input_01", 1.3, "box01_cl", "box01_itm",
         "透明_box01_itm", {"1005"}},
        {13, {"透明_input_13"}, {0, 1}, "proc_13入力成功", "透明_input_13", "input_13", 1.3, "drawer_cl", "drawer_itm",
         "透明_drawer_itm", {}},
        {15, {"透明_lock_input_15"}, {5, 1}, "proc_Ex_1入力成功", "透明_lock_input_15", "lock_input_15", 1.5,
         "house_box_cl", "house_box_itm", "透明_house_box_itm", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("lock " + std::to_string(c.lock));
        GameStat::allclear();
        enterRoom();
        open(c.openWith);
        ASSERT_EQ(upNow(), c.closeUp);
        setDials(c.lock, c.answer);
        // A dialogue line on screen is closed first.
        base()->セリフ表示中 = true;
        SceneObject::Find("セリフ")->set表示可(true);
        clearSounds();
        const std::string confirm = lock(c.lock).naming().confirmButton(c.lock);

        mark();
        ASSERT_TRUE(engine.tap(confirm));
        EXPECT_EQ(sounds(), std::vector<std::string>{"true"});
        EXPECT_TRUE(GameStat::get状態(c.key, false));
        EXPECT_FALSE(base()->セリフ表示中);
        EXPECT_FALSE(isShown("セリフ"));
        EXPECT_FALSE(isActive("閉じるボタン"));
        EXPECT_FALSE(isActive(confirm));
        EXPECT_FALSE(isActive(c.lockZone));
        EXPECT_EQ(upNow(), c.closeUp);
        EXPECT_FALSE(engine.tap(confirm));  // no second run

        auto closeStaysOff = [&] { ASSERT_FALSE(isActive("閉じるボタン")) << "at " << engine.time() - t0; };
        expectAt(until([&] { return upNow().empty(); }, closeStaysOff), c.pause, "close");
        EXPECT_TRUE(isShown(c.lid));
        expectAt(until([&] { return !isShown(c.lid); }, closeStaysOff), c.pause + 1.3, "reveal");
        EXPECT_TRUE(isShown(c.item));
        EXPECT_FALSE(isActive(c.itemZone));
        expectAt(until([&] { return isActive(c.itemZone); }, closeStaysOff), c.pause + 1.8, "end");
        EXPECT_TRUE(isActive("閉じるボタン"));
        ASSERT_NE(engine.findActive(c.itemZone), nullptr);
        EXPECT_TRUE(engine.check(*engine.findActive(c.itemZone)));

        ASSERT_EQ(ダイヤル部屋::hints.size(), c.hints.size());
        for (size_t i = 0; i < c.hints.size(); ++i) {
            EXPECT_EQ(ダイヤル部屋::hints[i].id, c.hints[i]);
            // The hint changes last, after the close button and the item zone are on.
            EXPECT_TRUE(ダイヤル部屋::hints[i].closeButtonOn);
            EXPECT_TRUE(ダイヤル部屋::hints[i].box01ZoneOn);
        }
        engine.stepSeconds(3);
        EXPECT_EQ(sounds(), std::vector<std::string>{"true"});
        EXPECT_EQ(ダイヤル部屋::hints.size(), c.hints.size());
        EXPECT_FALSE(engine.tap(c.lockZone));  // solved: the close-up cannot be opened again
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
}

// Lock 08 lies in a close-up and its reveal shows another close-up on its own: both bring the
// close button back, and the sequence keeps it off until its own end.
TEST_F(DialLockTest, TheCloseButtonStaysOffThroughCloseUpsThatBringItBack) {
    enterRoom();
    open({"透明_up_desk", "透明_input_08"});
    setDials(8, {2, 1, 2});
    mark();
    ASSERT_TRUE(engine.tap("透明_btn_input_08"));
    auto closeStaysOff = [&] { ASSERT_FALSE(isActive("閉じるボタン")) << "at " << engine.time() - t0; };

    expectAt(until([&] { return upNow() == "up_desk"; }, closeStaysOff), 1.3, "close");
    EXPECT_FALSE(isActive("閉じるボタン"));  // shown again by the desk's return, switched off again
    expectAt(until([&] { return isShown("desk_ani00"); }, closeStaysOff), 2.6, "frame");
    expectAt(until([&] { return isShown("desk_itm"); }, closeStaysOff), 3.6, "item");
    EXPECT_FALSE(isShown("desk_ani00"));
    EXPECT_FALSE(isShown("desk_cl"));
    expectAt(until([&] { return upNow() == "up_box"; }, closeStaysOff), 4.1, "close-up");
    EXPECT_FALSE(isActive("閉じるボタン"));
    EXPECT_EQ(base()->UpViews->views数(), 0);  // shown on its own: closing it brings nothing back
    expectAt(until([&] { return isActive("閉じるボタン"); }), 4.8, "end");
    EXPECT_TRUE(isActive("透明_desk_itm"));
    EXPECT_TRUE(ダイヤル部屋::hints.empty());
    EXPECT_TRUE(GameStat::get状態("proc_8入力成功", false));
}

// ---------------------------------------------------------------- wrong answers

// Any one dial off: "false" in the frame of the tap and nothing else, now or later.
TEST_F(DialLockTest, OneDialOffPlaysFalseAndChangesNothing) {
    enterRoom();
    open({"透明_input_01"});
    const std::vector<int> answer{3, 5, 2};
    for (int wrong = 1; wrong <= 3; ++wrong) {
        SCOPED_TRACE("dial " + std::to_string(wrong) + " off");
        std::vector<int> faces = answer;
        faces[wrong - 1] = faces[wrong - 1] % 5 + 1;
        setDials(1, faces);
        base()->セリフ表示中 = true;
        SceneObject::Find("セリフ")->set表示可(true);
        const auto before = snapshot(1);
        clearSounds();

        ASSERT_TRUE(engine.tap("透明_btn_input_01"));
        EXPECT_EQ(sounds(), std::vector<std::string>{"false"});
        EXPECT_FALSE(base()->セリフ表示中);  // the dialogue line still closes first
        engine.stepSeconds(5);
        EXPECT_EQ(sounds(), std::vector<std::string>{"false"});
        EXPECT_EQ(snapshot(1), before);
        EXPECT_EQ(upNow(), "input_01");
        EXPECT_TRUE(isActive("閉じるボタン"));
        EXPECT_FALSE(GameStat::get状態("proc_1入力成功", false));
        EXPECT_EQ(GameStat::get値("proc_1入力成功", "<absent>"), "<absent>");
        EXPECT_TRUE(ダイヤル部屋::hints.empty());
    }
    // No limit: the right answer still opens it.
    setDials(1, answer);
    ASSERT_TRUE(engine.tap("透明_btn_input_01"));
    EXPECT_EQ(sounds().back(), "true");
}

// ---------------------------------------------------------------- dial turns

TEST_F(DialLockTest, DialsTurnInFaceOrderAndWrapAround) {
    struct Case {
        const char* what;
        std::vector<std::string> openWith;
        int lock, dial;
        std::vector<int> seen;  // the face shown after each tap
    };
    const Case cases[] = {
        {"ordinary dial", {"透明_input_01"}, 1, 2, {2, 3, 4, 5, 1, 2}},
        {"digit dial from 9", {"透明_input_13"}, 13, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {"two-face dial", {"透明_up_desk", "透明_input_08"}, 8, 3, {2, 1, 2, 1}},
        {"stage 1 one-digit faces", {"透明_lock_input_15"}, 15, 1, {1, 2, 3, 4, 5, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterRoom();
        open(c.openWith);
        const DialLock& l = lock(c.lock);
        std::vector<std::vector<int>> others;
        for (int d = 1; d <= l.row().dials; ++d) others.push_back(visibleFaces(c.lock, d));
        for (int f : c.seen) {
            clearSounds();
            ASSERT_TRUE(engine.tap(l.naming().dialZone(c.lock, c.dial)));
            EXPECT_EQ(sounds(), std::vector<std::string>{"push"});
            EXPECT_EQ(visibleFaces(c.lock, c.dial), std::vector<int>{f});
        }
        for (int d = 1; d <= l.row().dials; ++d)
            if (d != c.dial) {
                EXPECT_EQ(visibleFaces(c.lock, d), others[d - 1]) << "dial " << d;
            }
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
    }
    // The digit dial's faces by name: 9 turns to "00", "00" to "01".
    EXPECT_EQ(lock(13).faceName(1, 0), "input_13_1_00");
    EXPECT_EQ(lock(15).faceName(1, 0), "input_15_1_0");
}

// A dial the scene left odd: the first visible face moves on, an empty dial only plays "push",
// and the answer test reads the answer faces alone.
TEST_F(DialLockTest, OddDialsMoveTheirFirstVisibleFaceAndOnlyAnswerFacesAreRead) {
    enterRoom();
    open({"透明_input_01"});
    SceneObject::Find("input_01_1_03")->set表示可(true);  // dial 1 shows 01 and 03
    ASSERT_TRUE(engine.tap("透明_input_01_1"));
    EXPECT_EQ(visibleFaces(1, 1), (std::vector<int>{2, 3}));
    ASSERT_TRUE(engine.tap("透明_input_01_1"));
    EXPECT_EQ(visibleFaces(1, 1), (std::vector<int>{3}));

    SceneObject::Find("input_01_2_01")->set表示可(false);  // dial 2 shows nothing
    clearSounds();
    ASSERT_TRUE(engine.tap("透明_input_01_2"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"push"});
    EXPECT_TRUE(visibleFaces(1, 2).empty());

    // Dial 1 on its answer 3, dial 2 on its answer 5 together with 1, dial 3 on 2.
    SceneObject::Find("input_01_2_05")->set表示可(true);
    SceneObject::Find("input_01_2_01")->set表示可(true);
    setDial(1, 3, 2);
    clearSounds();
    ASSERT_TRUE(engine.tap("透明_btn_input_01"));
    EXPECT_EQ(sounds(), std::vector<std::string>{"true"});
}

// ---------------------------------------------------------------- redraw

// The redraw of a solved lock leaves the room as the live sequence left it.
TEST_F(DialLockTest, TheRedrawBlockRebuildsTheSolvedLock) {
    struct Case {
        int lock;
        std::vector<std::string> openWith;
        std::vector<int> answer;
        std::vector<std::string> hints;
    };
    const Case cases[] = {{1, {"透明_input_01"}, {3, 5, 2}, {"1005"}},
                          {8, {"透明_up_desk", "透明_input_08"}, {2, 1, 2}, {}},
                          {15, {"透明_lock_input_15"}, {5, 1}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("lock " + std::to_string(c.lock));
        GameStat::allclear();
        enterRoom();
        const RedrawBlock block = lock(c.lock).redrawBlock();
        EXPECT_EQ(block.flag, lock(c.lock).row().key);
        std::set<std::string> named;
        for (auto& s : lock(c.lock).redrawSteps()) named.insert(s.name);
        auto replayed = [&] {
            std::map<std::string, std::pair<bool, bool>> out;
            for (auto& [name, flags] : snapshot(c.lock))
                if (named.count(name)) out[name] = flags;
            return out;
        };
        const auto fresh = replayed();

        open(c.openWith);
        setDials(c.lock, c.answer);
        ASSERT_TRUE(engine.tap(lock(c.lock).naming().confirmButton(c.lock)));
        engine.stepSeconds(6);
        const auto live = replayed();
        ASSERT_NE(live, fresh);
        ASSERT_TRUE(GameStat::get状態(block.flag, false));

        enterRoom();  // the flag is saved; the room is as the scene has it until its block runs
        EXPECT_EQ(replayed(), fresh);
        lock(c.lock).redrawBlock().replay();
        EXPECT_EQ(replayed(), live);
        EXPECT_EQ(upNow(), "");  // a redraw opens no close-up
        std::vector<std::string> ids;
        for (auto& h : ダイヤル部屋::hints) ids.push_back(h.id);
        EXPECT_EQ(ids, c.hints);
        EXPECT_FALSE(engine.tap(lock(c.lock).naming().lockZone(c.lock)));
        EXPECT_TRUE(sounds().empty());
    }
}

// ---------------------------------------------------------------- rows and naming

TEST(LockNamingTest, St0AndStage1BuildTheirOwnNames) {
    const LockNaming& st0 = kSt0;
    const LockNaming& st1 = kSt1;
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {st0.lockZone(1), "透明_input_01"},         {st1.lockZone(15), "透明_lock_input_15"},
        {st0.closeUp(8), "input_08"},               {st1.closeUp(19), "lock_input_19"},
        {st0.dialZone(10, 12), "透明_input_10_12"}, {st1.dialZone(19, 4), "透明_input_19_4"},
        {st0.face(13, 1, 0), "input_13_1_00"},      {st0.face(1, 4, 5), "input_01_4_05"},
        {st1.face(15, 1, 0), "input_15_1_0"},       {st1.face(19, 4, 4), "input_19_4_4"},
        {st0.confirmButton(1), "透明_btn_input_01"}, {st1.confirmButton(15), "透明_btn_input_15"},
        {st0.key(1), "proc_1入力成功"},             {st0.key(10), "proc_10入力成功"},
        {st1.key(16), "proc_Ex_16入力成功"},        {st0.buttonZone(3, 2), "透明_input_03_2"},
        {st1.highlight(20, 5), "半透明_input_20_5"}, {st1.errorPicture(18), "透明_err_red_18"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each broken row is refused with words that name its fault.
TEST(DialLockRowTest, ABrokenRowIsRefusedWithItsFault) {
    const DialLockRow good{1, 2, ordinaryFaces(3), {3, 1}, "proc_1入力成功", kSt0, 1.3,
                           commonOpening({"cl"}, {"itm"}, {"透明_itm"}),
                           {Step::off("透明_input_01"), Step::hide("cl"), Step::show("itm"), Step::on("透明_itm")}};
    ASSERT_TRUE(DialLock::problems(good).empty());
    LockNaming oneDigitSt0 = kSt0;
    oneDigitSt0.faceDigits = 1;
    struct Case {
        const char* what;
        std::function<void(DialLockRow&)> breakIt;
        const char* fault;
    };
    const Case cases[] = {
        {"answer outside the faces", [](DialLockRow& r) { r.answer[1] = 4; }, "answer of dial 2 is face 4, not one of its faces"},
        {"an answer missing", [](DialLockRow& r) { r.answer.pop_back(); }, "1 answer faces for 2 dials"},
        {"a face twice", [](DialLockRow& r) { r.faces = {1, 2, 1}; r.answer = {1, 2}; }, "face 1 given twice"},
        {"a face too wide for one digit", [&](DialLockRow& r) { r.faces.push_back(10); r.naming = oneDigitSt0; },
         "face 10 does not fit 1 digit(s)"},
        {"no key", [](DialLockRow& r) { r.key.clear(); }, "no key"},
        {"no naming", [](DialLockRow& r) { r.naming = {}; }, "no naming"},
        {"the close button never back", [](DialLockRow& r) { std::erase(r.opening, Step::on("閉じるボタン")); },
         "does not switch \"閉じるボタン\" on after its last wait"},
        {"the close button before the last wait", [](DialLockRow& r) { r.opening.push_back(Step::wait(1)); },
         "does not switch \"閉じるボタン\" on after its last wait"},
        {"a redraw that leaves the lock open", [](DialLockRow& r) { r.redraw.erase(r.redraw.begin()); },
         "does not switch the lock zone \"透明_input_01\" off"},
        {"a redraw under the wrong naming", [](DialLockRow& r) { r.naming = kSt1; },
         "does not switch the lock zone \"透明_lock_input_01\" off"},
        {"a wait in the redraw", [](DialLockRow& r) { r.redraw.push_back(Step::wait(1)); },
         "redraw step 5: a redraw only switches"},
    };
    auto room = std::make_shared<testsupport::EmptyRoom>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialLockRow row = good;
        c.breakIt(row);
        const auto faults = DialLock::problems(row);
        ASSERT_EQ(faults.size(), 1u) << joined(faults);
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
        try {
            DialLock l(row, *room);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "dial lock 01: " + faults[0]);
        }
    }
    // Without a written redraw, the redraw is the lock zone off and what the opening leaves.
    DialLockRow derived = good;
    derived.redraw.clear();
    EXPECT_EQ(DialLock(derived, *room).redrawSteps(), good.redraw);
}

// ---------------------------------------------------------------- st0's catalogue

TEST(St0DialLocksTest, TheFourteenRowsAreTheCatalogues) {
    struct Want {
        int lock, dials, faces;
        std::vector<int> answer;
    };
    // dials × faces and the answer faces, dial 1 first.
    const Want want[] = {
        {1, 4, 5, {5, 4, 2, 3}},
        {2, 4, 5, {3, 4, 2, 5}},
        {4, 3, 7, {6, 5, 2}},
        {5, 3, 8, {8, 5, 5}},
        {8, 8, 2, {2, 1, 1, 2, 2, 2, 1, 1}},
        {9, 3, 6, {4, 3, 6}},
        {10, 12, 2, {2, 1, 1, 1, 2, 1, 2, 1, 2, 2, 1, 2}},
        {11, 4, 5, {3, 2, 5, 4}},
        {12, 3, 6, {2, 6, 3}},
        {13, 5, 10, {3, 2, 1, 4, 2}},
        {14, 3, 5, {4, 2, 4}},
        {15, 4, 5, {4, 5, 2, 3}},
        {16, 6, 5, {5, 2, 3, 2, 3, 4}},
        {17, 4, 4, {3, 4, 2, 1}},
    };
    const auto& rows = st0DialLocks();
    ASSERT_EQ(rows.size(), std::size(want));
    const LockNaming naming = st0LockNaming();
    auto room = std::make_shared<testsupport::EmptyRoom>();
    int plain = 0, sequences = 0;
    std::set<std::string> bound;
    std::map<int, std::string> hints;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DialLockRow& r = rows[i];
        const Want& w = want[i];
        SCOPED_TRACE("lock " + std::to_string(w.lock));
        EXPECT_EQ(r.lock, w.lock);
        EXPECT_EQ(r.dials, w.dials);
        EXPECT_EQ(r.faces, w.faces == 10 ? digitFaces() : ordinaryFaces(w.faces));
        EXPECT_EQ(r.answer, w.answer);
        EXPECT_EQ(r.key, "proc_" + std::to_string(w.lock) + "入力成功");
        EXPECT_EQ(r.answerPause, 1.3);
        EXPECT_EQ(r.naming.keyPrefix, naming.keyPrefix);
        const auto faults = DialLock::problems(r);
        EXPECT_TRUE(faults.empty()) << joined(faults);

        // The redraw is derived from the opening everywhere but lock 12, whose reload leaves the
        // cover's first frames hidden; its hint ids are the opening's.
        DialLock l(r, *room);
        std::vector<std::string> openingHints, redrawHints;
        for (auto& s : r.opening)
            if (s.kind == Step::Hint) openingHints.push_back(s.name);
        for (auto& s : l.redrawSteps())
            if (s.kind == Step::Hint) redrawHints.push_back(s.name);
        EXPECT_EQ(redrawHints, openingHints);
        EXPECT_EQ(r.redraw.empty(), r.lock != 12);
        if (!openingHints.empty()) hints[r.lock] = openingHints.back();
        for (const Binding& bd : l.bindings()) {
            EXPECT_TRUE(bound.insert(bd.objectName).second) << bd.objectName;
            (std::holds_alternative<PlainHandler>(bd.handler) ? plain : sequences)++;
        }
    }
    EXPECT_EQ(plain, 66);
    EXPECT_EQ(sequences, 14);
    EXPECT_EQ(hints, (std::map<int, std::string>{{11, "1014"}, {12, "1015"}, {15, "1018"}}));
    EXPECT_TRUE(bound.count("透明_input_10_12"));
    EXPECT_TRUE(bound.count("透明_btn_input_17"));

    // A few values read straight from the catalogue.
    auto row = [&](int nn) -> const DialLockRow& {
        return *std::find_if(rows.begin(), rows.end(), [nn](auto& r) { return r.lock == nn; });
    };
    EXPECT_EQ(row(1).opening, (Steps{Step::hide("03_right_desk_cl01"), Step::show("03_right_desk_itm01"), Step::wait(0.5),
                                     Step::on("閉じるボタン"), Step::on("透明_03_right_desk_itm01")}));
    EXPECT_EQ(DialLock(row(9), *room).redrawSteps(),
              (Steps{Step::off("透明_input_09"), Step::hide("01_right_wamill_box02_cl01"),
                     Step::hide("01_right_wamill_box02_cl02"), Step::show("01_right_wamill_box02_itm"),
                     Step::on("透明_01_right_wamill_box02_itm")}));
    // Lock 08 never touches the item picture under its lids.
    for (auto& s : row(8).opening) EXPECT_NE(s.name, "01_center_itm");
    // Lock 12 ends with the mask's close-up open, two zones on before its last wait.
    const Steps& m = row(12).opening;
    EXPECT_NE(std::find(m.begin(), m.end(), Step::replace("up_03_left_mask")), m.end());
    EXPECT_EQ(Steps(m.end() - 5, m.end()),
              (Steps{Step::on("透明_03_left_zou_itm"), Step::on("透明_02_center_1"), Step::wait(0.5), Step::on("閉じるボタン"),
                     Step::hint("1015")}));
    double total = 0;
    for (auto& s : m)
        if (s.kind == Step::Wait) total += s.seconds;
    EXPECT_DOUBLE_EQ(total, 1 + 1 + 1.3 + 1.5 + 0.7 * 4 + 0.5);
    // Lock 11 reveals no item: its reward is the keyboard's zone.
    EXPECT_EQ(row(11).opening, (Steps{Step::hide("04_right_desk_cl01"), Step::hide("04_right_desk_cl02"), Step::wait(0.5),
                                      Step::on("閉じるボタン"), Step::on("透明_04_right_desk_2"), Step::hint("1014")}));
}

// A lock whose key the room shares saves it under the room's own scene name.
TEST_F(DialLockTest, ASharedKeyIsSavedUnderTheRoomsOwnName) {
    ダイヤル部屋::sharesKeys = true;
    GameStat::allclear();
    enterRoom();
    open({"透明_input_01"});
    setDials(1, {3, 5, 2});
    ASSERT_TRUE(engine.tap(lock(1).naming().confirmButton(1)));
    EXPECT_TRUE(GameStat::get状態("st0.proc_1入力成功", false));
    EXPECT_EQ(GameStat::get値("proc_1入力成功", "-"), "-");
}

}  // namespace
