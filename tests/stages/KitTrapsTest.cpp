#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "shell/ShellTypes.h"
#include "shell/front/gamefront.h"
#include "shell/stage/gamebase.h"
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

using S = Step;

// The kit's trap room (kit_traps.xml): every shape a room with traps needs, as rows.
class 罠部屋 : public StageScript {
public:
    static inline 罠部屋* last = nullptr;
    static inline int setups = 0;

    std::vector<ItemUse> uses;

    // On: the room shares its trap keys, the lure and the kill with another stage, and keeps them
    // under its own scene name ("st2.").
    static inline bool sharesKeys = false;
    static RoomInfo info() {
        RoomInfo r{.stage = "2",
                   .itemFolder = "traps/",
                   .firstHint = "3001",
                   .firstView = {S::wall("ex_01")},
                   .resumeViews = {{"ex2_err", "ex_02"}, {"ex3_err", "ex_03"}},
                   .resumeOtherwise = "ex_01",
                   .trapKeys = {"ex1_err", "ex2_err", "ex3_err"},
                   .sharedPictures = {{"axe_2", "axe"}}};
        if (sharesKeys) r.sharedKeys = {"ex1_err", "ex2_err", "ex3_err", "proc_lure_入力成功", "proc_axe_入力成功"};
        return r;
    }
    罠部屋() : StageScript(info()) {}

    std::vector<std::string> storyOrder() const override {
        return {"itm_axe", "itm_rope", "itm_knife", "proc_hook_入力成功", "proc_lure_入力成功", "itm_bomb",
                "proc_axe_入力成功", "proc_lamp_入力成功"};
    }

    void awake() override {
        last = this;
        StageScript::awake();
    }
    void onDestroy() override {
        if (last == this) last = nullptr;
    }

    // The guard's shot, over its close-up: frames that stay, the sound with the last.
    static Steps guardShoots() {
        return {S::replace("up_ex_01_mib"), S::wait(0.5), S::show("ex_01_mib_ani00"), S::wait(0.5),
                S::show("ex_01_mib_ani01"), S::wait(0.5), S::sound("gun_gameover"), S::show("ex_01_mib_ani02"),
                S::wait(0.5)};
    }
    static std::vector<Trap> traps() {
        return {
            // Safe while the guard is away; the look then keeps the close button.
            {"透明_ex01_watch", Condition::shown("ex_01_guard_away"), {S::showTopKeepingButton("up_ex_01_box")},
             join({{S::off("透明_ex01_watch")}, guardShoots()}), "透明_ゲームオーバー_1", "ex1_err"},
            {"透明_ex01_fatal", std::nullopt, {}, guardShoots(), "透明_ゲームオーバー_1", "ex1_err"},
            // Safe once the zombie is dead; its own order of trap keys.
            {"透明_ex03_door", Condition::flag("proc_axe_入力成功"), {S::showTopKeepingButton("up_ex_03_door")},
             {S::replace("up_ex_03_shot"), S::show("ex_03_shot_ani00"), S::sound("gun_gameover"), S::wait(0.5)},
             "透明_ゲームオーバー_3", "ex3_err", {{"ex1_err", false}, {"ex3_err", true}}},
        };
    }
    static ItemUseRow plainLamp() {
        return {"oil", "透明_ex02_lamp", {}, "proc_lamp_入力成功", {S::show("ex_02_lamp_on")}, "", {}, true, true};
    }

protected:
    void beforeSetup() override { ++setups; }

    Bindings bindings() override {
        // Only the axe kills the zombie; another weapon or none is its game over, and the weapon stays.
        ItemUseRow zombie{"axe", "透明_ex02_zombie", {}, "proc_axe_入力成功",
                          {S::wait(0.5), S::show("ex_02_zombie_ani00"), S::wait(0.5), S::hide("ex_02_zombie"),
                           S::hide("ex_02_zombie_ani00"), S::on(kCloseButton)}};
        zombie.otherwise = trapSteps({"透明_ex02_zombie", std::nullopt, {},
                                      {S::replace("up_ex_02_bite"), S::show("ex_02_bite_ani00"), S::sound("zombie"),
                                       S::wait(0.5)},
                                      "透明_ゲームオーバー_2", "ex2_err"});
        uses.clear();
        uses.emplace_back(zombie, *this);
        uses.emplace_back(plainLamp(), *this);

        const Move moves[] = {{"移動_ex01_右", "ex_02"}, {"移動_ex01_go", "ex_03", true}};
        Bindings b = each(moves);
        append(b, each(takes()));
        append(b, combine(hook()));
        append(b, scripted(lure()));
        append(b, each(traps()));
        for (const ItemUse& u : uses) append(b, u.binding());
        append(b, gameOverZones({"透明_ゲームオーバー_1", "透明_ゲームオーバー_2", "透明_ゲームオーバー_3"}));
        append(b, allClear({"透明_オールクリア", "bgm", 3, "", true}));
        return b;
    }

