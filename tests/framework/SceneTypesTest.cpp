/*
 * Builds a small room from scene XML and checks that the registered scene types turn it into
 * working objects. The tags become elements and components, the creation hooks run when the batch
 * closes, and the tests then reach the results by name or through GameEnv::instance. The name
 * cache and that instance are static, so the fixture resets the cache after each test.
 */
#include <gtest/gtest.h>

#include "framework/SceneTypes.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/view/GameViews.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

using namespace platform;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::SceneObject;

namespace {

class SceneTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::zelkora::adv::registerSceneTypes();
        Log::clear();
    }
    void TearDown() override {
        // GameEnv switches the name cache on, and the flag is static, so it would outlive this
        // test's engine and leave names of destroyed elements behind.
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
    }
    Engine engine;
    Scene& scene = engine.createScene("room");
};

// A wall with a door zone, and a close-up hidden off the canvas: written the way rooms are.
constexpr const char* kRoom = R"(<scene>
  <canvas name="Canvas">
    <views name="Views">
      <view name="bg_01">
        <e name="透明_door" w="120" h="200" x="100"/>
        <img name="bg_01_obj01" w="50" h="50" x="-200"/>
      </view>
      <view name="bg_02"/>
    </views>
  </canvas>
  <e name="GameEnv" c="GameEnv,Camera"/>
</scene>)";

TEST_F(SceneTypesTest, ZonesAreInvisibleTappableSceneObjects) {
    {
        // Creation hooks wait for the end of this block, when the whole room exists.
        AwakeBatch batch;
        SceneFile::build(scene, kRoom, "room.xml");
    }
    auto* door = SceneObject::Find("透明_door");
    ASSERT_NE(door, nullptr);
    // The zone has an Image with alpha 0: unseen, yet it still takes taps.
    EXPECT_EQ(door->element().getComponent<Image>()->color.a, 0);
    int taps = 0;
    door->onClick([&](SceneObject&) { ++taps; });
    auto* views = GameViews::Find("Views");
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(engine.tap("透明_door").reason, "off the canvas");  // no wall is shown yet
    views->show("bg_01");
    EXPECT_TRUE(engine.tap("透明_door").ok);
    views->show("bg_02");
    EXPECT_EQ(engine.tap("透明_door").reason, "off the canvas");
    // Three taps were tried, but the two refused ones must not reach the handler.
    EXPECT_EQ(taps, 1);
    EXPECT_NE(SceneObject::Find("bg_01_obj01"), nullptr);
}

TEST_F(SceneTypesTest, EnvironmentTakesItsCameraAndSurvives) {
    {
        AwakeBatch batch;
        SceneFile::build(scene, kRoom, "room.xml");
    }
    ASSERT_NE(GameEnv::instance, nullptr);
    // No camera is assigned here: GameEnv picks up the Camera on its own element.
    EXPECT_TRUE(GameEnv::instance->Canvas表示用カメラ);
    EXPECT_TRUE(GameEnv::instance->element().survives());
    EXPECT_TRUE(SceneObject::キャッシュをする);
}

TEST_F(SceneTypesTest, ASecondEnvironmentRemovesItself) {
    auto& first = scene.createRoot("GameEnv").addComponent<GameEnv>();
    auto& again = engine.createScene("again");
    auto& second = again.createRoot("GameEnv2").addComponent<GameEnv>();
    EXPECT_EQ(GameEnv::instance, &first);
    // A handle can be tested after its component is gone; the reference second could not. Removal
    // is checked after a step.
    auto gone = handleOf(&second);
    engine.step();
    EXPECT_FALSE(gone);
    EXPECT_EQ(GameEnv::instance, &first);
}

}  // namespace
