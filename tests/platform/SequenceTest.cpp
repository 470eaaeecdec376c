/*
 * Runs coroutine sequences on an Engine that is stepped by hand and checks when each part runs,
 * through strings the coroutines append to a shared trace. Starting a sequence runs it up to its
 * first wait; after that, each step advances one frame and resumes the sequences whose wait is
 * over. The tests cover timed, frame, nested and conditional waits, failures that must stay
 * contained, and how long a sequence and the things it holds live.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "tests/support/UiBuilder.h"

using namespace platform;

namespace {

// The engine is declared first because the scene and the owner element are made from it.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        // Ten frames a second makes each step 0.1 seconds, which the frame counts in the tests
        // rely on.
        engine.setTargetFrameRate(10);
    }
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& owner = scene.createRoot("owner");
    std::vector<std::string> trace;
};

// The coroutine keeps a copy of the pointer, not of the vector, so the trace must live until the
// sequence ends.
Sequence steps(std::vector<std::string>* trace, double seconds) {
    trace->push_back("first");
    co_await waitSeconds(seconds);
    trace->push_back("second");
}

TEST_F(SequenceTest, FirstStepRunsInsideTheStartingCall) {
    auto h = engine.start(owner, steps(&trace, 0.25));
    EXPECT_EQ(trace, std::vector<std::string>{"first"});
    EXPECT_FALSE(h.done());
}

TEST_F(SequenceTest, WaitSecondsResumesInTheFirstFrameAtOrPastItsTime) {
    struct Case {
        double seconds;
        int frames;  // at 10 frames a second
    };
    // At 0.1 seconds a frame, 0.25 is first passed at 0.3, in frame 3, and a wait of 0 still takes
    // one frame. Adding 0.1 ten times in doubles falls just short of 1.0, yet that wait must end
    // in frame 10 and not 11.
    for (Case c : {Case{0.25, 3}, Case{0.3, 3}, Case{0, 1}, Case{1.0, 10}}) {
        trace.clear();
        auto h = engine.start(owner, steps(&trace, c.seconds));
        // Stops one frame early to show that the wait has not ended too soon; for a wait of 0 this
        // takes no step at all.
        engine.stepFrames(c.frames - 1);
        EXPECT_EQ(trace.size(), 1u) << c.seconds;
        engine.step();
        EXPECT_EQ(trace.size(), 2u) << c.seconds;
        EXPECT_TRUE(h.done());
    }
}

Sequence framesAndEnd(std::vector<std::string>* trace) {
    trace->push_back("a");
    co_await nextFrame();
    trace->push_back("b@" + std::to_string(Engine::current().frameCount()));
    // Asked for while frame 1 is still running, so it resumes at the end of that same frame.
    co_await endOfFrame();
    trace->push_back("c@" + std::to_string(Engine::current().frameCount()));
    // Asked for at the end of a frame, so it waits for the end of the next one; otherwise "d"
    // would also be traced in frame 1.
    co_await endOfFrame();
    trace->push_back("d@" + std::to_string(Engine::current().frameCount()));
}

TEST_F(SequenceTest, OneFrameAndEndOfFrameWaits) {
    struct Updater : Component {
        std::vector<std::string>* trace;
        void update() override { trace->push_back("update@" + std::to_string(Engine::current().frameCount())); }
    };
    // The trace must be set before the first step, since update writes through it. Its entries
    // also show that updates come before resumed sequences within a frame.
    owner.addComponent<Updater>().trace = &trace;
    engine.start(owner, framesAndEnd(&trace));
    engine.stepFrames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "update@1", "b@1", "c@1", "update@2", "d@2"}));
}

Sequence child(std::vector<std::string>* trace, bool fail) {
    trace->push_back("child first");
    co_await nextFrame();
    if (fail) throw std::runtime_error("child broke");
    trace->push_back("child end");
}

Sequence parent(std::vector<std::string>* trace, bool fail) {
    trace->push_back("parent first");
    try {
        // An exception that leaves the child is thrown again here, inside the try block, so the
        // parent can catch it and carry on.
        co_await child(trace, fail);
    } catch (const std::exception& e) {
        trace->push_back(std::string("caught ") + e.what());
    }
    trace->push_back("parent after");
}

TEST_F(SequenceTest, NestedSequenceRunsAtOnceAndResumesItsParentWhenItEnds) {
    engine.start(owner, parent(&trace, false));
    EXPECT_EQ(trace, (std::vector<std::string>{"parent first", "child first"}));
    engine.step();
    EXPECT_EQ(trace, (std::vector<std::string>{"parent first", "child first", "child end", "parent after"}));
}

TEST_F(SequenceTest, NestedFailureReachesTheParent) {
    engine.start(owner, parent(&trace, true));
    engine.step();
    EXPECT_EQ(trace.back(), "parent after");
    // Index 2 follows "parent first" and "child first".
    EXPECT_EQ(trace[2], "caught child broke");
    EXPECT_FALSE(Log::contains("timed sequence failed"));
}

Sequence breaks(std::vector<std::string>* trace) {
    trace->push_back("breaks first");
    co_await nextFrame();
    throw std::runtime_error("boom");
    trace->push_back("never");
}

// Ticks once in the starting call and once in each of frames 1 and 2; frame 3 only leaves the
// loop, so the sequence needs three steps to be done.
Sequence ticks(std::vector<std::string>* trace) {
    for (int i = 0; i < 3; ++i) {
        trace->push_back("tick");
        co_await nextFrame();
    }
}

TEST_F(SequenceTest, AnEscapingFailureEndsThatSequenceAlone) {
    // Started before the good sequence, so it fails in frame 1 while the other still has ticks to
    // go.
    auto bad = engine.start(owner, breaks(&trace));
    auto good = engine.start(owner, ticks(&trace));
    engine.stepFrames(3);
    EXPECT_TRUE(bad.done());
    EXPECT_TRUE(good.done());
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "tick"), 3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "never"), 0);
    EXPECT_TRUE(Log::has(LogLevel::Error, "timed sequence failed on owner: boom"));
}

// Lives inside the endless coroutine, whose loop never ends by itself, so the flag turns true only
// when the engine destroys the coroutine's frame.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

Sequence forever(bool* destroyed, int* steps) {
    Guard g{destroyed};
    for (;;) {
        ++*steps;
        co_await nextFrame();
    }
}

TEST_F(SequenceTest, DiesWithItsElementAndNotBefore) {
    bool destroyed = false;
    int steps = 0;
    auto& zone = owner.createChild("zone");
    auto h = engine.start(zone, forever(&destroyed, &steps));
    zone.setActive(false);  // an inactive owner keeps its sequences
    engine.stepFrames(2);
    // One pass in the starting call and one in each of the two frames.
    EXPECT_EQ(steps, 3);
    // Destroys the parent of the sequence's element. The removal waits for the next step, so the
    // guard is still alive right after this call.
    engine.destroy(owner);
    EXPECT_FALSE(destroyed);
    engine.step();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(engine.runningSequences(), 0u);
}

Sequence waitsFor(SequenceHandle other, std::vector<std::string>* trace) {
    co_await other;
    trace->push_back("other done @" + std::to_string(Engine::current().frameCount()));
    // The trace holds three entries at this point, so the condition stays false until the test
    // enlarges it.
    co_await waitUntil([trace] { return trace->size() > 100; });
}

TEST_F(SequenceTest, WaitingOnAnotherSequenceAndOnACondition) {
    // A wait of 0.2 seconds ends in frame 2, which is the frame the waiting sequence must report.
    auto other = engine.start(owner, steps(&trace, 0.2));
    auto me = engine.start(owner, waitsFor(other, &trace));
    engine.stepFrames(3);
    EXPECT_EQ(trace.back(), "other done @2");  // checked after the other ran in the same frame
    EXPECT_FALSE(me.done());
    // Pads the trace with empty strings to 101 entries, just past the limit of 100, so the next
    // check succeeds.
    trace.resize(101);
    engine.step();
    EXPECT_TRUE(me.done());
}

TEST_F(SequenceTest, AFailingTapHandlerEndsOnlyItself) {
    auto& canvas = testsupport::canvas(scene, "Canvas");
    auto& e = testsupport::box(canvas, "btn", 0, 0, 100, 100);
    auto& b = testsupport::zone(e);
    int after = 0;
    // Added first, so the second listener runs only if the exception is contained; the tap itself
    // still reports success.
    b.addListener([] { throw std::runtime_error("bad handler"); });
    b.addListener([&] { ++after; });
    EXPECT_TRUE(engine.tap("btn").ok);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(Log::has(LogLevel::Error, "tap handler failed on btn: bad handler"));
}

}  // namespace

namespace {

// The closure that made a sequence may go while the sequence runs; what it holds must not.
TEST(SequenceKeepAlive, TheHeldThingOutlivesItsOwnerUntilTheSequenceEnds) {
    Engine engine;
    engine.setTargetFrameRate(10);
    Element& owner = engine.createScene("s").createRoot("owner");
    std::vector<std::string> trace;
    // A lambda coroutine reads its captures from the closure object, not from its own frame. If
    // the closure were destroyed during the wait, reading text afterwards would be undefined
    // behaviour.
    auto closure = std::make_shared<std::function<Sequence()>>([&trace, text = std::string("captured")]() -> Sequence {
        co_await nextFrame();
        trace.push_back(text);  // reads the closure's capture after the owner dropped it
    });
    // Watches the closure without keeping it alive.
    std::weak_ptr<std::function<Sequence()>> seen = closure;
    auto h = engine.start(owner, keepingAlive(closure, (*closure)()));
    // Drops the test's own reference, leaving only what the running sequence holds.
    closure.reset();
    EXPECT_FALSE(seen.expired());
    engine.step();
    EXPECT_TRUE(h.done());
    EXPECT_EQ(trace, std::vector<std::string>{"captured"});
    // The handle still exists here, so the closure must be released when the sequence ends and not
    // when its handle goes.
    EXPECT_TRUE(seen.expired()) << "held past the sequence's end";
}

}  // namespace