    RedrawBlocks redrawBlocks() override {
        RedrawBlocks out;
        for (const Take& t : takes()) out.push_back(replay(t));
        out.push_back(replay(hook()));
        out.push_back(replay(lure()));
        for (const ItemUse& u : uses) out.push_back(u.redrawBlock());
        // The way out opens only with the guard lured and the zombie dead; the arrow points to the
        // zombie while it stands.
        RedrawBlock out1 = block("proc_axe_入力成功", {S::on("透明_オールクリア")});
        out1.alsoNeeds = {"proc_lure_入力成功"};
        RedrawBlock arrow = block("proc_lure_入力成功", {S::show("ex_03_arrow")});
        arrow.unless = {"proc_axe_入力成功"};
        out.push_back(out1);
        out.push_back(arrow);
        return out;
    }

public:
    static std::vector<Take> takes() {
        return {{"透明_ex01_axe", "axe", ""},
                {"透明_ex01_rope", "rope", ""},
                {"透明_ex01_knife", "knife", ""},
                // Its look-closer goes too, and its close-up replaces the stack.
                {"透明_ex02_bomb_itm", "bomb", "ex_02_bomb_itm", {}, {}, {"透明_ex02_bomb_look"}, true}};
    }
    static Combine hook() { return {"rope", "knife", "hook", {}, "proc_hook_入力成功"}; }
    static Scripted lure() {
        return {"透明_ex01_lure",
                {S::store("proc_lure_入力成功"), S::off("透明_ex01_lure"), S::hide("ex_01_guard"), S::show("ex_01_guard_away")},
                "proc_lure_入力成功", {}, true};
    }
};

class KitTrapsTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerShellTypes();
        SceneFile::registerComponent("罠部屋", [](Element& e, Attrs&) { e.getOrAddComponent<罠部屋>(); });
        Log::clear();
        HttpRequest::clearIssued();
        罠部屋::setups = 0;
        罠部屋::sharesKeys = false;
        gamebase::現在のフッター = "normal";
        openWorld(fs::path(RUMOWANA_TEST_ASSETS) / "resources" / "kit_traps");
        shareScenes({"kit_traps"});
        SceneObject::見つからない名前を記録(true);
        enterEnvironment();
    }

    void enter(const Strings& flags) {
        GameStat::allclear();
        for (const std::string& f : flags) GameStat::set状態(f, true);
        reload();
    }
    void reload() {
        const int before = 罠部屋::setups;
        GameEnv::シーン移動("kit_traps");
        for (int i = 0; i < 10 && 罠部屋::setups == before; ++i) engine.step();
        ASSERT_EQ(罠部屋::setups, before + 1);
        if (auto* p = Audio::player()) p->clearCalls();
    }
    罠部屋& room() const { return *罠部屋::last; }
    gamebase& base() const { return *room().基礎; }
    std::string wallNow() const { return base().Views->現在のview名; }
    std::string upNow() const { return base().UpViews->現在のview名; }
    std::string frontNow() const { return base().front->UIViews->現在のview名; }
    bool on(const std::string& n) const { return active(n); }
    bool held(const std::string& x) const {
        for (auto& c : base().itembox->boxCells)
            if (c && !c->空() && c->アイテム名 == "z_itm_" + x) return true;
        return false;
    }
    void tapOk(const std::string& n) {
        const TapResult r = engine.tap(n);
        ASSERT_TRUE(r) << n << ": " << r.reason;
    }
    void selectItem(const std::string& x) {
        if (!held(x)) room().putItem(x);
        base().itembox->選択中アイテム名 = "z_itm_" + x;
    }
    Strings sounds() const {
        Strings out;
        if (auto* p = Audio::player())
            for (auto& c : p->calls()) out.push_back((c.kind == AudioCall::Stop ? "stop " : "") + c.name);
        return out;
    }
    // The trap keys as saved: "t", "f" or "-" (absent) for ex1 .. ex3, under a prefix if given.
    std::string trapKeys(const std::string& prefix = "") const {
        std::string out;
        for (const char* k : {"ex1_err", "ex2_err", "ex3_err"})
            {
            const std::string v = GameStat::get値(prefix + k, "-");
            out += v == "-" ? '-' : v == "true" ? 't' : 'f';
        }
        return out;
    }
};

