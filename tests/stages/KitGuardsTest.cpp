#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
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

// The kit's guard room (kit_guards.xml): the shapes a room needs whose traps show their close-up
// before the guard is read, whose uses start from more than one zone, and whose ending keeps the music.
class 見張り部屋 : public StageScript {
public:
    static inline 見張り部屋* last = nullptr;
    static inline int setups = 0;

    std::vector<ItemUse> uses;

    見張り部屋()
        : StageScript({.stage = "2", .itemFolder = "traps/", .firstHint = "3001", .noThirdHint = {}, .firstView = {S::wall("ex_01")}}) {}

    std::vector<std::string> storyOrder() const override { return {"proc_stick_入力成功"}; }

    void awake() override {
        last = this;
        StageScript::awake();
    }
    void onDestroy() override {
        if (last == this) last = nullptr;
    }

    // The hole's close-up shows at once whatever the dog does; the fall follows only while it watches.
    static Trap hole() {
        return {.zone = "透明_ex01_hole",
                .safeWhen = Condition::shown("ex_01_dog_away"),
                .fatal = {S::off(kCloseButton), S::off("透明_ex01_hole"), S::wait(0.5), S::show("ex_01_hole_ani00"),
                          S::wait(0.5)},
                .gameOverZone = "透明_ゲームオーバー_1",
                .writes = {{"ex1_err", true}},
                .before = {S::closeLine(), S::replaceKeepingButton("up_ex_01_hole")}};
    }
    // The axe thrown from either place sends the dog away.
    static ItemUseRow stick() {
        return {.item = "axe",
                .zone = "透明_ex01_throw",
                .key = "proc_stick_入力成功",
                .steps = {S::wait(0.5), S::hide("ex_01_dog"), S::show("ex_01_dog_away")},
                .keepButton = true,
                .alsoZones = {"透明_ex01_throw2"}};
    }

protected:
    void beforeSetup() override { ++setups; }

    Bindings bindings() override {
        uses.clear();
        uses.emplace_back(stick(), *this);
        Bindings b = {trap(hole())};
        append(b, uses.front().bindings());
        append(b, gameOverZones({"透明_ゲームオーバー_1"}));
        append(b, allClear({.zone = "透明_オールクリア", .music = "bgm", .immediate = true, .keepsMusic = true}));
        return b;
    }
    RedrawBlocks redrawBlocks() override { return {uses.front().redrawBlock()}; }
};

class KitGuardsTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerShellTypes();
        SceneFile::registerComponent("見張り部屋", [](Element& e, Attrs&) { e.getOrAddComponent<見張り部屋>(); });
        Log::clear();
        HttpRequest::clearIssued();
        見張り部屋::setups = 0;
        gamebase::現在のフッター = "normal";
        openWorld(fs::path(RUMOWANA_TEST_ASSETS) / "resources" / "kit_traps");
        shareScenes({"kit_guards"});
        SceneObject::見つからない名前を記録(true);
        enterEnvironment();
    }

    void enter(const Strings& flags) {
        GameStat::allclear();
        for (const std::string& f : flags) GameStat::set状態(f, true);
        const int before = 見張り部屋::setups;
        GameEnv::シーン移動("kit_guards");
        for (int i = 0; i < 10 && 見張り部屋::setups == before; ++i) engine.step();
        ASSERT_EQ(見張り部屋::setups, before + 1);
        clearSounds();
    }
    見張り部屋& room() const { return *見張り部屋::last; }
    gamebase& base() const { return *room().基礎; }
    std::string upNow() const { return base().UpViews->現在のview名; }
    std::string frontNow() const { return base().front->UIViews->現在のview名; }
    void hold(const std::string& x) {
        room().putItem(x);
        base().itembox->選択中アイテム名 = "z_itm_" + x;
    }
};

// Both branches begin with the close-up, in the tap's own frame; the safe one stops there with the
// close button, the fatal one goes on over it without showing it again.
TEST_F(KitGuardsTest, StepsBeforeTheGuardRunWhateverTheGuardSays) {
    for (bool away : {true, false}) {
        SCOPED_TRACE(away ? "the dog away" : "the dog watching");
        enter({});
        room().setShown("ex_01_dog_away", away);
        tap("透明_ex01_hole");
        EXPECT_EQ(upNow(), "up_ex_01_hole");
        EXPECT_EQ(base().UpViews->views数(), 0);  // replaced, not stacked
        EXPECT_EQ(active(kCloseButton), away);
        engine.stepSeconds(1.1);
        EXPECT_EQ(upNow(), "up_ex_01_hole");
        EXPECT_EQ(shown("ex_01_hole_ani00"), !away);
        EXPECT_EQ(active("透明_ゲームオーバー_1"), !away);
        EXPECT_EQ(GameStat::get値("ex1_err", "-"), away ? "-" : "true");
        EXPECT_EQ(active("透明_ex01_hole"), away);  // the safe branch leaves its zone on
    }
    // A trap without a guard runs them before its fatal steps.
    Trap always = 見張り部屋::hole();
    always.safeWhen.reset();
    const Steps steps = room().trapSteps(always);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[1], S::replaceKeepingButton("up_ex_01_hole"));
    EXPECT_EQ(steps[2], S::off(kCloseButton));
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();
}

// Either zone starts the one use; its step 0 switches both off, so neither starts it twice, and the
// redraw leaves both off. The wrong item or none changes nothing at either.
TEST_F(KitGuardsTest, AUseBoundToSeveralZonesStartsFromEachAndSwitchesAllOff) {
    enter({});
    ItemUseRow twice = 見張り部屋::stick();
    twice.alsoZones.push_back(twice.zone);
    EXPECT_THROW(ItemUse(twice, room()), std::invalid_argument);
    const Strings bound = room().boundZones();
    EXPECT_EQ(std::count(bound.begin(), bound.end(), "透明_ex01_throw2"), 1);

    for (const char* zone : {"透明_ex01_throw", "透明_ex01_throw2"}) {
        SCOPED_TRACE(zone);
        enter({});
        hold("oil");
        tap(zone);
        engine.stepSeconds(0.6);
        EXPECT_TRUE(active("透明_ex01_throw"));
        EXPECT_TRUE(active("透明_ex01_throw2"));
        EXPECT_FALSE(GameStat::get状態("proc_stick_入力成功", false));

        hold("axe");
        tap(zone);
        EXPECT_FALSE(active("透明_ex01_throw"));
        EXPECT_FALSE(active("透明_ex01_throw2"));
        EXPECT_TRUE(GameStat::get状態("proc_stick_入力成功", false));
        EXPECT_EQ(base().itembox->選択中アイテム名, "");
        engine.stepSeconds(0.6);
        EXPECT_TRUE(shown("ex_01_dog_away"));
    }
    enter({"proc_stick_入力成功"});
    EXPECT_FALSE(active("透明_ex01_throw"));
    EXPECT_FALSE(active("透明_ex01_throw2"));
    EXPECT_TRUE(shown("ex_01_dog_away"));
}

// The ending that keeps the music: "clear" and the all-clear screen, and no stop.
TEST_F(KitGuardsTest, AnAllClearCanLeaveTheMusicPlaying) {
    enter({});
    tap("透明_オールクリア");
    EXPECT_EQ(sounds(), Strings{"clear"});  // a stop would name the music
    EXPECT_EQ(frontNow(), "オールクリアview");
    EXPECT_EQ(room().named().sounds.count("bgm"), 0u);
}

}  // namespace
