#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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
#include "shell/front/gamefront.h"
#include "shell/hint/gamefront_hint.h"
#include "shell/stage/gamebase.h"
#include "stages/Rooms.h"
#include "stages/StageTypes.h"
#include "stages/skeleton/skeleton.h"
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

// The skeleton room, the kit's own test room, with what the tests watch and rows a room's tables
// must not have.
class kitroom : public skeleton {
public:
    static inline kitroom* last = nullptr;
    static inline int setups = 0;
    static inline bool baseReadyAtSetup = false;
    static inline bool faulty = false;  // adds rows that a room's tables must not have
    static inline std::string endingScene;  // set: the ending pages record the clear and move there

    void awake() override {
        last = this;
        skeleton::awake();
    }
    void onDestroy() override {
        if (last == this) last = nullptr;
    }

protected:
    void beforeSetup() override {
        ++setups;
        baseReadyAtSetup = 基礎 && 基礎->Views && 基礎->UpViews && 基礎->itembox && 基礎->front;
    }

    Bindings bindings() override {
        Bindings b = skeleton::bindings();
        if (!endingScene.empty()) {
            std::erase_if(b, [](const Binding& x) { return x.objectName == "btn_ed"; });
            append(b, textPages({.zone = "btn_ed", .pages = {"ttxt01", "ttxt02", "ttxt03"}, .counter = &選択中のed入力, .finish = {},
                                 .finishSteps = {Step::clearRecord(), Step::scene(endingScene)}}));
        }
        if (faulty) {
            append(b, lookCloser({"透明_bg01_1", "up_03_shelf"}));  // a second handler for one zone
            append(b, lookCloser({"透明_どこにもない", "up_01_desk"}));
            append(b, Binding{"txt01", PlainHandler{}});
        }
        return b;
    }

    RedrawBlocks redrawBlocks() override {
        RedrawBlocks blocks;
        if (faulty) {
            blocks.push_back(block("itm_ghost", {Step::put("ghost")}));  // no picture in the catalogue
            blocks.push_back({"proc_1入力成功", [] { throw std::runtime_error("壊れたブロック"); }});
        }
        for (auto& b : skeleton::redrawBlocks()) blocks.push_back(std::move(b));
        return blocks;
    }
};

// The shipped environment, front layer, item box and shell buttons over the kit room.
class StageScriptTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerStageTypes();
        SceneFile::registerComponent("skeleton", [](Element& e, Attrs&) { e.getOrAddComponent<kitroom>(); });
        Log::clear();
        HttpRequest::clearIssued();
        kitroom::setups = 0;
        kitroom::faulty = false;
        kitroom::endingScene.clear();
        gamebase::現在のフッター = "normal";

        openShippedWorld();
    }
    void TearDown() override {
        kitroom::faulty = false;
        kitroom::endingScene.clear();
        // The room's own script again, for whatever runs next in this program.
        SceneFile::registerComponent("skeleton", [](Element& e, Attrs&) { findRoom("skeleton")->attach(e); });
        StageWorld::TearDown();
    }

    // A load of the room with exactly these saved flags.
    void enter(const std::vector<const char*>& flags) {
        GameStat::allclear();
        for (const char* f : flags) GameStat::set状態(f, true);
        reload();
    }
    // A load of the room with the flags as they are.
    void reload() {
        if (auto* p = Audio::player()) p->clearCalls();
        const int before = kitroom::setups;
        GameEnv::シーン移動("skeleton");
        for (int i = 0; i < 10 && kitroom::setups == before; ++i) engine.step();
        ASSERT_EQ(kitroom::setups, before + 1);
        ASSERT_NE(kitroom::last, nullptr);
    }

    kitroom& room() const { return *kitroom::last; }
    gamebase& base() const { return *kitroom::last->基礎; }
    void closeAll() {
        for (int i = 0; i < 6 && base().UpViews->表示中か; ++i) tap("閉じるボタン");
        ASSERT_EQ(up(), "");
    }
    std::string wall() const { return base().Views->現在のview名; }
    std::string up() const { return base().UpViews->現在のview名; }
    int stack() const { return base().UpViews->views数(); }
    Strings box() const {
        Strings out;
        if (!base().itembox) return out;
        for (auto& c : base().itembox->boxCells)
            if (c && !c->空()) out.push_back(c->アイテム名);
        return out;
    }
    Strings calls(AudioCall::Kind kind) const {
        Strings out;
        if (auto* p = Audio::player())
            for (auto& c : p->calls())
                if (c.kind == kind) out.push_back(c.name + (c.loop ? " (loop)" : ""));
        return out;
    }
    Strings played() const { return calls(AudioCall::Play); }
    Strings stopped() const { return calls(AudioCall::Stop); }

};