// ---------------------------------------------------------------- traps

// Each guarded place, fatal and safe: what shows, which game-over zone comes on, and the keys,
// written only at the sequence's end.
TEST_F(KitTrapsTest, ATrapIsSafeWhileItsGuardAllowsAndOtherwiseEndsInItsGameOver) {
    struct Case {
        const char* what;
        Strings flags;
        std::string wall;
        std::string zone;
        std::string closeUp;   // shown at the end
        std::string gameOver;  // empty: the safe action
        double end;            // seconds from the tap to the game-over zone
        std::string keys;
        Strings sounds;
    };
    const Case cases[] = {
        {"watched, guard in place", {}, "ex_01", "透明_ex01_watch", "up_ex_01_mib", "透明_ゲームオーバー_1", 2.0, "tff",
         {"gun_gameover"}},
        {"watched, guard lured away", {"proc_lure_入力成功"}, "ex_01", "透明_ex01_watch", "up_ex_01_box", "", 0, "---", {}},
        {"always fatal, whatever the guard", {"proc_lure_入力成功"}, "ex_01", "透明_ex01_fatal", "up_ex_01_mib",
         "透明_ゲームオーバー_1", 2.0, "tff", {"gun_gameover"}},
        {"the door before the zombie dies", {}, "ex_03", "透明_ex03_door", "up_ex_03_shot", "透明_ゲームオーバー_3", 0.5,
         "f-t", {"gun_gameover"}},
        {"the door after", {"proc_axe_入力成功"}, "ex_03", "透明_ex03_door", "up_ex_03_door", "", 0, "---", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.flags);
        if (c.wall != wallNow()) room().showWall(c.wall);
        tapOk(c.zone);
        EXPECT_EQ(upNow(), c.gameOver.empty() ? c.closeUp : upNow());
        if (c.gameOver.empty()) {
            EXPECT_TRUE(on(kCloseButton));  // a plain look
            EXPECT_EQ(base().UpViews->views数(), 1);
        } else {
            EXPECT_FALSE(on(kCloseButton));
            engine.stepSeconds(c.end - 0.1);
            EXPECT_FALSE(on(c.gameOver));
            EXPECT_EQ(trapKeys(), "---");  // written last
            engine.stepSeconds(0.2);
            EXPECT_TRUE(on(c.gameOver));
            EXPECT_FALSE(on(kCloseButton));
            EXPECT_EQ(upNow(), c.closeUp);
        }
        engine.stepSeconds(1);
        EXPECT_EQ(trapKeys(), c.keys);
        EXPECT_EQ(sounds(), c.sounds);
    }
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// The game-over zone opens the retry screen, which records the clear; the retry reopens the room
// at the view of the first trap key set, in the room's own order.
TEST_F(KitTrapsTest, TheGameOverZoneOpensTheRetryScreenAndTheRetryResumesWhereTheTrapSprang) {
    enter({});
    tapOk("透明_ex01_fatal");
    engine.stepSeconds(2.5);
    tapOk("透明_ゲームオーバー_1");
    EXPECT_EQ(frontNow(), "ジョイントview_2");
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "2");

    struct Case {
        Strings keys;
        std::string view;
    };
    const Case cases[] = {{{}, "ex_01"},
                          {{"ex1_err"}, "ex_01"},
                          {{"ex2_err"}, "ex_02"},
                          {{"ex3_err"}, "ex_03"},
                          {{"ex2_err", "ex3_err"}, "ex_02"}};
    for (const Case& c : cases) {
        enter(c.keys);
        EXPECT_EQ(wallNow(), c.view) << ::testing::PrintToString(c.keys);
    }
}

// ---------------------------------------------------------------- item uses

