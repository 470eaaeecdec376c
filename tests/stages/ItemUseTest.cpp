/*
 * Runs a stage room in a real scene, taps its zones like a player, and checks what each use of an
 * item does to the box, pictures, zones, sounds and saved state, at set times. The fixture writes
 * a picture list, opens the world and then loads the scene through enter(), which sets saved flags
 * first so that the load rebuilds the room from them. A test then gives an item, taps its way to a
 * zone, marks the clock and steps frames to either side of an expected moment. Reloading the scene
 * shows what was kept. The lamp tests add a frame-by-frame recorder, and the last tests check the
 * rows and the order of redraw blocks.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/ShellTypes.h"
#include "shell/stage/gamebase.h"
#include "stages/st0/st0ItemUses.h"
#include "stages/st0/st0Lamp.h"
#include "stages/st0/st0.h"
#include "stages/template/ItemUse.h"
#include "stages/template/StageScript.h"
#include "tests/support/StageWorld.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// SetUp writes one itm_ picture entry for each of these names. An item used by a new test needs
// its name here too, or the picture list will have no entry for it.
const char* const kItems[] = {"cutter", "driver", "axe",   "hexbar", "wheel",  "hammer", "handle", "square", "pan",
                              "amp",    "shovel", "totte", "key",    "wrench", "fan",    "bulb01", "bulb02"};

// st0's uses and lamp over a room laid out for testing: the wall's zones open each place.
class st0usesroom : public StageScript {
public:
    // The running room, reached by the fixture through room() and base(). It changes with each
    // scene load, so a reference taken before reload() must not be used after it.
    static inline st0usesroom* last = nullptr;
    // Counts setups across scene loads. reload() compares it with its earlier value to learn that
    // the new room is ready, which the pointer alone could not tell while the old room is still
    // there.
    static inline int setups = 0;

    // Filled by bindings() and read again by redrawBlocks(), so bindings() has to run first; with
    // the list still empty, the uses would add no redraw blocks.
    std::vector<ItemUse> uses;

    st0usesroom()
        : StageScript({.stage = "0",
                       .itemFolder = "02_up2/",
                       .firstHint = "1001",
                       .noThirdHint = {"1014", "1017"},
                       .firstView = {Step::wall("bg_01")}}) {}
    std::vector<std::string> storyOrder() const override { return st0::story(); }

    void awake() override {
        last = this;
        StageScript::awake();
    }
    void onDestroy() override {
        // A new room may wake before the old one is destroyed. The check keeps the old room's late
        // destruction from wiping the pointer to the new one.
        if (last == this) last = nullptr;
    }

protected:
    void beforeSetup() override { ++setups; }

    Bindings bindings() override {
        // Clearing first keeps a second call from listing each use twice.
        uses.clear();
        for (const ItemUseRow& r : st0ItemUses()) uses.emplace_back(r, *this);
        uses.emplace_back(st0lamp::windmill(), *this);
        Bindings b;
        // A separate loop, so the bindings are taken once the vector has stopped growing and its
        // elements no longer move.
        for (const ItemUse& u : uses) append(b, u.binding());
        append(b, each(st0ScriptedZones()));
        append(b, each(st0lamp::zones()));
        // Pairs of a zone and the close-up it opens. They are the paths the tests tap through to
        // reach a use. Two zones may share one close-up, as wamill_3 and wamill_4 both open box02.
        const LookCloser looks[] = {
            {"透明_02_left_tana_danbo", "up_02_left_tana_danbo_up"},
            {"透明_02_left_tana_4", "up_02_left_tana_cl_left_ue01_up"},
            {"透明_01_right_wamill_1", "up_01_right_wamill_wheel"},
            {"透明_01_right_wamill_2", "up_01_right_wamill_pump"},
            {"透明_01_right_wamill_pump", "up_01_right_wamill_pump_up"},
            {"透明_01_right_wamill_3", "up_01_right_wamill_box02"},
            {"透明_01_right_wamill_4", "up_01_right_wamill_box02"},
            {"透明_01_center", "up_01_center_cl01_up"},
            {"透明_input_10a", "up_04_right_tansu_cl03_cover_up"},
            {"透明_04_right_desk_1", "up_04_right_desk_cl01_up"},
            {"透明_02_left_tana_3", "up_02_left_tana_cl_right_shita01_up"},
            {"透明_02_center_2", "up_02_center_cl02_op_up"},
            {"透明_02_left_tana_cl_left_shita_itm_2", "up_02_left_tana_left_shita_up"},
            {"透明_01_left_1", "up_01_left_key"},
            {"透明_01_left_2", "up_01_left_fan"},
            {"透明_01_left_3", "up_01_left_wimill"},
            {"透明_03_right_desk_lamp", "up_03_right_desk_lamp"},
        };
        append(b, each(looks));
        append(b, take(squareTake()));
        return b;
    }
    RedrawBlocks redrawBlocks() override {
        // The takes come first in story order; st0 has them as its own rows.
        RedrawBlocks out;
        // With the item's key saved, a load puts the item back into the box. The wrench case of
        // the leaving-midway test depends on this: its use is not yet saved, so the wrench has to
        // come back.
        for (const char* x : {"cutter", "handle", "wrench"}) out.push_back(block(itemKey(x), {Step::put(x)}));
        for (const ItemUse& u : uses)
            if (RedrawBlock r = u.redrawBlock(); r.replay) out.push_back(std::move(r));
        for (const Scripted& z : st0ScriptedZones()) out.push_back(replay(z));
        // Zones without a flag leave nothing in the saved state that could trigger a replay, so
        // they are bound in bindings() but get no block.
        for (const Scripted& z : st0lamp::zones())
            if (!z.flag.empty()) out.push_back(replay(z));
        for (const Scripted& z : st0lamp::socketSteps()) out.push_back(replay(z));
        return out;
    }

public:
    // The take that follows the pump's cut scene: tapping the key zone boxes the square and moves
    // the hint to 1013, which the pump test checks.
    static Take squareTake() { return {"透明_01_left_key", "square", "01_left_key_itm", {"01_left_cl01_ani01"}, "1013"}; }
};

using testsupport::TempFolder;

class ItemUseTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerShellTypes();
        // Has to be registered before the first load, since the scene's element gets its room
        // through this name.
        SceneFile::registerComponent("st0usesroom", [](Element& e, Attrs&) { e.getOrAddComponent<st0usesroom>(); });
        // The log and the issued requests outlive a test, so they are emptied here; a later check
        // of the log then sees this test's lines alone.
        Log::clear();
        HttpRequest::clearIssued();
        st0usesroom::setups = 0;
        // Static state that an earlier test may have changed, so it is set again for each test.
        gamebase::現在のフッター = "normal";

        // The item pictures of st0, and the hint buttons so the front layer warns of nothing.
        {
            // The inner block closes the stream at its end, so the file is complete on disk before
            // openWorld() is given the folder.
            std::ofstream pics(assets.path() / "pictures.xml");
            pics << "<pictures>\n  <dir path=\"Images/Stage/02_up2/\">\n";
            for (const char* x : kItems) pics << "    <p name=\"itm_" << x << "\" w=\"80\" h=\"80\"/>\n";
            pics << "  </dir>\n  <dir path=\"Images/Stage/ui/\">\n";
            for (const char* b : {"btn_hint_1", "btn_hint_2", "btn_hint_3"})
                pics << "    <p name=\"" << b << "\" w=\"180\" h=\"120\"/>\n    <p name=\"" << b
                     << "_free\" w=\"180\" h=\"120\"/>\n";
            pics << "  </dir>\n</pictures>\n";
        }
        openWorld(assets.path());
        shareScenes({"kit_st0uses"});
        // From here on, names looked up and not found are collected. Two long tests end by asking
        // that the collection is empty, which catches a misspelt zone or picture in the tables.
        SceneObject::見つからない名前を記録(true);
        enterEnvironment();
    }

    void enter(const std::vector<std::string>& flags) {
        // Wipes what the previous case saved. The flags must be set before the load, because the
        // redraw reads them while the room is being set up.
        GameStat::allclear();
        for (const std::string& f : flags) GameStat::set状態(f, true);
        reload();
    }
    void reload() {
        // Read before the scene move, so the loop below can tell the new room's setup from the old
        // one's.
        const int before = st0usesroom::setups;
        GameEnv::シーン移動("kit_st0uses");
        // Steps at most ten frames and stops at the first new setup. The check after it also fails
        // if the room was set up twice in one frame, as the count must rise by exactly one.
        for (int i = 0; i < 10 && st0usesroom::setups == before; ++i) engine.step();
        ASSERT_EQ(st0usesroom::setups, before + 1);
        ASSERT_NE(st0usesroom::last, nullptr);
        // Drops the sounds of the load itself, so played() starts empty for whatever the test does
        // next.
        clearSounds();
    }

    st0usesroom& room() const { return *st0usesroom::last; }
    gamebase& base() const { return *st0usesroom::last->基礎; }
    // The name of the close-up on top, or an empty string when the wall is showing, which is what
    // the tables mean by an empty endUp.
    std::string up() const { return base().UpViews->現在のview名; }
    int stack() const { return base().UpViews->views数(); }
    std::string selected() const { return base().itembox->選択中アイテム名; }
    Strings box() const { return boxItems(base()); }
    bool boxed(const std::string& x) const {
        const Strings b = box();
        return std::find(b.begin(), b.end(), "z_itm_" + x) != b.end();
    }
    // Into the box and selected by a tap on its cell, the way a player picks it.
    void give(const std::string& x) {
        // The item has to be in the box before select() looks for its cell. This does not stand
        // for a real take: a test that needs the item to survive a reload sets its itm_ flag
        // itself.
        room().putItem(x);
        select(x);
    }
    void select(const std::string& x) {
        const Strings b = box();
        const auto it = std::find(b.begin(), b.end(), "z_itm_" + x);
        ASSERT_NE(it, b.end()) << x;
        // Cells are numbered from 1 while the box list starts at 0, so the item at index 2 is
        // picked by tapping アイテムセル3.
        tap("アイテムセル" + std::to_string(it - b.begin() + 1));
        ASSERT_EQ(selected(), "z_itm_" + x);
    }
    Strings played() const {
        Strings out;
        if (auto* p = Audio::player())
            for (auto& c : p->calls())
                if (c.kind == AudioCall::Play && !c.loop) out.push_back(c.name);
        return out;
    }
    // Frames until t seconds past the last mark().
    void until(double t) {
        while (engine.time() < t0 + t - 1e-9) engine.step();
    }
    // The whole saved state as one string. Comparing it before and after a tap finds a change to
    // any key it holds, not just the ones a test thought of.
    std::string saved() const { return GameStat::instance->ToString(); }

    TempFolder assets;
};

// Three frames on either side of a moment of the story, so a wait off by a tenth is caught.
constexpr double kSlack = 0.05;

// ---------------------------------------------------------------- the use-item shape

TEST_F(ItemUseTest, AUseWithTheWrongItemOrNoneChangesNothingAndPlaysNoSound) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        Strings path;
        const char* zone;
        const char* right;   // the item the zone takes
        const char* picked;  // nullptr: none selected
        const char* frame;   // the first picture the right item would change
    };
    // Flags are needed where a place is reached late in the story. The second socket, for one, is
    // off until a first bulb's key is saved, so that case starts with bulb01 already in.
    const Case cases[] = {
        {"cutter's box, nothing selected", {}, {"透明_02_left_tana_danbo"}, "透明_02_left_tana_danbo_up", "cutter", nullptr,
         "02_left_tana_danbo_up_ani00"},
        {"cutter's box, the key selected", {}, {"透明_02_left_tana_danbo"}, "透明_02_left_tana_danbo_up", "cutter", "key",
         "02_left_tana_danbo_up_ani00"},
        {"windmill wheel, the axe's part", {}, {"透明_01_right_wamill_1"}, "透明_01_right_wamill_wheel", "axe", "wheel",
         "01_right_wamill_wheel_cl01_ani00"},
        {"opened cover, the fan for the wrench", {"proc_02_center_入力成功"}, {"透明_02_center_2"},
         "透明_02_center_cl02_op_up", "wrench", "fan", "02_center_cl02_op_up_ani00"},
        {"first socket, the amp", {}, {"透明_03_right_desk_lamp"}, "透明_03_right_desk_lamp_1", "bulb01", "amp",
         "03_right_desk_lamp_cl02"},
        {"second socket, nothing", {"z_itm_bulb01_つける"}, {"透明_03_right_desk_lamp"}, "透明_03_right_desk_lamp_2", "bulb02",
         nullptr, "03_right_desk_lamp_ani00"},
        {"fan housing, the wrench", {"proc_01_left_fan_入力成功"}, {"透明_01_left_2"}, "透明_01_left_fan_2", "fan", "wrench",
         "01_left_fan_op_up_ani03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.flags);
        // The right item is in the box in each case, even when another or none is selected. This
        // shows that owning the item is not enough: it must be the selected one.
        room().putItem(c.right);
        if (c.picked) give(c.picked);
        for (const std::string& p : c.path) tap(p);
        // Recorded after the path has been tapped, so what opening the close-ups changes is not
        // blamed on the refused use.
        const Strings boxBefore = box();
        const std::string selBefore = selected();
        const std::string savedBefore = saved();
        const bool frameBefore = shown(c.frame);
        clearSounds();

        tap(c.zone);
        // Long enough to expose a use that started by mistake: the cutter's first frame comes at
        // 0.7 s and stays up until 3.2 s, so it would still be showing at 3.0 s.
        engine.stepSeconds(3);
        EXPECT_EQ(box(), boxBefore);
        EXPECT_EQ(selected(), selBefore);
        EXPECT_TRUE(active(c.zone));
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_EQ(shown(c.frame), frameBefore);
        EXPECT_EQ(played(), Strings{});
        EXPECT_EQ(saved(), savedBefore);
    }
}

// Each row of the uses' table, with the times hand-added from its waits.
TEST_F(ItemUseTest, EveryUseSpendsItsItemInTheFrameOfTheTapAndEndsOnTime) {
    struct Case {
        const char* item;
        std::vector<std::string> flags;  // what opens the zone
        Strings path;
        const char* zone;
        Strings alsoOff;
        const char* key;  // nullptr: nothing saved at the tap
        double seconds;   // from the tap to the end step
        Strings sounds;
        Strings endOn;       // zones on at the end
        const char* endUp;   // the close-up showing at the end
    };
    const Strings P{"progress"};
    // A zone that exists only after an earlier use gets that use's flag. The wheel goes onto the
    // zone that the axe leaves on at its end, so its case starts with the axe's key saved. The
    // wrench has no key at the tap, since its result is the fan, saved at the end.
    const Case cases[] = {
        {"cutter", {}, {"透明_02_left_tana_danbo"}, "透明_02_left_tana_danbo_up", {}, "proc_cutter_入力成功", 3.7, P,
         {"透明_02_left_tana_danbo_up_2"}, "up_02_left_tana_danbo_up"},
        {"driver", {}, {"透明_02_left_tana_4"}, "透明_02_left_tana_cl_left_ue01_up", {"透明_02_left_tana_4"},
         "proc_driver_入力成功", 6.3, P, {"透明_input_06"}, ""},
        {"axe", {}, {"透明_01_right_wamill_1"}, "透明_01_right_wamill_wheel",
         {"透明_01_right_wamill_1", "透明_01_right_wamill_2", "透明_01_right_wamill_3"}, "proc_axe_入力成功", 5.0, {},
         {"透明_01_right_wamill_1", "透明_01_right_wamill_2", "透明_01_right_wamill_3", "透明_01_right_wamill_4",
          "透明_01_right_wamill_wheel_2"},
         ""},
        {"hexbar", {}, {"透明_01_center"}, "透明_01_center_cl01_up", {"透明_01_center"}, "proc_hexbar_入力成功", 6.3, P,
         {"透明_input_08"}, ""},
        {"wheel", {"proc_axe_入力成功"}, {"透明_01_right_wamill_1"}, "透明_01_right_wamill_wheel_2", {},
         "proc_wheel_入力成功", 4.6, P, {"透明_input_09"}, ""},
        {"hammer", {}, {"透明_input_10a"}, "透明_04_right_tansu_cl03_cover_up", {}, "proc_hammer_入力成功", 6.0, P,
         {"透明_input_10"}, ""},
        {"handle", {}, {"透明_01_right_wamill_2", "透明_01_right_wamill_pump"}, "透明_01_right_wamill_pump_up", {},
         "proc_handle_入力成功", 16.2, {}, {"透明_01_left_key"}, "up_01_left_key"},
        {"square", {}, {"透明_04_right_desk_1"}, "透明_04_right_desk_cl01_up", {}, "proc_square_入力成功", 6.7, P,
         {"透明_input_11"}, ""},
        {"pan", {}, {}, "透明_04_right_desk_toaster", {}, "proc_pan_入力成功", 7.2, P, {}, ""},
        {"amp", {}, {}, "透明_02_left_tana_bulb_up", {}, "proc_amp_入力成功", 3.9, P, {}, ""},
        {"shovel", {}, {}, "透明_03_center", {}, "proc_shovel_入力成功", 4.1, P, {"透明_input_16"}, ""},
        {"totte", {}, {"透明_02_left_tana_3"}, "透明_02_left_tana_cl_right_shita01_up", {"透明_02_left_tana_3"},
         "proc_totte_入力成功", 4.7, P, {"透明_input_18"}, ""},
        {"key", {}, {}, "透明_02_right_shelf_box", {}, "proc_key_入力成功", 4.8, P, {"透明_02_right_shelf_box_2"}, ""},
        {"wrench", {"proc_02_center_入力成功"}, {"透明_02_center_2"}, "透明_02_center_cl02_op_up", {}, nullptr, 3.8, {"get"},
         {}, "z_itm_fan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        enter(c.flags);
        give(c.item);
        for (const std::string& p : c.path) tap(p);
        clearSounds();
        mark();
        tap(c.zone);

        // Step 0, before any wait.
        EXPECT_FALSE(boxed(c.item));
        EXPECT_EQ(selected(), "");
        EXPECT_FALSE(active(c.zone));
        EXPECT_FALSE(active("閉じるボタン"));
        for (const std::string& z : c.alsoOff) EXPECT_FALSE(active(z)) << z;
        if (c.key) {
            EXPECT_TRUE(GameStat::get状態(c.key, false)) << c.key;
        }
        EXPECT_EQ(played(), Strings{});
        if (!c.key) {
            EXPECT_FALSE(GameStat::get状態("itm_fan", false));
        }

        // The close button coming back marks the end step. The cutter, due at 3.7 s, is looked at
        // 0.05 s early, at 3.65 s with the button off, and again at 3.75 s with it on.
        until(c.seconds - kSlack);
        EXPECT_FALSE(active("閉じるボタン"));  // off from step 0 to the end step
        until(c.seconds + kSlack);
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_EQ(played(), c.sounds);
        EXPECT_FALSE(active(c.zone));
        for (const std::string& z : c.endOn) EXPECT_TRUE(active(z)) << z;
        EXPECT_EQ(up(), c.endUp);
        if (!c.key) {
            EXPECT_TRUE(GameStat::get状態("itm_fan", false));
            // Compares the full box, so it proves both that the wrench is gone and that the fan
            // came in once.
            EXPECT_EQ(box(), (Strings{"z_itm_fan"}));
        }
        engine.stepSeconds(2);
        EXPECT_EQ(played(), c.sounds);  // nothing after the end

        // The redraw rebuilds the end state from the saved key; the place cannot be used again.
        reload();
        EXPECT_FALSE(boxed(c.item));
        EXPECT_FALSE(active(c.zone));
        for (const std::string& z : c.endOn) EXPECT_TRUE(active(z)) << "after a reload: " << z;
        EXPECT_EQ(played(), Strings{});
    }
    // The streamed name is evaluated only when the check fails, and then the collection has a
    // first element to read.
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// The cutter's use looked at closely: four frames appear one by one, then the frames and the lid
// vanish together as the sound plays, and the next zone comes on last.
TEST_F(ItemUseTest, AFrameAnimationShowsEachFrameOnItsBeatThenTheResult) {
    enter({});
    give("cutter");
    tap("透明_02_left_tana_danbo");
    mark();
    tap("透明_02_left_tana_danbo_up");
    const Strings frames = frameNames("02_left_tana_danbo_up", 0, 3);
    struct Beat {
        double at;
        // Frames pile up instead of replacing each other: at 1.25 s the value 2 means that ani00
        // and ani01 are both showing.
        int framesShown;  // ani00 .. ani(n-1)
        bool lid;
        Strings sounds;
    };
    // The moments lie 0.05 s to either side of a change. Frames come at 0.7, 1.2, 1.7 and 2.2 s,
    // the result at 3.2 s and the next zone at 3.7 s, the same 3.7 s that the table of uses gives
    // for the cutter.
    const Beat beats[] = {{0.65, 0, true, {}},  {0.75, 1, true, {}},  {1.25, 2, true, {}},        {1.75, 3, true, {}},
                          {2.25, 4, true, {}},  {3.15, 4, true, {}},  {3.25, 0, false, {"progress"}},
                          {3.65, 0, false, {"progress"}}};
    for (const Beat& b : beats) {
        SCOPED_TRACE(b.at);
        until(b.at);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(shown(frames[k]), k < b.framesShown) << frames[k];
        EXPECT_EQ(shown("02_left_tana_danbo_up_cl"), b.lid);
        EXPECT_EQ(played(), b.sounds);
        EXPECT_FALSE(active("透明_02_left_tana_danbo_up_2"));
    }
    until(3.75);
    EXPECT_TRUE(active("透明_02_left_tana_danbo_up_2"));
}

// The cutter and the handle write their key at the tap, so a load one second later finds the use
// done. The wrench writes nothing until its end step, so the same load brings back the item and
// its zone.
TEST_F(ItemUseTest, AUseIsSavedAtItsTapSoLeavingMidwayKeepsItButTheWrenchIsSavedOnlyAtItsEnd) {
    struct Case {
        const char* item;
        std::vector<std::string> flags;
        Strings path;
        const char* zone;
        bool kept;  // the use survives leaving one second in
    };
    const Case cases[] = {
        {"cutter", {}, {"透明_02_left_tana_danbo"}, "透明_02_left_tana_danbo_up", true},
        {"handle", {}, {"透明_01_right_wamill_2", "透明_01_right_wamill_pump"}, "透明_01_right_wamill_pump_up", true},
        {"wrench", {"proc_02_center_入力成功"}, {"透明_02_center_2"}, "透明_02_center_cl02_op_up", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<std::string> flags = c.flags;
        flags.push_back("itm_" + std::string(c.item));  // a real take saved it
        enter(flags);
        give(c.item);
        for (const std::string& p : c.path) tap(p);
        tap(c.zone);
        // Well inside each of the three uses, the shortest of which takes 3.7 s, so the reload
        // cuts them off midway.
        engine.stepSeconds(1.0);
        reload();
        EXPECT_EQ(boxed(c.item), !c.kept);
        EXPECT_EQ(active(c.zone), !c.kept);
        if (!c.kept) {
            // The fan's key belongs to the end step that was never reached, so the player gets the
            // wrench back and not both items.
            EXPECT_FALSE(boxed("fan"));
        }
    }
}

TEST_F(ItemUseTest, ThePumpCutSceneBlinksThePipeAndEndsOnTheKeyWhoseTakeWorks) {
    enter({});
    give("handle");
    tap("透明_01_right_wamill_2");
    tap("透明_01_right_wamill_pump");
    // The pump is a close-up opened from another close-up, so two views must be closed before the
    // wall can be seen.
    ASSERT_EQ(stack(), 2);
    mark();
    tap("透明_01_right_wamill_pump_up");
    // Step 7 and on play on the wall: both closes have emptied the stack.
    until(6.8);
    EXPECT_EQ(stack(), 0);
    EXPECT_TRUE(shown("bg_01_obj05"));
    // Three blinks from 7.2 s, each 0.5 s lit.
    const std::pair<double, bool> blink[] = {{7.15, false}, {7.25, true}, {7.65, true}, {7.75, false}, {8.25, true},
                                             {8.75, false}, {9.25, true}, {9.65, true}, {9.75, false}, {11.15, false}};
    // Lit spans are 7.2 to 7.7, 8.2 to 8.7 and 9.2 to 9.7 s. Sampling just beside these edges
    // catches a blink that is early, late or missing, and the last sample at 11.15 s catches a
    // fourth one that stayed lit.
    for (auto [at, lit] : blink) {
        until(at);
        EXPECT_EQ(shown("bg_01_obj05_02"), lit) << at;
    }
    until(11.25);
    // The scene moves on to the left wall's close-up at 11.2 s and to the key inside it by 16.2 s,
    // which is why the stack is two deep again.
    EXPECT_EQ(up(), "up_01_left");
    EXPECT_FALSE(active("閉じるボタン"));
    until(16.2 + kSlack);
    EXPECT_EQ(up(), "up_01_left_key");
    EXPECT_EQ(stack(), 2);
    EXPECT_EQ(played(), Strings{});
    EXPECT_TRUE(shown("01_left_key_itm"));
    EXPECT_FALSE(shown("01_left_key_cl"));
    // Left on in the running scene; a reload switches it off.
    EXPECT_TRUE(active("透明_01_right_wamill_pump"));

    // The zone was switched on by the cut scene's end step, so this tap shows that the scene
    // leaves the room playable.
    tap("透明_01_left_key");
    EXPECT_TRUE(boxed("square"));
    EXPECT_EQ(played(), Strings{"get"});
    EXPECT_EQ(room().help_str, "1013");

    reload();
    EXPECT_FALSE(active("透明_01_right_wamill_pump"));
    EXPECT_TRUE(shown("bg_01_obj05_03"));
}

TEST_F(ItemUseTest, TheCoverOpenerAndTheShovelsTakeWaitBeforeTheirNextZone) {
    struct Case {
        const char* zone;
        const char* next;
        const char* key;
        Strings sounds;
        const char* closeUp;  // opened at the tap
    };
    const Case cases[] = {{"透明_02_center_1", "透明_02_center_2", "proc_02_center_入力成功", {}, ""},
                          {"透明_02_left_tana_cl_left_shita_itm", "透明_02_left_tana_cl_left_shita_itm_2", "itm_shovel",
                           {"get"}, "z_itm_shovel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        enter({});
        // A known hint is set first, so a later change by either zone would be seen.
        room().help_str = "1018";
        mark();
        tap(c.zone);
        EXPECT_TRUE(GameStat::get状態(c.key, false));
        EXPECT_FALSE(active(c.zone));
        EXPECT_EQ(played(), c.sounds);
        EXPECT_EQ(up(), c.closeUp);
        // The next zone follows 0.5 s after the tap. The reload further down has no such wait: the
        // redraw switches the next zone on at once from the saved key.
        until(0.5 - kSlack);
        EXPECT_FALSE(active(c.next));
        until(0.5 + kSlack);
        EXPECT_TRUE(active(c.next));
        EXPECT_EQ(room().help_str, "1018");  // neither changes the hint
        reload();
        EXPECT_FALSE(active(c.zone));
        EXPECT_TRUE(active(c.next));
    }
    // The loop ends on the shovel's case just after its reload, so this box was rebuilt from the
    // saved itm_shovel and not left over from the tap.
    EXPECT_TRUE(boxed("shovel"));
}

// ---------------------------------------------------------------- the lamp

// The lamp's two frames over a span, as blinks: when each came on, which, and for how long.
struct Blink {
    // Seconds since the last mark(), taken at the first frame in which the picture was seen.
    double on;
    // 1 for ani00 and 2 for ani01, the same numbers that the lamp's pattern uses.
    int frame;
    double lit;
};

class LampTest : public ItemUseTest {
protected:
    // Steps the engine through the span and turns what shows in each frame into blinks. It
    // measures from the last mark(), so call it right after marking and tapping. It leaves the
    // clock at the end of the span, and the caller goes on from there.
    std::vector<Blink> record(double seconds) {
        std::vector<Blink> out;
        int showing = 0;
        double since = 0;
        const double start = t0;
        while (engine.time() < start + seconds) {
            const bool a = shown("03_right_desk_lamp_ani00"), b = shown("03_right_desk_lamp_ani01");
            EXPECT_FALSE(a && b) << "both frames at " << engine.time() - start;
            const int now = a ? 1 : b ? 2 : 0;
            const double t = engine.time() - start;
            // A blink is stored when the picture changes, not when it comes on. A direct switch
            // from one frame to the other closes the first blink and opens the next, while a frame
            // still lit when the span ends is not stored.
            if (now != showing) {
                if (showing) out.push_back({since, showing, t - since});
                showing = now;
                since = t;
            }
            // While a frame is lit, the player can neither leave nor start the signal again, which
            // would run two signals over each other.
            if (now) {
                EXPECT_FALSE(active("閉じるボタン")) << t;
                EXPECT_FALSE(active("透明_03_right_desk_lamp_3")) << t;
            }
            engine.step();
        }
        return out;
    }
    // The signal's table: 1 s lit, 1 s dark, from 1.5 s after the tap.
    static void expectSignal(const std::vector<Blink>& got) {
        const int frames[] = {1, 1, 2, 2, 1, 2, 1};
        // Stops the helper on a wrong count, so the loop below never reads past the end of the
        // list.
        ASSERT_EQ(got.size(), 7u);
        for (size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE("blink " + std::to_string(i + 1));
            EXPECT_EQ(got[i].frame, frames[i]);
            // The first blink starts at 1.5 s and the seventh at 1.5 + 2 × 6 = 13.5 s. The
            // tolerance is two and a half frames at 60 per second, about 0.04 s, as the recorder
            // sees changes only at whole frames.
            EXPECT_NEAR(got[i].on, 1.5 + 2.0 * i, 2.5 / 60);
            EXPECT_NEAR(got[i].lit, 1.0, 2.5 / 60);
        }
    }
};

TEST_F(LampTest, EitherBulbGoesFirstAndOnlyIntoTheFirstSocket) {
    for (const char* first : {"bulb01", "bulb02"}) {
        SCOPED_TRACE(first);
        enter({});
        // The other bulb goes in too, so the selection alone decides which one is spent. Wrapping
        // one side in std::string makes this compare the text and not the pointers.
        room().putItem(first == std::string("bulb01") ? "bulb02" : "bulb01");
        give(first);
        tap("透明_03_right_desk_lamp");
        // Calls the engine directly to read why the tap was refused: the second socket is off
        // while the first is empty.
        EXPECT_EQ(engine.tap("透明_03_right_desk_lamp_2").reason, "hidden");
        mark();
        tap("透明_03_right_desk_lamp_1");
        EXPECT_FALSE(boxed(first));
        EXPECT_EQ(played(), Strings{"fit"});
        // The key names the bulb and its socket: without a number it is the first socket, while
        // the second socket's key carries _2.
        EXPECT_TRUE(GameStat::get状態("z_itm_" + std::string(first) + "_つける", false));
        EXPECT_FALSE(active("透明_03_right_desk_lamp_1"));
        for (const char* p : {"03_right_desk_lamp_cl02", "bg_03_obj01", "03_right_cl02"}) EXPECT_TRUE(shown(p)) << p;
        EXPECT_TRUE(active("閉じるボタン"));  // the player may leave during the wait
        until(0.5 - kSlack);
        EXPECT_FALSE(active("透明_03_right_desk_lamp_2"));
        until(0.5 + kSlack);
        EXPECT_TRUE(active("透明_03_right_desk_lamp_2"));
        EXPECT_EQ(played(), Strings{"fit"});
    }
}

TEST_F(LampTest, TheSecondBulbStartsTheSignalWhichTheReplayPlaysAgainExactly) {
    // bulb02 already sits in the first socket, so the bulb given next can only go into the second.
    enter({"z_itm_bulb02_つける"});
    give("bulb01");
    tap("透明_03_right_desk_lamp");
    mark();
    tap("透明_03_right_desk_lamp_2");
    EXPECT_FALSE(boxed("bulb01"));
    EXPECT_TRUE(GameStat::get状態("z_itm_bulb01_2_つける", false));
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_FALSE(active("透明_03_right_desk_lamp_2"));
    for (const char* p : {"03_right_desk_lamp_cl01", "03_right_desk_lamp_cl02", "03_right_cl01", "03_right_cl02"})
        EXPECT_FALSE(shown(p)) << p;
    EXPECT_TRUE(shown("bg_03_obj01"));
    EXPECT_TRUE(shown("bg_03_obj02"));

    // Stops just short of 15 s. The last blink ends at 14.5 s, and the replay zone and the close
    // button return half a second later, so both must still be off here.
    expectSignal(record(15.0 - kSlack));
    EXPECT_FALSE(active("透明_03_right_desk_lamp_3"));
    EXPECT_FALSE(active("閉じるボタン"));
    until(15.0 + kSlack);
    EXPECT_TRUE(active("透明_03_right_desk_lamp_3"));
    EXPECT_TRUE(active("閉じるボタン"));
    EXPECT_EQ(played(), Strings{"fit"});

    // Two rounds, because the second one shows that a replay puts back what is needed to play it
    // again. The fitting sound belongs to the bulb, so a replay makes none.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("replay " + std::to_string(round));
        clearSounds();
        mark();
        tap("透明_03_right_desk_lamp_3");
        EXPECT_FALSE(active("閉じるボタン"));
        EXPECT_FALSE(active("透明_03_right_desk_lamp_3"));
        expectSignal(record(15.0 - kSlack));
        until(15.0 + kSlack);
        EXPECT_TRUE(active("透明_03_right_desk_lamp_3"));
        EXPECT_TRUE(active("閉じるボタン"));
        EXPECT_EQ(played(), Strings{});
    }
}

TEST_F(LampTest, TheRedrawRebuildsTheLampFromItsSocketKeys) {
    struct Case {
        std::vector<std::string> flags;
        // Which of the three lamp zones is on: first socket, second socket or replay. Exactly one
        // is on in each case.
        bool z1, z2, z3;
        bool cl01, cl02;
        Strings box;
    };
    // The order of the bulbs does not matter: either one in the first socket gives the same lamp,
    // and either pair gives the same end state.
    const Case cases[] = {
        {{}, true, false, false, true, false, {}},
        {{"z_itm_bulb01_つける"}, false, true, false, true, true, {}},
        {{"z_itm_bulb02_つける"}, false, true, false, true, true, {}},
        {{"z_itm_bulb02_つける", "z_itm_bulb01_2_つける"}, false, false, true, false, false, {}},
        {{"z_itm_bulb01_つける", "z_itm_bulb02_2_つける"}, false, false, true, false, false, {}},
    };
    for (const Case& c : cases) {
        // back() on an empty list is undefined, so the case without flags gets a label of its own.
        SCOPED_TRACE(c.flags.empty() ? "none" : c.flags.back());
        enter(c.flags);
        EXPECT_EQ(active("透明_03_right_desk_lamp_1"), c.z1);
        EXPECT_EQ(active("透明_03_right_desk_lamp_2"), c.z2);
        EXPECT_EQ(active("透明_03_right_desk_lamp_3"), c.z3);
        EXPECT_EQ(shown("03_right_desk_lamp_cl01"), c.cl01);
        EXPECT_EQ(shown("03_right_desk_lamp_cl02"), c.cl02);
        EXPECT_EQ(shown("bg_03_obj02"), c.z3);
        EXPECT_FALSE(shown("03_right_desk_lamp_ani00"));  // a load never replays the signal
        // The flags hold socket keys but no itm_ keys, so a load has nothing to put into the box.
        EXPECT_EQ(box(), c.box);
    }
}

// ---------------------------------------------------------------- the windmill ending

TEST_F(LampTest, TheFanTurnsTheWindmillAndLeavesTheAllClearZoneAsTheWayOn) {
    // The saved key alone brings the fan into the box through the redraw, so the test uses
    // select() later and not give(), which would put it in again.
    enter({"itm_fan"});
    ASSERT_TRUE(boxed("fan"));
    tap("透明_01_left_2");
    // The housing must be opened by its first zone before the zone that takes the fan comes on.
    EXPECT_EQ(engine.tap("透明_01_left_fan_2").reason, "hidden");
    mark();
    tap("透明_01_left_fan_1");
    EXPECT_TRUE(GameStat::get状態("proc_01_left_fan_入力成功", false));
    EXPECT_TRUE(shown("01_left_fan_op"));
    EXPECT_FALSE(shown("01_left_fan_cl"));
    until(0.5 + kSlack);
    EXPECT_TRUE(active("透明_01_left_fan_2"));
    EXPECT_EQ(played(), Strings{});

    select("fan");
    // Taken after the housing was opened, as that step does save a key; from here on the state
    // must stay the same.
    const std::string savedBefore = saved();
    mark();
    tap("透明_01_left_fan_2");
    EXPECT_FALSE(boxed("fan"));
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_FALSE(active("透明_01_left_fan_2"));
    EXPECT_EQ(saved(), savedBefore);  // the fan's use is never saved

    struct Beat {
        double at;
        const char* up;
        Strings sounds;
    };
    // Changes fall at 4.7, 7.2, 12.2 and 14.7 s: the fan's close-up shuts, the windmill opens, the
    // sound plays and the wall returns. A last 2.5 s wait leads to the end at 17.2 s.
    const Beat beats[] = {{4.65, "up_01_left_fan", {}},           {4.75, "", {}},
                          {7.15, "", {}},                         {7.25, "up_01_left_wimill", {}},
                          {12.15, "up_01_left_wimill", {}},       {12.25, "up_01_left_wimill", {"progress"}},
                          {14.65, "up_01_left_wimill", {"progress"}}, {14.75, "", {"progress"}}};
    for (const Beat& b : beats) {
        SCOPED_TRACE(b.at);
        until(b.at);
        EXPECT_EQ(up(), b.up);
        EXPECT_EQ(played(), b.sounds);
        EXPECT_FALSE(active("閉じるボタン"));
    }
    EXPECT_TRUE(shown("01_left_wimill_ani04"));
    until(17.2 - kSlack);
    EXPECT_FALSE(active("透明_オールクリアー"));
    EXPECT_TRUE(active("透明_01_left_1"));
    until(17.2 + kSlack);
    EXPECT_TRUE(active("透明_オールクリアー"));
    // The ending swaps this zone for the all-clear one and leaves its neighbour 透明_01_left_2
    // alone. The swap is not saved, so the reload below puts the first zone back.
    EXPECT_FALSE(active("透明_01_left_1"));
    EXPECT_TRUE(active("透明_01_left_2"));
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_EQ(stack(), 0);
    EXPECT_EQ(played(), Strings{"progress"});
    engine.stepSeconds(3);
    EXPECT_FALSE(active("閉じるボタン"));

    // Back again: the fan in the box, the housing open, the ending to play again.
    reload();
    EXPECT_TRUE(boxed("fan"));
    EXPECT_TRUE(shown("01_left_fan_op"));
    EXPECT_FALSE(shown("01_left_fan_cl"));
    EXPECT_TRUE(active("透明_01_left_fan_2"));
    EXPECT_FALSE(active("透明_01_left_fan_1"));
    EXPECT_FALSE(active("透明_オールクリアー"));
    EXPECT_TRUE(active("透明_01_left_1"));
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// ---------------------------------------------------------------- rows

TEST(ItemUseRows, BadRowsAreRefusedByName) {
    using S = Step;
    // These rows need no scene: ItemUse::problems() judges a row by its contents and returns its
    // faults as text.
    struct Case {
        const char* what;
        ItemUseRow row;
        const char* says;
    };
    // The numbers in the messages count from 1, so an empty name after one wait is reported at
    // step 2. A redraw may neither wait nor play a sound, because a load has to show the end state
    // at once and in silence.
    const Case cases[] = {
        {"no item", {"", "透明_a", {}, "k", {S::wait(1)}, "", {}}, "no item"},
        {"a box name for the item", {"z_itm_axe", "透明_a", {}, "k", {}, "", {}}, "box prefix"},
        {"no zone", {"axe", "", {}, "k", {}, "", {}}, "no zone"},
        {"a negative wait", {"axe", "透明_a", {}, "k", {S::wait(-0.5)}, "", {}}, "step 1: the wait is negative"},
        {"a nameless show", {"axe", "透明_a", {}, "k", {S::wait(1), S::show("")}, "", {}}, "step 2: no name"},
        {"a redraw that waits", {"axe", "透明_a", {}, "k", {}, "", {S::on("透明_b"), S::wait(1)}}, "redraw step 2"},
        {"a redraw that plays", {"axe", "透明_a", {}, "k", {}, "", {S::sound("progress")}}, "redraw step 1"},
        {"a redraw with no flag", {"axe", "透明_a", {}, "", {}, "", {S::on("透明_b")}}, "without a flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto faults = ItemUse::problems(c.row);
        // Also guards the failure message further down, which reads the first fault.
        ASSERT_FALSE(faults.empty());
        bool named = false;
        for (const std::string& f : faults) named = named || f.find(c.says) != std::string::npos;
        EXPECT_TRUE(named) << faults.front();
    }
    for (const ItemUseRow& r : st0ItemUses()) EXPECT_EQ(ItemUse::problems(r), Strings{}) << r.zone;
    // The table of uses above has one case for each of these 14 rows, so a new row needs a case
    // there as well. The windmill is kept apart from this list.
    EXPECT_EQ(st0ItemUses().size(), 14u);
    // The signal is lock 06's answer.
    EXPECT_EQ(st0lamp::pattern(), (std::vector<int>{1, 1, 2, 2, 1, 2, 1}));
}

// The kit runs the uses' blocks in the story's order, each once, each with a replay, whatever
// order the room hands them in.
TEST_F(ItemUseTest, TheUsesBlocksRunInStoryOrder) {
    enter({});
    Strings flags;
    for (const RedrawBlock& r : room().orderedBlocks()) {
        EXPECT_TRUE(r.replay) << r.flag;
        // Keeps the uses and the two takes tied to them and drops the rest, such as the socket
        // keys. rfind with position 0 is a test for a leading proc_.
        if (r.flag.rfind("proc_", 0) == 0 || r.flag == "itm_shovel" || r.flag == "itm_fan") flags.push_back(r.flag);
    }
    // Comparing whole lists checks the order and also fails on a block that is missing or runs
    // twice. itm_shovel must come before proc_shovel, since the item has to be put in the box
    // before its use takes it out.
    EXPECT_EQ(flags, (Strings{"proc_cutter_入力成功", "proc_driver_入力成功", "proc_axe_入力成功", "proc_hexbar_入力成功",
                              "proc_wheel_入力成功", "proc_hammer_入力成功", "proc_handle_入力成功", "proc_square_入力成功",
                              "proc_pan_入力成功", "proc_amp_入力成功", "itm_shovel", "proc_shovel_入力成功",
                              "proc_totte_入力成功", "proc_key_入力成功", "proc_02_center_入力成功", "itm_fan",
                              "proc_01_left_fan_入力成功"}));
    // The kit logs this message for a block whose flag the story order does not list, so its
    // absence shows that storyOrder() covers the blocks this room hands in.
    EXPECT_FALSE(Log::contains("物語の順にないブロックです"));
}

}  // namespace
