/*
 * Taps a zone on a canvas and checks that the tap effect emits one particle at the pressed point.
 * A tap made through the engine goes down in the next frame, where the effect asks the environment
 * for the canvas camera, places its emitter and emits. Both the environment and the effect are
 * reached through static instances, so the order in which a test creates them matters.
 */
#include <gtest/gtest.h>

#include "framework/effects/tapeffect.h"
#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;
using com::zelkora::GameEnv;
using com::zelkora::adv::SceneObject;

namespace {

class TapEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        zone(box(root, "透明_door", 100, 50, 80, 80));  // centre (420, 618)
        auto& hidden = box(root, "透明_hidden", 0, 0, 80, 80);
        zone(hidden);
        // An inactive zone gives the tests a tap that the engine refuses.
        hidden.setActive(false);
    }
    void TearDown() override {
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
    }
    // The camera goes on first: without a batch GameEnv's hook runs as it is added, so the camera
    // must already be there.
    void makeEnv() {
        auto& env = scene.createRoot("GameEnv");
        env.addComponent<Camera>();
        env.addComponent<GameEnv>();
        ASSERT_EQ(GameEnv::instance, env.getComponent<GameEnv>());
    }
    // A tap-effect element with its emitter beneath it, as the scene carries it.
    std::pair<Element*, ParticleEmitter*> makeEffect(const std::string& name) {
        auto& e = scene.createRoot(name);
        // Closes when the function returns, so the hooks have run before the caller looks at the
        // effect.
        AwakeBatch batch;
        auto& ps = e.createChild("ps").addComponent<ParticleEmitter>();
        e.addComponent<tapeffect>();
        return {&e, &ps};
    }
    Engine engine;
    Scene& scene = engine.createScene("room");
    Element& root = canvas(scene, "Canvas");
};

TEST_F(TapEffectTest, EachPressEmitsOneParticleWhereItWentDown) {
    makeEnv();
    auto [fx, ps] = makeEffect("TapEffect");
    EXPECT_EQ(tapeffect::instance, fx->getComponent<tapeffect>());
    // The effect has moved out of the room into the scene whose elements outlive a room change.
    EXPECT_EQ(fx->scene(), &engine.survivorScene());
    engine.step();
    EXPECT_TRUE(ps->emissions().empty());

    ASSERT_TRUE(engine.tap("透明_door"));
    EXPECT_TRUE(ps->emissions().empty());  // the press goes down in the next frame
    engine.step();
    ASSERT_EQ(ps->emissions().size(), 1u);
    EXPECT_EQ(ps->emissions()[0].count, 1);
    EXPECT_EQ(ps->emissions()[0].position, (Vec3{420, 618, 1}));
    EXPECT_EQ(ps->position, (Vec3{420, 618, 1}));
    // Further frames without a press must not repeat the emission.
    engine.stepFrames(3);
    EXPECT_EQ(ps->emittedCount(), 1);

    // A refused tap is no press.
    EXPECT_FALSE(engine.tap("透明_hidden"));
    engine.step();
    EXPECT_EQ(ps->emittedCount(), 1);
}

TEST_F(TapEffectTest, SecondEffectRemovesItself) {
    makeEnv();
    auto [first, ps1] = makeEffect("TapEffect");
    auto [second, ps2] = makeEffect("TapEffect2");
    // Taken before the step that removes the element, since the pointer second dangles after it.
    Handle<Element> gone = second->handle();
    EXPECT_EQ(tapeffect::instance, first->getComponent<tapeffect>());
    engine.tap("透明_door");
    engine.step();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(tapeffect::instance, first->getComponent<tapeffect>());
    EXPECT_EQ(ps1->emittedCount(), 1);  // one press, one particle
}

TEST_F(TapEffectTest, WithoutTheEnvironmentAPressIsOnlyAWarning) {
    auto [fx, ps] = makeEffect("TapEffect");
    engine.tap("透明_door");
    engine.step();
    // The press still happens, but without a camera it has no position, so nothing is emitted.
    EXPECT_EQ(ps->emittedCount(), 0);
    EXPECT_TRUE(Log::has(LogLevel::Warning, "tapeffect: no canvas camera for the press"));
}

TEST_F(TapEffectTest, RemovingTheEffectFreesTheInstance) {
    auto [fx, ps] = makeEffect("TapEffect");
    engine.destroy(*fx);
    // The destruction is carried out by the step; fx must not be used after it.
    engine.step();
    EXPECT_EQ(tapeffect::instance, nullptr);
    // The instance has to be cleared on removal, or this new effect would take itself for a
    // duplicate.
    auto [again, ps2] = makeEffect("TapEffect");
    EXPECT_EQ(tapeffect::instance, again->getComponent<tapeffect>());
}

}  // namespace