// Only its own weapon kills the zombie; the wrong one or none is the game over, and nothing leaves
// the box.
TEST_F(KitTrapsTest, TheZombieFallsOnlyToItsWeaponAndAnyOtherEndsTheGame) {
    struct Case {
        const char* weapon;  // none: nothing selected
        bool dies;
    };
    for (const Case& c : {Case{"axe", true}, Case{"bomb", false}, Case{"", false}}) {
        SCOPED_TRACE(*c.weapon ? c.weapon : "none");
        enter({});
        room().showWall("ex_02");
        room().putItem("bomb");
        if (*c.weapon) selectItem(c.weapon);
        tapOk("透明_ex02_zombie");
        engine.stepSeconds(1.2);
        EXPECT_EQ(GameStat::get状態("proc_axe_入力成功", false), c.dies);
        EXPECT_EQ(shown("ex_02_zombie"), !c.dies);
        EXPECT_EQ(on("透明_ゲームオーバー_2"), !c.dies);
        EXPECT_EQ(trapKeys(), c.dies ? "---" : "ftf");
        EXPECT_EQ(held("axe"), false);
        EXPECT_TRUE(held("bomb"));
        EXPECT_EQ(sounds(), c.dies ? Strings{} : Strings{"zombie"});
    }
    // The kill's redraw is what its steps leave.
    enter({"proc_axe_入力成功"});
    EXPECT_FALSE(shown("ex_02_zombie"));
    EXPECT_FALSE(on("透明_ex02_zombie"));
}

// A plain use or zone runs whole within the tap; a use may leave the close button as it was.
TEST_F(KitTrapsTest, APlainUseRunsWithinTheTapAndCanKeepTheCloseButton) {
    enter({});
    tapOk("透明_ex01_lure");
    EXPECT_TRUE(shown("ex_01_guard_away"));
    EXPECT_TRUE(GameStat::get状態("proc_lure_入力成功", false));
    EXPECT_THROW(room().scripted({"透明_ex01_lure", {S::wait(1)}, {}, {}, true}), std::invalid_argument);

    room().showWall("ex_02");
    room().setActive(kCloseButton, true);
    selectItem("oil");
    tapOk("透明_ex02_lamp");
    EXPECT_TRUE(shown("ex_02_lamp_on"));
    EXPECT_TRUE(GameStat::get状態("proc_lamp_入力成功", false));
    EXPECT_TRUE(on(kCloseButton));
    EXPECT_FALSE(held("oil"));
    EXPECT_THROW((ItemUse{[] {
                              ItemUseRow r = 罠部屋::plainLamp();
                              r.steps.push_back(S::wait(1));
                              return r;
                          }(),
                          room()}),
                 std::invalid_argument);
}

// ---------------------------------------------------------------- takes, combines, moves

TEST_F(KitTrapsTest, TakesCombinesAndGatesWithTheirOptions) {
    enter({});
    // The take that switches a second zone off and replaces the close-ups.
    room().showWall("ex_02");
    EXPECT_TRUE(on("透明_ex02_bomb_look"));
    tapOk("透明_ex02_bomb_itm");
    EXPECT_EQ(upNow(), "z_itm_bomb");
    EXPECT_EQ(base().UpViews->views数(), 0);
    room().showCloseUp("z_itm_axe");
    room().takeItem(罠部屋::takes()[3]);  // again, over an open close-up
    EXPECT_EQ(upNow(), "z_itm_bomb");
    EXPECT_EQ(base().UpViews->views数(), 0);  // replaced, not stacked
    EXPECT_FALSE(on("透明_ex02_bomb_look"));
    EXPECT_TRUE(GameStat::get状態("itm_bomb", false));

    // A combine that saves its own key.
    selectItem("knife");
    room().putItem("rope");
    room().showCloseUp("z_itm_rope");
    tapOk("透明_z_itm_rope");
    EXPECT_TRUE(held("hook"));
    EXPECT_TRUE(GameStat::get状態("proc_hook_入力成功", false));
    EXPECT_EQ(GameStat::get値("itm_hook", "-"), "-");

    // A gate closes the top close-up before it moves (a gate can sit in a close-up: its handler is
    // run here with one open).
    room().showWall("ex_01");
    room().showCloseUp("up_ex_01_box");
    ASSERT_TRUE(on(kCloseButton));
    SceneObject* gate = SceneObject::Find("移動_ex01_go");
    ASSERT_TRUE(gate && gate->getOnClick());
    gate->getOnClick()();
    EXPECT_EQ(wallNow(), "ex_03");
    EXPECT_EQ(upNow(), "");
    EXPECT_FALSE(on(kCloseButton));
}

