/*
 * Checks how animation callbacks start queued actions through GameAnimatorBridge. An info handed
 * to playアニメーション is kept in infolist under its clip and event name, and a callback naming both
 * runs its queue, one action a frame, before the info is dropped. Tests make that callback by hand
 * or let the Animator cause it, through the end-of-clip hook or an event inside the clip. Time
 * moves only when a test steps the engine, so every expected moment is an exact frame number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/anim/GameAnimatorBridge.h"
#include "framework/items/ItemTypes.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

using namespace platform;
using com::zelkora::adv::Animation情報;
using com::zelkora::adv::Animationアクション情報;
using com::zelkora::adv::GameAnimatorBridge;

namespace {

// Start of the line logged when a callback finds no info; tests append the key to expect one
// certain miss, or search for the start alone to rule out every miss.
constexpr const char* kMissing = "指定されたAnimation情報がありません name=";

class AnimatorBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        engine.setTargetFrameRate(20);  // 0.05 s a frame
        AnimatorState idle;
        idle.name = "idle";
        anim.addState(idle);
        AnimatorState open;
        open.name = "open";
        open.clip = AnimationClip{"open", 0.5f, false, {}};
        // This hook is what reports "finish" when the clip has played once. The swing state has no
        // hook, so only its "hit" event calls the bridge.
        open.hooks.push_back(std::make_shared<AnimationStateCheck>());
        anim.addState(open);
        // Trigger, state and clip share one word because an info made from "open" alone uses it
        // for both its trigger and its clip.
        anim.addTransition("open", "open");
        AnimatorState swing;
        swing.name = "swing";
        // Looping, so the event at 0.25 s comes round again every 1.0 s, which is 20 frames.
        swing.clip = AnimationClip{"swing", 1.0f, true, {{0.25f, "hit"}}};
        anim.addState(swing);
        anim.addTransition("swing", "swing");
    }
    // An action that notes the frame it ran in.
    Animation情報::Action note(const std::string& what) {
        // The frame count is read when the action runs, not when it is queued, so "b@2" proves the
        // delay.
        return [this, what] { ran.push_back(what + "@" + std::to_string(engine.frameCount())); };
    }
    // The references below are initialised in declaration order, each from one above it: engine,
    // scene, door, then the components. Reordering them would use a reference before it is bound.
    Engine engine;
    Scene& scene = engine.createScene("room");
    Element& door = scene.createRoot("door");
    Animator& anim = door.addComponent<Animator>();
    GameAnimatorBridge& bridge = door.addComponent<GameAnimatorBridge>();
    std::vector<std::string> ran;
};

TEST_F(AnimatorBridgeTest, InfoNamesQueueAndText) {
    Animation情報 one("open");
    EXPECT_EQ(one.トリガー名, "open");
    EXPECT_EQ(one.clip名, "open");
    EXPECT_EQ(one.イベント名, "finish");
    EXPECT_EQ(one.name(), "open_finish");
    Animation情報 two("swing", "hit");
    EXPECT_EQ(two.clip名, "swing");
    EXPECT_EQ(two.name(), "swing_hit");

    one.setアニメアクション(note("x"));
    one.setアニメアクション({note("a"), note("b")});  // replaces what was queued
    EXPECT_EQ(one.キュー数(), 2);
    EXPECT_EQ(one.ToString(), "[Animation情報: name=open_finish, キュー数=2]");
    // Each call takes the front action off the queue and the second pair of parentheses runs it.
    // No frame has been stepped yet, hence the "@0".
    one.getアニメアクション()();
    one.getアニメアクション()();
    EXPECT_EQ(ran, (std::vector<std::string>{"a@0", "b@0"}));
    EXPECT_FALSE(one.getアニメアクション());  // an empty queue gives an empty action
    EXPECT_EQ(one.ToString(), "[Animation情報: name=open_finish, キュー数=0]");

    Animationアクション情報 plain;
    plain.トリガー名 = "t";
    plain.イベント名 = "e";
    EXPECT_EQ(plain.name(), "t_e");
}

TEST_F(AnimatorBridgeTest, QueuedActionsRunOneAFrameThenTheInfoIsGone) {
    auto info = std::make_shared<Animation情報>("open");
    info->setアニメアクション({note("a"), note("b"), note("c")});
    bridge.playアニメーション(info);
    engine.step();  // frame 1
    // The arguments are event first, clip second, while the key is built the other way round:
    // "open_finish". The door's own hook would not report before frame 11, so this call is the
    // only source of actions here.
    bridge.onCallbackアニメーションRaw("finish", "open");
    EXPECT_EQ(ran, std::vector<std::string>{"a@1"});  // the first runs inside the call
    engine.step();
    engine.step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a@1", "b@2", "c@3"}));
    // Running the last action does not remove the info; the following frame finds the queue empty
    // and drops it.
    EXPECT_EQ(bridge.infolist.count("open_finish"), 1u);
    engine.step();
    EXPECT_TRUE(bridge.infolist.empty());
    EXPECT_EQ(bridge.ToString(), "");

    Log::clear();
    bridge.onCallbackアニメーションRaw("finish", "open");
    EXPECT_TRUE(Log::has(LogLevel::Info, std::string(kMissing) + "open_finish"));
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(AnimatorBridgeTest, SecondInfoOfTheSameNameReplacesTheFirst) {
    auto first = std::make_shared<Animation情報>("open");
    first->setアニメアクション(note("first"));
    auto second = std::make_shared<Animation情報>("open");
    // Two actions here against one in the first info, so the queue count in the text also shows
    // which info survived.
    second->setアニメアクション({note("second"), note("more")});
    bridge.playアニメーション(first).playアニメーション(second);
    EXPECT_EQ(Log::count("同一のAnimation情報がすでに登録されています name=open_finish"), 1u);
    ASSERT_EQ(bridge.infolist.size(), 1u);
    EXPECT_EQ(bridge.infolist["open_finish"], second);
    EXPECT_EQ(bridge.ToString(), "[Animation情報: name=open_finish, キュー数=2]\n");
}

TEST_F(AnimatorBridgeTest, StateCheckRunsTheFinishActionsAfterOnePlayThrough) {
    auto info = std::make_shared<Animation情報>("open");
    info->setアニメアクション({note("a"), note("b")});
    bridge.playアニメーション(info);
    // Stops one frame short: at frame 10 the clip has played 9 × 0.05 = 0.45 s.
    engine.stepFrames(10);
    // Entered at frame 1; the 0.5 s clip has played once at frame 11.
    EXPECT_TRUE(ran.empty());
    engine.step();
    EXPECT_EQ(ran, std::vector<std::string>{"a@11"});
    // Frame 12 runs "b" and frame 13 removes the emptied info.
    engine.stepFrames(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@11", "b@12"}));
    EXPECT_TRUE(bridge.infolist.empty());
    engine.stepFrames(20);  // the clip holds its end: nothing more
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_FALSE(Log::contains(kMissing));

    // Playing it again checks again.
    auto again = std::make_shared<Animation情報>("open");
    again->setアニメアクション(note("again"));
    bridge.playアニメーション(again);
    // Played at frame 33, entered at 34 and finished ten frames later at 44, so the hook starts
    // afresh on each entry.
    engine.stepFrames(11);
    EXPECT_EQ(ran.back(), "again@" + std::to_string(engine.frameCount()));
}

TEST_F(AnimatorBridgeTest, AnimationEventRunsTheInfoOfThePlayingClip) {
    auto info = std::make_shared<Animation情報>("swing", "hit");
    info->setアニメアクション(note("hit"));
    bridge.playアニメーション(info);
    engine.stepFrames(6);  // entered at frame 1; 0.25 s in at frame 6
    EXPECT_EQ(ran, std::vector<std::string>{"hit@6"});
    // Reaches frame 31; the second round's event falls 1.25 s after entry, at frame 26.
    engine.stepFrames(25);  // the next round's event finds nothing registered
    EXPECT_TRUE(Log::has(LogLevel::Info, std::string(kMissing) + "swing_hit"));
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AnimatorBridgeTest, BridgeWithoutAnimatorOnlyLogs) {
    auto& lone = scene.createRoot("lone");
    auto& b = lone.addComponent<GameAnimatorBridge>();
    const std::string noAnimator = "Animatorが無いオブジェクトにGameAnimatorBridgeが付いています name=lone";
    b.playアニメーション(std::make_shared<Animation情報>("open"));
    EXPECT_TRUE(Log::has(LogLevel::Info, noAnimator));
    // The info is registered even though there is no Animator to trigger.
    EXPECT_EQ(b.infolist.size(), 1u);
    Log::clear();
    // This form gets the event but no clip name. It stops at the one message; going on to look for
    // an info would log a second line and break the count below.
    b.onCallbackアニメーション("finish");
    EXPECT_TRUE(Log::has(LogLevel::Info, noAnimator));
    EXPECT_EQ(Log::records().size(), 1u);
    // A null info is ignored and leaves the registered one in place.
    b.playアニメーション(nullptr);
    EXPECT_EQ(b.infolist.size(), 1u);

    EXPECT_EQ(GameAnimatorBridge::Find("door"), &bridge);
    EXPECT_EQ(GameAnimatorBridge::Find("nobody"), nullptr);
}

TEST_F(AnimatorBridgeTest, SceneFileAnimatorDrivesTheBridge) {
    com::zelkora::adv::registerItemTypes();
    constexpr const char* kScene = R"(<scene>
  <e name="chest" c="Animator,GameAnimatorBridge" states="idle; open=0.5 check lid@0.1 ->idle"/>
</scene>)";
    Scene& s = engine.createScene("file");
    {
        AwakeBatch batch;
        SceneFile::build(s, kScene, "chest.xml");
    }
    auto* b = GameAnimatorBridge::Find("chest");
    ASSERT_NE(b, nullptr);
    auto lid = std::make_shared<Animation情報>("open", "lid");
    lid->setアニメアクション(note("lid"));
    auto done = std::make_shared<Animation情報>("open");
    done->setアニメアクション(note("done"));
    // Both infos use the trigger "open", but their keys "open_lid" and "open_finish" differ, so
    // neither replaces the other.
    b->playアニメーション(lid).playアニメーション(done);
    // Entered at frame 1, "lid" comes 0.1 s later at frame 3 and the end at frame 11; the twelfth
    // frame leaves time to return to idle.
    engine.stepFrames(12);
    // The main fixture's door animator ran alongside; only the chest's infos ran.
    EXPECT_EQ(ran, (std::vector<std::string>{"lid@3", "done@11"}));
    auto* a = s.findActive("chest")->getComponent<Animator>();
    EXPECT_EQ(a->currentState().name, "idle");

    constexpr const char* kBad = R"(<scene>
  <e name="bad" c="Animator" states="open=soon"/>
</scene>)";
    try {
        SceneFile::build(s, kBad, "bad.xml");
        FAIL() << "a bad state must not build";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.file(), "bad.xml");
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("length is not a number of seconds"), std::string::npos) << e.what();
    }
}

}  // namespace
