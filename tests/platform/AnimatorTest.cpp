/*
 * Drives an Animator frame by frame through a real Engine and checks which state it is in, how far
 * its clip has played, and when hooks and events run. The rate is fixed at 20 frames a second, so
 * each step stands for 0.05 s and expected times follow from frame counts. The recording hook and
 * receiver append the frame number to what they note, which lets a test compare order and timing
 * in one list. States, hooks and transitions are set up before the first step, because that step
 * enters the starting state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"

using namespace platform;

namespace {

// Writes "enter:STATE@FRAME", "update:..." and "exit:..." to a shared journal.
struct JournalHook : StateHook {
    // Not owned: the vector must outlive every call to this hook and to its clones.
    std::vector<std::string>* journal;
    explicit JournalHook(std::vector<std::string>* j) : journal(j) {}
    std::string at(const AnimatorStateInfo& i) const {
        return i.name + "@" + std::to_string(Engine::current().frameCount());
    }
    void onStateEnter(Animator&, const AnimatorStateInfo& i, int) override { journal->push_back("enter:" + at(i)); }
    void onStateUpdate(Animator&, const AnimatorStateInfo& i, int) override { journal->push_back("update:" + at(i)); }
    void onStateExit(Animator&, const AnimatorStateInfo& i, int) override { journal->push_back("exit:" + at(i)); }
    // The clone writes to the same journal. Overriding this is what makes the hook copyable;
    // PlainHook does not, so a cloned animator leaves it out.
    std::shared_ptr<StateHook> clone() const override { return std::make_shared<JournalHook>(journal); }
};
struct PlainHook : StateHook {};

struct Receiver : Component, AnimationEventReceiver {
    std::vector<std::string> heard;
    void onAnimationEvent(const std::string& name) override {
        heard.push_back(name + "@" + std::to_string(Engine::current().frameCount()));
    }
};

AnimatorState clipState(const std::string& name, float length, bool loop = false,
                        std::vector<AnimationEvent> events = {}) {
    AnimatorState s;
    s.name = name;
    s.clip = AnimationClip{name, length, loop, std::move(events)};
    return s;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        engine.setTargetFrameRate(20);  // 0.05 s a frame
        // Added first, idle is the state the machine starts in; it has no clip.
        AnimatorState idle;
        idle.name = "idle";
        anim.addState(idle);
    }
    // Declaration order matters: scene, door and anim are references, each initialised from a
    // member above it, so engine must come first.
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& door = scene.createRoot("door");
    Animator& anim = door.addComponent<Animator>();
};

TEST_F(AnimatorTest, TriggersEnterStatesAndTimeFollowsTheClock) {
    anim.addState(clipState("open", 0.5f));
    anim.addTransition("open", "open");
    EXPECT_EQ(anim.currentState().name, "");
    EXPECT_TRUE(anim.currentClips().empty());
    engine.step();
    EXPECT_EQ(anim.currentState().name, "idle");
    EXPECT_TRUE(anim.currentClips().empty());  // idle plays no clip

    anim.setTrigger("open");
    engine.step();
    EXPECT_EQ(anim.currentState().name, "open");
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 0);
    ASSERT_EQ(anim.currentClips().size(), 1u);
    EXPECT_EQ(anim.currentClips()[0].clipName, "open");
    EXPECT_FLOAT_EQ(anim.currentClips()[0].length, 0.5f);
    EXPECT_TRUE(anim.currentClips(1).empty());
    // The entering frame counts as time 0. Five more frames give 0.25 s of a 0.5 s clip, or 0.5;
    // the next ten bring it to 0.75 s, or 1.5.
    engine.stepFrames(5);
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 0.5f);
    engine.stepFrames(10);
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 1.5f);  // it holds the end and keeps counting

    anim.setTrigger("nope");
    EXPECT_TRUE(Log::has(LogLevel::Warning, "animator on door has no trigger nope"));
}

TEST_F(AnimatorTest, TriggerSetBeforeTheFirstFrameLeavesTheDefaultStateAtOnce) {
    std::vector<std::string> journal;
    // SetUp has already added idle, so its hook goes on through findState; open gets its hook and
    // exitTo before addState.
    anim.findState("idle")->hooks.push_back(std::make_shared<JournalHook>(&journal));
    auto open = clipState("open", 0.1f);
    open.hooks.push_back(std::make_shared<JournalHook>(&journal));
    open.exitTo = "idle";
    anim.addState(open);
    anim.addTransition("open", "open");
    anim.setTrigger("open");
    engine.stepFrames(4);
    // open entered at frame 1, updated at 2 (0.05 s) and 3 (0.1 s: played once, so back to idle).
    EXPECT_EQ(journal, (std::vector<std::string>{"enter:idle@1", "exit:idle@1", "enter:open@1", "update:open@2",
                                                 "update:open@3", "exit:open@3", "enter:idle@3", "update:idle@4"}));
}

TEST_F(AnimatorTest, EventsFireWhenTheClipPassesThem) {
    struct Case {
        const char* what;
        bool loop;
        std::vector<AnimationEvent> events;
        // Must run long enough to prove silence too: 20 frames reach 0.95 s, well past the late
        // event at 0.5 s, yet nothing is heard because the clip ends at 0.2 s.
        int frames;
        std::vector<std::string> heard;
    };
    // Entered at frame 1; frame k is (k - 1) * 0.05 s into a 0.2 s clip.
    const Case cases[] = {
        {"once", false, {{0.1f, "mid"}}, 10, {"mid@3"}},
        {"start and end", false, {{0.2f, "end"}, {0, "start"}}, 10, {"start@1", "end@5"}},
        {"past the end never", false, {{0.5f, "late"}}, 20, {}},
        {"each round", true, {{0.1f, "mid"}}, 11, {"mid@3", "mid@7", "mid@11"}},
        {"start of each round", true, {{0, "top"}}, 9, {"top@1", "top@5", "top@9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case restarts the frame count, and its only state is entered at
        // frame 1. One round of the looping clip is 0.2 / 0.05 = 4 frames, hence mid at 3, 7 and
        // 11.
        Engine e;
        e.setTargetFrameRate(20);
        Element& el = e.createScene("s").createRoot("el");
        auto& a = el.addComponent<Animator>();
        auto& r = el.addComponent<Receiver>();
        std::vector<std::string> viaCallback;
        a.onEvent = [&](const std::string& n) { viaCallback.push_back(n); };
        a.addState(clipState("clip", 0.2f, c.loop, c.events));
        e.stepFrames(c.frames);
        EXPECT_EQ(r.heard, c.heard);
        EXPECT_EQ(viaCallback.size(), c.heard.size());
    }
}

TEST_F(AnimatorTest, FailingHookOrReceiverIsLoggedAndTheMachineGoesOn) {
    struct Thrower : StateHook {
        void onStateEnter(Animator&, const AnimatorStateInfo&, int) override { throw std::runtime_error("boom"); }
    };
    auto s = clipState("open", 0.1f, false, {{0.05f, "ev"}});
    s.hooks.push_back(std::make_shared<Thrower>());
    anim.addState(s);
    anim.addTransition("open", "open");
    anim.onEvent = [](const std::string&) { throw std::runtime_error("bad"); };
    anim.setTrigger("open");
    // Frame 1 enters open and the hook throws; frame 2 reaches 0.05 s and the callback throws;
    // frame 3 reaches 0.1 s, the whole clip, so normalizedTime is 1.
    engine.stepFrames(3);
    EXPECT_TRUE(Log::has(LogLevel::Error, "animation state hook failed on door: boom"));
    EXPECT_TRUE(Log::has(LogLevel::Error, "animation event ev failed on door: bad"));
    EXPECT_EQ(anim.currentState().name, "open");
    EXPECT_FLOAT_EQ(anim.currentState().normalizedTime, 1);
}

TEST_F(AnimatorTest, CloneCopiesTheMachineAndCopyableHooks) {
    std::vector<std::string> journal;
    auto s = clipState("open", 0.5f);
    s.hooks.push_back(std::make_shared<JournalHook>(&journal));
    s.hooks.push_back(std::make_shared<PlainHook>());
    anim.addState(s);
    anim.addTransition("open", "open");
    // Puts the original into idle, so the copy's empty state name below shows that the current
    // state is not carried over.
    engine.step();
    auto copy = std::dynamic_pointer_cast<Animator>(anim.clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->states().size(), 2u);
    EXPECT_EQ(copy->states()[1].hooks.size(), 1u);
    EXPECT_NE(copy->states()[1].hooks[0], s.hooks[0]);
    EXPECT_TRUE(copy->hasTrigger("open"));
    EXPECT_EQ(copy->currentState().name, "");  // a copy starts from its default state
}

}  // namespace