// The options a later room needs: a take that also shows pictures, a combine that switches both
// parts' zones off, and a use that leaves its item in the box. Their redraws keep what they leave.
TEST_F(KitTrapsTest, TakesThatShowCombinesThatSwitchOffAndUsesThatKeepTheItem) {
    enter({});
    room().showWall("ex_02");
    const Take shows{"透明_ex01_axe", "axe", "", {}, {}, {}, false, {"ex_02_lamp_on", "ex_03_arrow"}};
    room().takeItem(shows);
    EXPECT_TRUE(held("axe"));
    EXPECT_TRUE(shown("ex_02_lamp_on"));
    EXPECT_TRUE(shown("ex_03_arrow"));
    room().setShown("ex_02_lamp_on", false);
    room().setShown("ex_03_arrow", false);
    room().replay(shows).replay();
    EXPECT_TRUE(shown("ex_02_lamp_on"));
    EXPECT_TRUE(shown("ex_03_arrow"));
    // A second axe told apart by its name alone shows the first one's picture.
    room().putItem("axe_2");
    auto* first = base().itembox->boxCells[0].get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->アイテム名, "z_itm_axe_2");
    EXPECT_EQ(first->アイテム画像パス, "Images/Stage/traps/itm_axe");

    for (bool zonesOff : {false, true}) {
        SCOPED_TRACE(zonesOff ? "zones off" : "zones kept");
        enter({});
        const Combine c{"rope", "knife", "hook", {}, "proc_hook_入力成功", zonesOff};
        room().putItem("rope");
        selectItem("knife");
        room().combineItems(c, "knife");
        EXPECT_TRUE(held("hook"));
        EXPECT_FALSE(held("rope"));
        EXPECT_EQ(on("透明_z_itm_rope"), !zonesOff);
        EXPECT_EQ(on("透明_z_itm_knife"), !zonesOff);
    }

    enter({});
    room().showWall("ex_02");
    ItemUseRow keeps = 罠部屋::plainLamp();
    keeps.keepItem = true;
    const ItemUse use(keeps, room());
    selectItem("oil");
    std::get<PlainHandler>(use.binding().handler)(*SceneObject::Find("透明_ex02_lamp"));
    EXPECT_TRUE(shown("ex_02_lamp_on"));
    EXPECT_FALSE(on("透明_ex02_lamp"));
    EXPECT_TRUE(held("oil"));
    EXPECT_EQ(base().itembox->選択中アイテム名, "z_itm_oil");
    // Its redraw holds no drop: a box without the item logs nothing.
    enter({});
    Log::clear();
    ItemUse(keeps, room()).redrawBlock().replay();
    EXPECT_TRUE(shown("ex_02_lamp_on"));
    EXPECT_FALSE(Log::contains("割り当てられてないアイテム"));
}

// ---------------------------------------------------------------- redraw

// Blocks that read more than one key, and the immediate all clear they lead to.
TEST_F(KitTrapsTest, BlocksReadingSeveralKeysAndTheImmediateAllClear) {
    struct Case {
        Strings flags;
        bool wayOut, arrow;
    };
    const Case cases[] = {{{}, false, false},
                          {{"proc_lure_入力成功"}, false, true},
                          {{"proc_axe_入力成功"}, false, false},
                          {{"proc_lure_入力成功", "proc_axe_入力成功"}, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.flags));
        enter(c.flags);
        EXPECT_EQ(on("透明_オールクリア"), c.wayOut);
        EXPECT_EQ(shown("ex_03_arrow"), c.arrow);
    }
    room().showWall("ex_03");
    tapOk("透明_オールクリア");
    EXPECT_EQ(sounds(), (Strings{"stop bgm", "clear"}));
    EXPECT_EQ(frontNow(), "オールクリアview");
}

// ---------------------------------------------------------------- keys shared with other stages

