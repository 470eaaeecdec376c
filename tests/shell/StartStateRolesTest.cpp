/*
 * Builds one canvas from scene text and checks the start state that each object gets from its
 * name. No frame is stepped, so the values read are those left by building alone. The table sets
 * names that have a role beside similar ones that have none.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/SceneTypes.h"
#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "shell/stage/StageTypes.h"

using namespace platform;
using com::zelkora::adv::SceneObject;

namespace {

// What a room's objects start as when their names alone say it, and when the file says otherwise.
TEST(StartStateRoles, NamesFixTheStartStatesTheRoomsShare) {
    // Both registrations come before the build, because start states are settled while the scene
    // is built.
    com::zelkora::adv::registerSceneTypes();
    registerStageShellTypes();
    Engine engine;
    Scene& scene = engine.createScene("t");
    SceneFile::build(scene, R"(<scene><canvas name="C">
      <img name="01_center_cl01_ani00"/>
      <img name="01_center_cl01_ani12"/>
      <img name="04_center_ani03" 表示可="1"/>
      <img name="lock_e_ani01_hidari"/>
      <img name="01_center_cl01"/>
      <img name="半透明_input_03_1" alpha="0.5"/>
      <img name="半透明_tv"/>
      <img name="透明_err_red_18" alpha="0.4"/>
      <zone name="透明_ゲームオーバー_51"/>
      <zone name="透明_ゲームオーバー８"/>
      <zone name="透明_input_03_1"/>
    </canvas></scene>)", "t.xml");

    // shown is checked on the scene object and on its graphic. tappable is the object's own flag
    // and hit is the graphic's, and the two can differ: 半透明_input_03_1 stays tappable while its
    // graphic takes no hits.
    struct Case {
        const char* name;
        bool shown, tappable, hit;
    };
    // In the _ani rows only names ending in the number start hidden; lock_e_ani01_hidari has it in
    // the middle and stays shown. 透明_ゲームオーバー matches with or without an underscore before its
    // number, even a full-width one.
    const Case cases[] = {
        {"01_center_cl01_ani00", false, true, true},
        {"01_center_cl01_ani12", false, true, true},
        {"04_center_ani03", true, true, true},  // the file's word wins
        {"lock_e_ani01_hidari", true, true, true},
        {"01_center_cl01", true, true, true},
        {"半透明_input_03_1", false, true, false},
        {"半透明_tv", true, true, true},
        {"透明_err_red_18", false, true, false},
        {"透明_ゲームオーバー_51", false, false, false},
        {"透明_ゲームオーバー８", false, false, false},
        {"透明_input_03_1", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // findAny is needed here because several of these objects start hidden.
        Element* e = engine.findAny(c.name);
        ASSERT_TRUE(e);
        auto* so = e->getComponent<SceneObject>();
        auto* g = e->getComponent<Graphic>();
        ASSERT_TRUE(so && g);
        EXPECT_EQ(so->get表示可(), c.shown);
        EXPECT_EQ(g->drawn(), c.shown);
        EXPECT_EQ(so->getタップ可(), c.tappable);
        EXPECT_EQ(g->hitTest, c.hit);
    }
    // The red picture keeps its own look over the zone role's.
    EXPECT_FLOAT_EQ(engine.findAny("透明_err_red_18")->getComponent<Graphic>()->color.a, 0.4f);
}

}  // namespace
