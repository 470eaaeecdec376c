/*
 * Drives the stage select with simulated presses while it lies over a running stage, and checks
 * which stages can be pressed, which carry a clear mark and where a press leads. The fixture loads
 * the environment scene first, because it carries the save state and the sound player. A test then
 * writes the clear record, calls openOver and compares every stage button through expectStages. A
 * single scene builder serves all scenes: the select comes from the shipped file unless useSelect2
 * has put altered text in selectScene.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "shell/title/TitleTypes.h"
#include "shell/title/select.h"
#include "shell/title/select2.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::SceneObject;

namespace {

using testsupport::TempFolder;

// The select lies over a running stage, as the front layer adds it.
class SelectTest : public ::testing::Test {
protected:
    // The component types have to be registered before a scene is built, since scene files refer
    // to them by name.
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        com::zelkora::ad::install();
        registerTitleShellTypes();
        Paths::setDataFolder(data.path());
        Prefs::open(data.path());
        Settings::clearOverrides();
        Log::clear();

        // The last number is the place in the list: st0 gets 2 and st15 gets 17, after the two
        // scenes above.
        std::vector<SceneEntry> list{{"gameenv", "MyGameAsset/Scene/gameenv", 0}, {"select", "select", 1}};
        for (int i = 0; i <= 15; ++i) list.push_back({"st" + std::to_string(i), "st" + std::to_string(i), 2 + i});
        engine.setBuildList(list);
        // The builder reads selectScene when a scene is built, not when it is installed here, so a
        // test can still call useSelect2 after SetUp as long as it does so before openOver.
        engine.setSceneBuilder([this](Scene& s, const SceneEntry& e) {
            if (e.name == "gameenv") {
                Element& root = s.createRoot("GameEnv");
                root.addComponent<GameEnv>();
                root.addComponent<GameStat>();
                root.createChild("AudioController").addComponent<AudioPlayer>().items = {"ok", "cancel"};
                return true;
            }
            if (e.name == "select") {
                if (selectScene) SceneFile::build(s, *selectScene, "select2.xml");
                else SceneFile::buildFile(s, SceneFile::fileOf(e.path));
                return true;
            }
            // A stage: a wall that would take any press the select let through.
            SceneFile::build(s, R"(<scene><canvas name="StageCanvas"><button name="stage_wall" fill="1"/></canvas></scene>)",
                             e.name + ".xml");
            return true;
        });
        engine.loadScene("gameenv");
        engine.step();
        GameEnv::設定完了しているか = true;
    }
    // These flags and the object cache are static and would carry over into the next test. The
    // cache is emptied while the engine that owns the elements still exists.
    void TearDown() override {
        GameEnv::設定完了しているか = false;
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        Prefs::close();
    }

    // The stage, then the select over it, past the select's first frame.
    void openOver(const std::string& stage) {
        // A scene change is only carried out by a following step. The stage must be there before
        // the select is added, or there would be nothing underneath to cover.
        GameEnv::シーン移動(stage);
        engine.step();
        GameEnv::シーン追加("select");
        engine.stepFrames(2);
        ASSERT_NE(engine.sceneByName("select"), nullptr);
    }
    // The shipped select written for the variant: its own behaviour and ten stages.
    void useSelect2() {
        auto text = readFile(SceneFile::fileOf("select"));
        ASSERT_TRUE(text);
        std::string xml = std::regex_replace(*text, std::regex(R"(c="select")"), R"(c="select2")");
        xml = std::regex_replace(xml, std::regex(R"(to="15")"), R"(to="10")");
        // Equal texts would mean that neither pattern matched and that the test was about to run
        // the plain select instead of the variant.
        ASSERT_NE(xml, *text);
        selectScene = xml;
    }

    std::string activeScene() const { return engine.activeScene() ? engine.activeScene()->name() : ""; }
    bool tappable(const std::string& name) {
        Element* e = engine.findActive(name);
        return e && engine.check(*e).ok;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        // There is no null check, so this needs the player made with the gameenv scene.
        for (auto& c : Audio::player()->calls()) out.push_back(c.name);
        return out;
    }

    // What the player sees of stage p: open (a press reaches it), its opacity, its clear mark.
    void expectStages(int stages, int last) {
        for (int p = 1; p <= stages; ++p) {
            SCOPED_TRACE("stage " + std::to_string(p));
            const std::string st = "st" + std::to_string(p);
            SceneObject* button = SceneObject::Find(st);
            SceneObject* mark = SceneObject::Find(st + "clear");
            ASSERT_NE(button, nullptr);
            ASSERT_NE(mark, nullptr);
            // One stage beyond the last clear is open. With last = 3, st1 to st4 take presses at
            // full opacity, st5 onwards are locked at half, and st1 to st3 show the mark. With
            // last = 15 the limit is 16, so all fifteen are open.
            const bool open = p <= last + 1;
            EXPECT_EQ(tappable(st), open);
            EXPECT_EQ(button->getアルファ(), open ? 1.0f : 0.5f);
            // Checked on the graphic as well, so that a value stored in the scene object but not
            // passed on to the picture is noticed.
            EXPECT_EQ(button->element().getComponent<Graphic>()->color.a, open ? 1.0f : 0.5f);
            EXPECT_EQ(mark->getアクティブ(), last >= p);
            EXPECT_EQ(mark->element().getComponent<Graphic>()->drawn(), last >= p);
        }
    }

    std::optional<std::string> selectScene;
    TempFolder data;
    Engine engine;
};

TEST_F(SelectTest, StagesOpenOneAfterAnotherByTheLastClear) {
    struct Case {
        const char* saved;  // "最終クリア"; null: never recorded
        int last;           // as the select reads it
        bool warned;        // not a whole number: no clear, said so
    };
    // The same whole numbers as the stage base's clear record takes: signs and spaces around too.
    const Case cases[] = {{nullptr, 0, false}, {"0", 0, false},     {"3", 3, false},       {"14", 14, false},
                          {"15", 15, false},   {"+3", 3, false},    {" 3 ", 3, false},     {"三", 0, true},
                          {"2.5", 0, true},    {"", 0, true},       {"99999999999", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "(none)");
        // All cases share one engine and one save; without this the null case would still see an
        // earlier record.
        GameStat::allclear();
        if (c.saved) GameStat::set値("最終クリア", c.saved);
        Log::clear();
        openOver("st0");
        expectStages(15, c.last);
        // The log was emptied just before opening, so a match comes from this select. The empty
        // record must be reported as well, as "最終クリア=" with nothing behind it; 99999999999 is
        // reported because it does not fit a 32-bit integer.
        EXPECT_EQ(Log::contains("最終クリア=" + std::string(c.saved ? c.saved : "")), c.warned);

        // A locked stage takes no press; the furthest open one leads to its scene.
        const int next = std::min(c.last + 1, 15);
        if (next < 15) {
            EXPECT_FALSE(engine.tap("st" + std::to_string(next + 1)).ok);
        }
        // The refused press must not have asked for a scene change either.
        EXPECT_FALSE(engine.hasPendingSceneOps());
        Audio::player()->clearCalls();
        ASSERT_TRUE(engine.tap("st" + std::to_string(next)).ok);
        engine.step();
        EXPECT_EQ(activeScene(), "st" + std::to_string(next));
        EXPECT_EQ(engine.sceneByName("select"), nullptr);
        EXPECT_EQ(sounds(), std::vector<std::string>{"ok"});
    }
}

TEST_F(SelectTest, BackRemovesOnlyTheSelect) {
    GameStat::set値("最終クリア", "2");
    openOver("st3");
    EXPECT_FALSE(tappable("stage_wall"));  // the select covers the stage
    Audio::player()->clearCalls();

    ASSERT_TRUE(engine.tap("戻る").ok);
    EXPECT_EQ(sounds(), std::vector<std::string>{"cancel"});
    engine.step();
    EXPECT_EQ(engine.sceneByName("select"), nullptr);
    EXPECT_EQ(activeScene(), "st3");
    // The lookup must forget the buttons of the removed scene.
    EXPECT_EQ(SceneObject::Find("st1"), nullptr);
    EXPECT_TRUE(tappable("stage_wall"));
}

TEST_F(SelectTest, Select2FollowsItsOwnRecordOverTenStages) {
    struct Case {
        const char* cleared;  // "クリアステージ"; null: never written
        int last;
    };
    const Case cases[] = {{nullptr, 0}, {"4", 4}, {"10", 10}};
    // Must come before the first openOver, which builds the select from this text.
    useSelect2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared ? c.cleared : "(none)");
        GameStat::allclear();
        // A variant that read this key would open all ten stages and fail the first two cases.
        GameStat::set値("最終クリア", "15");  // the plain select's record counts for nothing here
        if (c.cleared) GameStat::set値("クリアステージ", c.cleared);
        openOver("st0");
        expectStages(10, c.last);
        EXPECT_EQ(SceneObject::Find("st11"), nullptr);
        ASSERT_TRUE(engine.tap("st1").ok);
        engine.step();
        EXPECT_EQ(activeScene(), "st1");
    }
}

}  // namespace