// ---------------------------------------------------------------- start

TEST_F(StageScriptTest, SetUpRunsOnceAndOnlyAfterTheBaseHasFoundTheSharedScenes) {
    GameStat::set状態("itm_coin", true);  // a redraw run twice would put the coin in twice
    GameEnv::シーン移動("skeleton");
    for (int i = 0; i < 5 && !kitroom::last; ++i) engine.step();
    ASSERT_NE(kitroom::last, nullptr);
    kitroom& r = room();
    EXPECT_EQ(r.基礎, r.element().getComponent<gamebase>());
    EXPECT_EQ(r.element().getComponents<gamebase>().size(), 1u);

    // The room exists, its base is still loading the shared scenes: a set-up now is refused.
    ASSERT_EQ(kitroom::setups, 0);
    r.setup();
    EXPECT_EQ(kitroom::setups, 0);
    EXPECT_FALSE(r.isSetUp());
    EXPECT_TRUE(Log::has(LogLevel::Error, "StageScript: 基礎の設定が終わる前のsetupは行いません name=skeleton"));
    EXPECT_EQ(GameStat::get値("ステージ", "<none>"), "<none>");

    for (int i = 0; i < 10 && kitroom::setups == 0; ++i) engine.step();
    ASSERT_EQ(kitroom::setups, 1);
    EXPECT_TRUE(kitroom::baseReadyAtSetup);
    EXPECT_TRUE(r.isSetUp());
    EXPECT_EQ(GameStat::get値("ステージ", ""), "8");
    EXPECT_EQ(box(), (Strings{"z_itm_coin"}));
    for (const char* zone : {"HELPTESTボタン", "移動_bg01_左", "透明_bg01_1", "透明_01_desk_itm", "透明_z_itm_lens",
                             "透明_z_itm_frame", "透明_bg02_1", "透明_02_box_1", "btn_op", "btn_ed", "透明_オールクリアー"}) {
        SceneObject* so = SceneObject::Find(zone);
        EXPECT_TRUE(so && so->getOnClick()) << zone;
    }

    // Neither more frames, nor the base's completion run again, nor a direct call set it up twice.
    engine.stepFrames(5);
    base().setup();
    r.setup();
    EXPECT_EQ(kitroom::setups, 1);
    EXPECT_EQ(box(), (Strings{"z_itm_coin"}));
    EXPECT_FALSE(Log::contains("同一アイテム"));
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// ---------------------------------------------------------------- redraw

// Each load rebuilds the room from the saved flags alone, block by block in story order.
TEST_F(StageScriptTest, TheRedrawReplaysTheSavedStepsInStoryOrder) {
    using States = std::vector<std::pair<const char*, bool>>;
    struct Case {
        const char* what;
        std::vector<const char*> flags;
        const char* wall;
        const char* hint;
        bool third;
        Strings box;
        States active;  // zones
        States shown;   // pictures
    };
    const char* const done = "オープニング終了";
    const Case cases[] = {
        {"a new game", {}, "bg_op", "9001", true, {},
         {{"透明_03_shelf_itm", false}, {"透明_input_01", true}, {"透明_オールクリアー", false}},
         {{"03_shelf_cl", true}, {"03_shelf_itm", false}, {"bg_01_obj_itm", true}, {"txt01", true}, {"txt02", false}}},
        {"the opening over", {done}, "bg_01", "9001", true, {}, {{"透明_01_desk_itm", true}}, {{"01_desk_itm", true}}},
        {"the shelf lock solved", {done, "proc_1入力成功"}, "bg_01", "9001", true, {},
         {{"透明_input_01", false}, {"透明_03_shelf_itm", true}}, {{"03_shelf_cl", false}, {"03_shelf_itm", true}}},
        // The take's block comes later and overwrites what the lock's block switched on.
        {"the lens taken", {done, "proc_1入力成功", "itm_lens"}, "bg_01", "9004", true, {"z_itm_lens"},
         {{"透明_input_01", false}, {"透明_03_shelf_itm", false}}, {{"03_shelf_cl", false}, {"03_shelf_itm", false}}},
        // Saved in another room: its block replays alone, without the steps before it.
        {"a shared frame flag", {done, "itm_frame"}, "bg_01", "9003", false, {"z_itm_frame"},
         {{"透明_02_box_up_itm", false}, {"透明_02_box_1", false}}, {{"02_box_up_itm", false}, {"02_box_ani00", true}}},
        // Saved in another order than the story's: the box follows the story, the last first.
        {"three items", {done, "itm_frame", "itm_coin", "proc_1入力成功", "itm_lens"}, "bg_01", "9005", true,
         {"z_itm_frame", "z_itm_lens", "z_itm_coin"}, {{"透明_01_desk_itm", false}},
         {{"01_desk_itm", false}, {"bg_01_obj_itm", false}, {"03_shelf_itm", false}}},
        {"lens and frame combined", {done, "itm_coin", "proc_1入力成功", "itm_lens", "itm_frame", "itm_loupe"}, "bg_01",
         "9006", false, {"z_itm_loupe", "z_itm_coin"}, {}, {}},
        {"the coin used", {done, "itm_coin", "proc_1入力成功", "itm_lens", "itm_frame", "itm_loupe", "proc_coin_入力成功"},
         "bg_01", "9006", false, {"z_itm_loupe"}, {}, {{"bg_01_obj01", true}, {"bg_01_obj_itm", false}}},
        {"the window lock solved", {done, "itm_coin", "itm_frame", "proc_2入力成功"}, "bg_01", "9007", true,
         {"z_itm_frame", "z_itm_coin"}, {{"透明_オールクリアー", true}, {"透明_input_02", false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(c.flags);
        EXPECT_EQ(wall(), c.wall);
        EXPECT_EQ(*base().Views->順番, (Strings{c.wall}));
        EXPECT_EQ(up(), "");
        EXPECT_EQ(stack(), 0);
        EXPECT_EQ(room().help_str, c.hint);
        EXPECT_TRUE(active("ヒントボタン"));
        EXPECT_TRUE(active("ヒントボタン2"));
        EXPECT_EQ(active("ヒントボタン3"), c.third);
        EXPECT_EQ(box(), c.box);
        for (auto [name, on] : c.active) EXPECT_EQ(active(name), on) << name;
        for (auto [name, on] : c.shown) EXPECT_EQ(shown(name), on) << name;
        // A redraw replays end states: no sound, no close-up, only the music of a finished opening.
        EXPECT_EQ(played(), c.wall == std::string("bg_01") ? Strings{"bgm (loop)"} : Strings{});
        EXPECT_FALSE(Log::contains("エラー："));
    }
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// A room's table may be wrong; the room still starts, says what is wrong and keeps the rest.
TEST_F(StageScriptTest, FaultyRowsAreReportedAndTheRestOfTheRoomStands) {
    kitroom::faulty = true;
    enter({"オープニング終了", "itm_ghost", "proc_1入力成功", "itm_lens"});
    EXPECT_TRUE(Log::has(LogLevel::Error,
                         "StageScript: 同じオブジェクトに二つ目のハンドラがあります。最初のものを残します name=透明_bg01_1"));
    EXPECT_TRUE(Log::has(LogLevel::Warning, "StageScript: ハンドラを付けるオブジェクトがありません name=透明_どこにもない"));
    EXPECT_TRUE(Log::has(LogLevel::Error, "StageScript: 空のハンドラです name=txt01"));
    EXPECT_TRUE(Log::contains("StageScript: アイテムの画像がありません name=z_itm_ghost"));
    EXPECT_TRUE(Log::contains("画面描画: ブロックが失敗しました flag=proc_1入力成功 壊れたブロック"));
    // Every later block still ran.
    EXPECT_EQ(box(), (Strings{"z_itm_lens"}));
    EXPECT_FALSE(shown("03_shelf_cl"));
    EXPECT_EQ(room().help_str, "9004");
    tap("透明_bg01_1");
    EXPECT_EQ(up(), "up_01_desk");  // the first handler of the zone
}

// ---------------------------------------------------------------- moves and close-ups

TEST_F(StageScriptTest, ArrowsGoRoundTheRingWithEachWallsOneNameOrderList) {
    enter({"オープニング終了"});
    clearSounds();
    const std::pair<const char*, const char*> ring[] = {{"移動_bg01_左", "bg_02"}, {"移動_bg02_左", "bg_03"},
                                                        {"移動_bg03_左", "bg_01"}, {"移動_bg01_右", "bg_03"},
                                                        {"移動_bg03_右", "bg_02"}, {"移動_bg02_右", "bg_01"}};
    for (auto [arrow, target] : ring) {
        SCOPED_TRACE(arrow);
        tap(arrow);
        EXPECT_EQ(wall(), target);
        EXPECT_EQ(base().Views->順番, room().orderList(target));
        EXPECT_EQ(*base().Views->順番, (Strings{target}));
        EXPECT_EQ(base().Views->現在の順番, 0);
        EXPECT_FALSE(Log::contains("順番中に存在しないView"));
    }
    EXPECT_EQ(played(), Strings{});
}

TEST_F(StageScriptTest, LookingCloserStacksCloseUpsThatTheCloseButtonUnwinds) {
    enter({"オープニング終了"});
    tap("移動_bg01_右");
    clearSounds();
    tap("透明_bg03_1");
    EXPECT_EQ(up(), "up_03_shelf");
    EXPECT_TRUE(active("閉じるボタン"));
    EXPECT_EQ(engine.tap("移動_bg03_左").reason, "covered by up_03_shelf");
    tap("透明_input_01");
    EXPECT_EQ(up(), "input_01");
    EXPECT_EQ(stack(), 2);
    tap("閉じるボタン");
    EXPECT_EQ(up(), "up_03_shelf");
    tap("閉じるボタン");
    EXPECT_EQ(up(), "");
    EXPECT_EQ(wall(), "bg_03");
    EXPECT_EQ(played(), Strings{});
}

// ---------------------------------------------------------------- takes

TEST_F(StageScriptTest, ATakeBoxesTheItemSavesItsKeyHidesItAndOpensItsCloseUp) {
    enter({"オープニング終了", "proc_1入力成功"});
    struct Case {
        std::vector<const char*> path;  // taps that reach the item
        const char* zone;
        const char* item;
        Strings hidden;
        const char* below;  // the close-up the item's close-up opens over
        const char* hint;
        bool third;
    };
    // Played in this order: the frame before the lens, so the lens rule still misses the lens.
    const Case cases[] = {
        {{"透明_bg01_1"}, "透明_01_desk_itm", "coin", {"01_desk_itm", "bg_01_obj_itm"}, "up_01_desk", "9002", true},
        {{"移動_bg01_左", "透明_bg02_1", "透明_02_box_1", "透明_02_box_2"}, "透明_02_box_up_itm", "frame",
         {"02_box_up_itm"}, "up_02_box_up", "9003", false},
        {{"移動_bg02_左", "透明_bg03_1"}, "透明_03_shelf_itm", "lens", {"03_shelf_itm"}, "up_03_shelf", "9005", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        for (const char* p : c.path) tap(p);
        ASSERT_EQ(up(), c.below);
        const int below = stack();
        clearSounds();
        tap(c.zone);
        const std::string item = std::string("z_itm_") + c.item;
        EXPECT_EQ(played(), Strings{"get"});
        ASSERT_FALSE(box().empty());
        EXPECT_EQ(box().front(), item);
        EXPECT_EQ(base().itembox->boxCells[0]->アイテム画像パス, std::string("Images/Stage/skeleton/itm_") + c.item);
        EXPECT_TRUE(GameStat::get状態(std::string("itm_") + c.item, false));
        EXPECT_FALSE(active(c.zone));
        for (const std::string& h : c.hidden) {
            EXPECT_FALSE(shown(h)) << h;
            EXPECT_TRUE(SceneObject::Find(h)->getタップ可()) << h;  // a picture is hidden, not switched off
        }
        EXPECT_EQ(up(), item);
        EXPECT_EQ(stack(), below + 1);
        EXPECT_EQ(room().help_str, c.hint);
        EXPECT_TRUE(active("ヒントボタン"));
        EXPECT_TRUE(active("ヒントボタン2"));
        EXPECT_EQ(active("ヒントボタン3"), c.third);
        tap("閉じるボタン");
        EXPECT_EQ(up(), c.below);
        EXPECT_EQ(engine.tap(c.zone).reason, "hidden");  // back in its close-up, the zone is off
        closeAll();
    }
    EXPECT_EQ(box(), (Strings{"z_itm_lens", "z_itm_frame", "z_itm_coin"}));

    // A reload orders the box by the story, not by the takes, and keeps every take done.
    reload();
    EXPECT_EQ(box(), (Strings{"z_itm_frame", "z_itm_lens", "z_itm_coin"}));
    EXPECT_EQ(room().help_str, "9005");
    for (const Case& c : cases) EXPECT_FALSE(active(c.zone)) << c.zone;
    EXPECT_EQ(wall(), "bg_01");
    EXPECT_EQ(up(), "");
}

// ---------------------------------------------------------------- combines

TEST_F(StageScriptTest, ACombineNeedsTheMatchingItemSelectedAndEmptiesTheCloseUpStack) {
    struct Case {
        const char* what;
        const char* closeUpOf;  // the part whose close-up holds the zone tapped
        const char* selected;   // nullptr: nothing selected
        bool combines;
    };
    const Case cases[] = {{"lens's zone, frame selected", "lens", "frame", true},
                          {"frame's zone, lens selected", "frame", "lens", true},
                          {"lens's zone, lens itself selected", "lens", "lens", false},
                          {"frame's zone, nothing selected", "frame", nullptr, false},
                          {"lens's zone, the coin selected", "lens", "coin", false}};
    // The box after the redraw: frame, lens, coin.
    auto cellOf = [](const std::string& part) {
        return std::string("アイテムセル") + (part == "frame" ? "1" : part == "lens" ? "2" : "3");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter({"オープニング終了", "itm_coin", "proc_1入力成功", "itm_lens", "itm_frame"});
        ASSERT_EQ(box(), (Strings{"z_itm_frame", "z_itm_lens", "z_itm_coin"}));
        tap("透明_bg01_1");  // a room close-up under the part's
        tap(cellOf(c.closeUpOf));
        tap(cellOf(c.closeUpOf));
        ASSERT_EQ(up(), std::string("z_itm_") + c.closeUpOf);
        ASSERT_EQ(stack(), 2);
        if (!c.selected) base().itembox->全選択解除();
        else if (std::string(c.selected) != c.closeUpOf) tap(cellOf(c.selected));
        const std::string savedBefore = GameStat::instance->ToString();
        clearSounds();

        tap(std::string("透明_z_itm_") + c.closeUpOf);
        if (!c.combines) {
            EXPECT_EQ(box(), (Strings{"z_itm_frame", "z_itm_lens", "z_itm_coin"}));
            EXPECT_EQ(played(), Strings{});
            EXPECT_EQ(GameStat::instance->ToString(), savedBefore);
            EXPECT_EQ(up(), std::string("z_itm_") + c.closeUpOf);
            EXPECT_EQ(stack(), 2);
            EXPECT_EQ(room().help_str, "9005");
            continue;
        }
        EXPECT_EQ(box(), (Strings{"z_itm_loupe", "z_itm_coin"}));
        EXPECT_EQ(base().itembox->boxCells[0]->アイテム画像パス, "Images/Stage/skeleton/itm_loupe");
        EXPECT_EQ(base().itembox->選択中アイテム名, "");
        EXPECT_EQ(played(), Strings{"get"});
        EXPECT_TRUE(GameStat::get状態("itm_loupe", false));
        EXPECT_EQ(up(), "z_itm_loupe");
        EXPECT_EQ(stack(), 0);
        EXPECT_EQ(room().help_str, "9006");
        EXPECT_FALSE(active("ヒントボタン3"));
        EXPECT_FALSE(Log::contains("エラー："));
        // Closing the result goes back to the wall, not to the close-ups that were open before.
        tap("閉じるボタン");
        EXPECT_EQ(up(), "");
        EXPECT_EQ(wall(), "bg_01");
        EXPECT_FALSE(active("閉じるボタン"));
        // The parts taken and spent stay out of the box after a reload.
        reload();
        EXPECT_EQ(box(), (Strings{"z_itm_loupe", "z_itm_coin"}));
        EXPECT_EQ(room().help_str, "9006");
    }
}

// ---------------------------------------------------------------- reveal toggles

TEST_F(StageScriptTest, ARevealCoversItsPictureAgainOnEveryOpeningAndSavesNothing) {
    enter({"オープニング終了"});
    tap("移動_bg01_左");
    const std::string savedBefore = GameStat::instance->ToString();
    clearSounds();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round));
        tap("透明_bg02_1");
        EXPECT_EQ(up(), "up_02_box");
        EXPECT_FALSE(shown("02_box_ani00"));
        EXPECT_TRUE(active("透明_02_box_1"));
        EXPECT_FALSE(active("透明_02_box_2"));
        EXPECT_EQ(engine.tap("透明_02_box_2").reason, "hidden");  // only once uncovered

        tap("透明_02_box_1");
        EXPECT_TRUE(shown("02_box_ani00"));
        EXPECT_FALSE(active("透明_02_box_1"));
        EXPECT_TRUE(active("透明_02_box_2"));
        tap("透明_02_box_2");
        EXPECT_EQ(up(), "up_02_box_up");
        closeAll();
        EXPECT_EQ(wall(), "bg_02");
    }
    EXPECT_EQ(GameStat::instance->ToString(), savedBefore);
    for (const std::string& s : played()) EXPECT_NE(s, "get");
}

// ---------------------------------------------------------------- text pages and the all clear

TEST_F(StageScriptTest, TheOpeningPagesTurnAndTheCounterGoesOnAfterTheLast) {
    enter({});
    ASSERT_EQ(wall(), "bg_op");
    EXPECT_EQ(played(), Strings{});
    clearSounds();

    tap("btn_op");
    EXPECT_EQ(played(), Strings{"ok"});
    EXPECT_FALSE(shown("txt01"));
    EXPECT_TRUE(shown("txt02"));
    EXPECT_EQ(room().選択中のop入力, 2);
    EXPECT_EQ(wall(), "bg_op");
    EXPECT_FALSE(GameStat::get状態("オープニング終了", false));

    tap("btn_op");
    EXPECT_EQ(played(), (Strings{"ok", "ok", "bgm (loop)"}));
    EXPECT_FALSE(shown("txt02"));
    EXPECT_TRUE(GameStat::get状態("オープニング終了", false));
    EXPECT_EQ(wall(), "bg_01");
    EXPECT_EQ(*base().Views->順番, (Strings{"bg_01"}));
    EXPECT_EQ(room().選択中のop入力, 3);

    // The opening has left the canvas; its handler, still bound, only plays and counts.
    EXPECT_EQ(engine.tap("btn_op").reason, "off the canvas");
    clearSounds();
    SceneObject::Find("btn_op")->getOnClick()();
    SceneObject::Find("btn_op")->getOnClick()();
    EXPECT_EQ(played(), (Strings{"ok", "ok"}));
    EXPECT_EQ(room().選択中のop入力, 5);
    EXPECT_FALSE(shown("txt01"));
    EXPECT_FALSE(shown("txt02"));
    EXPECT_EQ(wall(), "bg_01");

    // Not saved: a new load starts counting afresh, on the first wall.
    reload();
    EXPECT_EQ(room().選択中のop入力, 1);
    EXPECT_EQ(wall(), "bg_01");
    EXPECT_EQ(played(), Strings{"bgm (loop)"});
}

TEST_F(StageScriptTest, TheFinalZoneEndsTheMusicWaitsThreeSecondsThenTheEndingPagesCloseTheGame) {
    enter({"オープニング終了", "proc_2入力成功"});
    tap("移動_bg01_右");
    tap("透明_bg03_2");
    ASSERT_EQ(up(), "up_03_window");
    base().セリフ表示中 = true;
    SceneObject::Find("セリフ")->set表示可(true);
    clearSounds();

    tap("透明_オールクリアー");
    EXPECT_FALSE(base().セリフ表示中);
    EXPECT_FALSE(shown("セリフ"));
    EXPECT_FALSE(active("透明_オールクリアー"));
    EXPECT_EQ(engine.tap("透明_オールクリアー").reason, "hidden");
    EXPECT_EQ(stopped(), Strings{"bgm"});
    EXPECT_EQ(played(), Strings{"clear"});
    EXPECT_EQ(engine.runningSequencesOf(*engine.findActive("透明_オールクリアー")), 1u);
    engine.stepSeconds(2.9);
    EXPECT_EQ(up(), "up_03_window");
    EXPECT_EQ(wall(), "bg_03");
    engine.stepSeconds(0.2);
    EXPECT_EQ(up(), "");
    EXPECT_EQ(stack(), 0);
    EXPECT_FALSE(active("閉じるボタン"));
    EXPECT_EQ(wall(), "bg_ed");
    EXPECT_EQ(*base().Views->順番, (Strings{"bg_ed"}));

    HttpRequest::clearIssued();
    clearSounds();
    const std::pair<const char*, const char*> pages[] = {{"ttxt01", "ttxt02"}, {"ttxt02", "ttxt03"}};
    for (auto [from, to] : pages) {
        tap("btn_ed");
        EXPECT_FALSE(shown(from)) << from;
        EXPECT_TRUE(shown(to)) << to;
        EXPECT_EQ(base().front->UIViews->現在のview名, "");
    }
    tap("btn_ed");
    EXPECT_FALSE(shown("ttxt03"));
    EXPECT_EQ(base().front->UIViews->現在のview名, "オールクリアview");
    EXPECT_EQ(HttpRequest::issued().size(), 1u);
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "8");
    EXPECT_EQ(room().選択中のed入力, 4);
    // Past the last page a tap only plays and counts: no second end.
    SceneObject::Find("btn_ed")->getOnClick()();
    EXPECT_EQ(played(), (Strings{"ok", "ok", "ok", "ok"}));
    EXPECT_EQ(room().選択中のed入力, 5);
    EXPECT_EQ(HttpRequest::issued().size(), 1u);
}

// A room that ends by moving on: its last page records the clear and moves to the next scene with
// no clear screen; the move is a step, so the room names the scene for the room check. A scene the
// build does not hold (a later stage built apart) is logged as a warning and the room stays.
TEST_F(StageScriptTest, EndingPagesCanRecordTheClearAndMoveToTheNextScene) {
    for (const std::string next : {"title", "st99"}) {
        SCOPED_TRACE(next);
        kitroom::endingScene = next;
        enter({"オープニング終了"});
        Log::clear();
        HttpRequest::clearIssued();
        EXPECT_TRUE(room().named().scenes.count(next));
        auto* pages = SceneObject::Find("btn_ed");
        ASSERT_NE(pages, nullptr);
        pages->getOnClick()();
        pages->getOnClick()();
        EXPECT_EQ(GameStat::get値("最終クリア", "none"), "none");
        pages->getOnClick()();
        EXPECT_EQ(GameStat::get値("最終クリア", ""), "8");
        EXPECT_EQ(HttpRequest::issued().size(), 1u);
        EXPECT_EQ(base().front->UIViews->現在のview名, "");
        for (int i = 0; i < 3; ++i) engine.step();
        EXPECT_EQ(engine.sceneByName("title") != nullptr, next == "title");
        EXPECT_EQ(engine.sceneByName("skeleton") != nullptr, next != "title");
        EXPECT_EQ(Log::has(LogLevel::Warning, "StageScript: ビルド一覧にないシーンへは移動しません name=" + next), next != "title");
        if (next != "title") {
            for (const auto& r : Log::records()) EXPECT_NE(r.level, LogLevel::Error) << r.text;
        }
    }
}

// ---------------------------------------------------------------- hints

TEST_F(StageScriptTest, EveryHintChangeUpdatesTheThreeButtonsAndTheHintButtonShowsTheId) {
    enter({"オープニング終了"});
    ASSERT_EQ(room().help_str, "9001");
    // Whatever switched them off, each change brings the first two back.
    SceneObject::Find("ヒントボタン")->setアクティブ(false);
    SceneObject::Find("ヒントボタン2")->setアクティブ(false);
    struct Case {
        const char* id;
        bool third;
    };
    // st0's ids without a third hint are st0's own list; this room has its own.
    const Case cases[] = {{"9003", false}, {"9004", true}, {"9006", false}, {"1014", true}, {"9001", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        room().changeHint(c.id);
        EXPECT_EQ(room().help_str, c.id);
        EXPECT_TRUE(active("ヒントボタン"));
        EXPECT_TRUE(active("ヒントボタン2"));
        EXPECT_EQ(active("ヒントボタン3"), c.third);
        tap("HELPTESTボタン");
        EXPECT_EQ(base().front->UIViews->現在のview名, "ヒントview");
        EXPECT_EQ(base().front->ヒント画面->表示中のヒント名, c.id);
        tap("閉じるボタンinヒント");
        EXPECT_EQ(base().front->UIViews->現在のview名, "");
    }
    // A step that leaves the id as it was touches nothing.
    SceneObject::Find("ヒントボタン3")->setアクティブ(false);
    room().changeHint(HintId{});
    EXPECT_EQ(room().help_str, "9001");
    EXPECT_FALSE(active("ヒントボタン3"));
    // The locks hand over their ids through the same update.
    room().hintChange()("9006");
    EXPECT_EQ(room().help_str, "9006");
    EXPECT_FALSE(active("ヒントボタン3"));
    EXPECT_FALSE(Log::contains("ヒントIDが4桁"));
    room().changeHint("901");
    EXPECT_TRUE(Log::has(LogLevel::Warning, "StageScript: ヒントIDが4桁の数字ではありません id=901"));
}

// The rules st0 picks its ids by, read over the saved flags when the step runs.
TEST_F(StageScriptTest, HintRulesReadTheSavedFlags) {
    const HintId firstFive = HintId::firstUnset(
        {{"itm_driver_e", "1001"}, {"itm_cutter", "1002"}, {"itm_bulb01", "1003"}, {"itm_bulb02", "1004"},
         {"itm_axe_bou", "1005"}},
        "1006");
    const HintId keyOrTotte = HintId::byFlag("itm_totte", "1020", "1018");
    struct Case {
        const char* what;
        HintId rule;
        std::vector<const char*> flags;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"fixed", "1008", {}, "1008"},
        {"unchanged", HintId{}, {"itm_cutter"}, std::nullopt},
        {"first five, none set", firstFive, {}, "1001"},
        {"first five, gaps", firstFive, {"itm_driver_e", "itm_cutter", "itm_bulb02"}, "1003"},
        {"first five, all set", firstFive, {"itm_axe_bou", "itm_bulb02", "itm_bulb01", "itm_cutter", "itm_driver_e"}, "1006"},
        {"by flag, set", keyOrTotte, {"itm_totte"}, "1020"},
        {"by flag, not set", keyOrTotte, {"itm_key"}, "1018"},
        {"a rule with no answer", HintId::rule([] { return std::string(); }), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameStat::allclear();
        for (const char* f : c.flags) GameStat::set状態(f, true);
        EXPECT_EQ(c.rule.resolve(), c.id);
    }
    // A flag stored as any other text than "true" is not set.
    GameStat::allclear();
    GameStat::set値("itm_totte", "True");
    EXPECT_EQ(keyOrTotte.resolve(), std::optional<std::string>("1018"));
    // What each can leave, for the room check of the hint document; a pick of "" leaves none.
    using Ids = std::vector<std::string>;
    EXPECT_EQ(firstFive.canGive(), (Ids{"1001", "1002", "1003", "1004", "1005", "1006"}));
    EXPECT_EQ(keyOrTotte.canGive(), (Ids{"1020", "1018"}));
    EXPECT_EQ(HintId("1008").canGive(), Ids{"1008"});
    EXPECT_EQ(HintId{}.canGive(), Ids{});
    EXPECT_EQ(HintId::firstUnset({{"itm_key", ""}}, "2004").canGive(), Ids{"2004"});
}

// A room that keeps a shared key as its own reads its own in its hint rules: another room's take of
// an item of the same name does not move this room's hint on.
TEST_F(StageScriptTest, HintRulesReadTheRoomsOwnKeys) {
    const HintId::KeyOf own = [](const std::string& key) { return key == "itm_shovel" ? "st1." + key : key; };
    const HintId shovelFirst = HintId::firstUnset({{"itm_shovel", "2003"}, {"proc_Ex_4入力成功", "2004"}}, "2005");
    const HintId byShovel = HintId::byFlag("itm_shovel", "2004", "2003");
    GameStat::allclear();
    GameStat::set状態("itm_shovel", true);  // the first room's shovel
    EXPECT_EQ(shovelFirst.resolve(own), std::optional<std::string>("2003"));
    EXPECT_EQ(byShovel.resolve(own), std::optional<std::string>("2003"));
    GameStat::set状態("st1.itm_shovel", true);
    EXPECT_EQ(shovelFirst.resolve(own), std::optional<std::string>("2004"));
    EXPECT_EQ(byShovel.resolve(own), std::optional<std::string>("2004"));
}

}  // namespace