// A room that names its shared keys stores, reads, redraws, writes its traps and resumes under its
// own scene name; the same keys bare, as another stage leaves them, mean nothing to it.
TEST_F(KitTrapsTest, SharedKeysAreKeptUnderTheRoomsOwnSceneName) {
    罠部屋::sharesKeys = true;
    // Another stage's progress under the bare names: no lure, no kill, no resume view.
    enter({"proc_lure_入力成功", "proc_axe_入力成功", "ex2_err", "ex3_err"});
    EXPECT_EQ(wallNow(), "ex_01");
    EXPECT_FALSE(shown("ex_01_guard_away"));
    EXPECT_FALSE(on("透明_オールクリア"));
    EXPECT_TRUE(on("透明_ex01_lure"));

    // The lure is stored under the room's name; an unshared key (a take) stays as it is.
    tapOk("透明_ex01_lure");
    EXPECT_TRUE(GameStat::get状態("st2.proc_lure_入力成功", false));
    tapOk("透明_ex01_axe");
    EXPECT_TRUE(GameStat::get状態("itm_axe", false));
    EXPECT_EQ(GameStat::get値("st2.itm_axe", "-"), "-");
    base().onTap閉じるボタン(nullptr);

    // The door's guard reads the kill under the room's name: the bare key leaves it fatal, and the
    // trap's own write list goes to the room's keys in its own order.
    room().showWall("ex_03");
    tapOk("透明_ex03_door");
    engine.stepSeconds(1);
    EXPECT_TRUE(on("透明_ゲームオーバー_3"));
    EXPECT_EQ(trapKeys("st2."), "f-t");
    EXPECT_EQ(trapKeys(), "-tt");  // the other stage's keys untouched

    // The redraw and the resume view read the room's keys.
    GameStat::allclear();
    for (const char* k : {"st2.proc_lure_入力成功", "st2.proc_axe_入力成功", "st2.ex3_err"}) GameStat::set状態(k, true);
    reload();
    EXPECT_EQ(wallNow(), "ex_03");
    EXPECT_TRUE(shown("ex_01_guard_away"));
    EXPECT_TRUE(on("透明_オールクリア"));
    tapOk("透明_ex03_door");
    EXPECT_EQ(upNow(), "up_ex_03_door");  // safe: the kill is the room's own

    EXPECT_EQ(room().savedKey("ex1_err"), "st2.ex1_err");
    EXPECT_EQ(room().savedKey("itm_axe"), "itm_axe");
}

// ---------------------------------------------------------------- takes with more

// A take may switch zones on and run a timed follow-up once its close-up shows; its redraw keeps
// both.
TEST_F(KitTrapsTest, ATakeCanSwitchZonesOnAndOpenOneAMomentLater) {
    enter({});
    const Take t{.zone = "透明_ex01_knife",
                 .item = "knife",
                 .alsoOn = {"透明_ex02_lamp"},
                 .then = {S::wait(0.5), S::show("ex_03_arrow"), S::on("透明_オールクリア")}};
    room().setActive("透明_ex02_lamp", false);
    const Binding b = room().take(t);
    ASSERT_TRUE(std::holds_alternative<SequenceHandler>(b.handler));
    SceneObject* zone = SceneObject::Find("透明_ex01_knife");
    ASSERT_TRUE(zone);
    engine.start(zone->element(), std::get<SequenceHandler>(b.handler)(*zone));
    EXPECT_TRUE(held("knife"));
    EXPECT_TRUE(on("透明_ex02_lamp"));
    EXPECT_FALSE(on("透明_ex01_knife"));
    EXPECT_EQ(upNow(), "z_itm_knife");
    EXPECT_FALSE(shown("ex_03_arrow"));
    engine.stepSeconds(0.4);
    EXPECT_FALSE(on("透明_オールクリア"));
    engine.stepSeconds(0.2);
    EXPECT_TRUE(shown("ex_03_arrow"));
    EXPECT_TRUE(on("透明_オールクリア"));

    enter({});
    room().setActive("透明_ex02_lamp", false);
    room().replay(t).replay();
    EXPECT_TRUE(held("knife"));
    EXPECT_TRUE(on("透明_ex02_lamp"));
    EXPECT_TRUE(shown("ex_03_arrow"));
    EXPECT_TRUE(on("透明_オールクリア"));
    // A follow-up is checked like any sequence.
    Take bad = t;
    bad.then = {S::wait(-1)};
    EXPECT_THROW(room().take(bad), std::invalid_argument);
}

// ---------------------------------------------------------------- two things at once

TEST_F(KitTrapsTest, AConditionOnTwoThingsHoldsOnlyWhenBothDo) {
    const Condition c = Condition::both(Condition::selected("axe"), Condition::shown("ex_01_guard_away"));
    struct Case {
        bool axe, away, holds;
    };
    for (const Case k : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::string(k.axe ? "axe" : "none") + (k.away ? ", away" : ", in place"));
        enter({});
        room().putItem("axe");
        base().itembox->選択中アイテム名 = k.axe ? "z_itm_axe" : "";
        room().setShown("ex_01_guard_away", k.away);
        EXPECT_EQ(c.holds(room()), k.holds);
        EXPECT_EQ((!c).holds(room()), !k.holds);
    }
    // What it names counts as named, both parts of it.
    enter({});
    room().note({S::when(c, {S::show("ex_03_arrow")})});
    EXPECT_TRUE(room().named().objects.count("ex_01_guard_away"));
    EXPECT_TRUE(room().named().objects.count("z_itm_axe"));
}

}  // namespace
