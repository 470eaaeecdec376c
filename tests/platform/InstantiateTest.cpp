/*
 * Checks two services of the engine: copying an element tree with instantiate, and turning a tap
 * by name into a press that components see during their update. Both groups share a fixture with
 * one engine, one scene and a canvas as root. The copy tests build a template under that root,
 * copy it, then compare the copy with the template. The press tests queue taps first and step the
 * engine afterwards, because a press shows up only in a stepped frame, where a watcher component
 * records it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;

namespace {

// A component that copies itself and, on creation, looks for a part of its copy's subtree.
struct Probe : Component {
    // Carried over by clone(), so finding it on a copy proves that the component came through
    // clone().
    std::string tag;
    bool sawChildText = false;
    // Left out of clone(), as is sawChildText: a copy starts at 0 and false, so what a test reads
    // there comes from the copy's own hook and not from the template's.
    int awakes = 0;
    void awake() override {
        ++awakes;
        sawChildText = !element().getComponentsInChildren<Text>(true).empty();
    }
    std::shared_ptr<Component> clone() const override {
        auto c = std::make_shared<Probe>();
        c->tag = tag;
        return c;
    }
};
// Has no clone() of its own, unlike Probe; an element copied with it arrives without this
// component.
struct NotCopied : Component {};

// The members initialise in declaration order: the scene needs the engine and the root needs the
// scene, so these three must keep their order.
class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clear(); }
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& root = canvas(scene, "Canvas");
};

// The template mixes values that differ from one another, a disabled component, an inactive child
// and a grandchild below it, so a copier that skips switched-off parts or stops at the first level
// fails here.
TEST_F(InstantiateTest, DeepCopyKeepsNamesSwitchesAndSettings) {
    auto& tpl = box(root, "tpl", 10, 20, 30, 40);
    auto& img = picture(tpl);
    img.sprite = Sprite{"Images/a", {0, 0, 8, 9}, {0, 0}};
    img.color = {1, 0.5f, 0.25f, 0.75f};
    img.hitTest = false;
    img.setEnabled(false);
    tpl.addComponent<NotCopied>();
    auto& label = tpl.createChild("label");
    label.addComponent<Text>().text = "hi";
    label.setActive(false);
    auto& deep = label.createChild("deep");
    deep.addComponent<Canvas>().sortingOrder = 7;

    Element& copy = engine.instantiate(tpl, &root);
    EXPECT_NE(&copy, &tpl);
    EXPECT_EQ(copy.name(), "tpl");
    EXPECT_EQ(copy.parent(), &root);
    // The name is shared with the template, so the instance id is what tells the two apart.
    EXPECT_NE(copy.instanceId(), tpl.instanceId());
    auto* r = copy.getComponent<RectLayout>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->anchoredPosition, (Vec2{10, 20}));
    EXPECT_EQ(r->sizeDelta, (Vec2{30, 40}));
    auto* ci = copy.getComponent<Image>();
    ASSERT_NE(ci, nullptr);
    EXPECT_NE(ci, &img);
    EXPECT_EQ(ci->picture(), "Images/a");
    EXPECT_EQ(ci->color, img.color);
    EXPECT_FALSE(ci->hitTest);
    EXPECT_FALSE(ci->enabled());
    EXPECT_EQ(copy.getComponent<NotCopied>(), nullptr);
    ASSERT_EQ(copy.children().size(), 1u);
    Element& cl = *copy.children()[0];
    EXPECT_EQ(cl.name(), "label");
    EXPECT_FALSE(cl.activeSelf());
    ASSERT_NE(cl.getComponent<Text>(), nullptr);
    EXPECT_EQ(cl.getComponent<Text>()->text, "hi");
    ASSERT_EQ(cl.children().size(), 1u);
    ASSERT_NE(cl.children()[0]->getComponent<Canvas>(), nullptr);
    EXPECT_EQ(cl.children()[0]->getComponent<Canvas>()->sortingOrder, 7);

    // The copy is its own: changing it leaves the template alone.
    ci->sprite.reset();
    EXPECT_EQ(img.picture(), "Images/a");
}

// Hooks have to wait until the whole subtree is built: if the copy's Probe woke as soon as it was
// attached, the label would not exist yet and sawChildText would stay false.
TEST_F(InstantiateTest, CreationHooksRunOnceTheWholeCopyExists) {
    auto& tpl = root.createChild("tpl");
    tpl.addComponent<Probe>().tag = "t";
    auto& hidden = tpl.createChild("hidden");
    hidden.setActive(false);
    // Added after its element was switched off, so its hook has not run and the template's own
    // count is still 0.
    auto& hiddenProbe = hidden.addComponent<Probe>();
    tpl.createChild("label").addComponent<Text>();
    EXPECT_EQ(hiddenProbe.awakes, 0);

    Element& copy = engine.instantiate(tpl, &root);
    auto* p = copy.getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tag, "t");
    EXPECT_EQ(p->awakes, 1);
    EXPECT_TRUE(p->sawChildText);  // its children were there before its hook ran
    auto* hp = copy.child("hidden")->getComponent<Probe>();
    EXPECT_EQ(hp->awakes, 0);  // an inactive part wakes when it is shown
    copy.child("hidden")->setActive(true);
    EXPECT_EQ(hp->awakes, 1);
}

// With no parent given, the copy becomes a root of the active scene but keeps the template's
// inactive switch, so its hook waits for setActive(true).
TEST_F(InstantiateTest, InactiveTemplateGivesAnInactiveCopyThatWakesWhenShown) {
    auto& tpl = root.createChild("tpl");
    tpl.setActive(false);
    tpl.addComponent<Probe>();
    Element& copy = engine.instantiate(tpl);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.scene(), &scene);  // among the active scene's roots
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.getComponent<Probe>()->awakes, 0);
    copy.setActive(true);
    EXPECT_EQ(copy.getComponent<Probe>()->awakes, 1);
}

// The target parent lies inside the tree being copied. A copier that attached the copy first and
// then walked the children would meet its own output; here inner ends with two children, the leaf
// and the copy.
TEST_F(InstantiateTest, CopyUnderItsOwnSubtreeCopiesWhatWasThere) {
    auto& tpl = root.createChild("tpl");
    auto& inner = tpl.createChild("inner");
    inner.createChild("leaf");
    Element& copy = engine.instantiate(tpl, &inner);
    EXPECT_EQ(copy.parent(), &inner);
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.children()[0]->children().size(), 1u);  // the leaf, not the copy itself
    EXPECT_EQ(inner.children().size(), 2u);
}

// Persistent listeners travel with the copy and those added by addListener stay behind.
// listenerCount() is 0 although a click still reaches "scene", so it does not count the persistent
// ones.
TEST_F(InstantiateTest, ButtonCopyKeepsSceneListenersOnly) {
    auto& tpl = box(root, "btn", 0, 0, 50, 50);
    auto& b = zone(tpl);
    b.interactable = false;
    std::vector<std::string> calls;
    b.addPersistentListener([&] { calls.push_back("scene"); });
    b.addListener([&] { calls.push_back("code"); });
    Element& copy = engine.instantiate(tpl, &root);
    auto* cb = copy.getComponent<Button>();
    ASSERT_NE(cb, nullptr);
    EXPECT_FALSE(cb->interactable);
    EXPECT_EQ(cb->listenerCount(), 0u);
    // click() runs the listener even though interactable is false on the copy. The copied handler
    // still captures the same calls vector, which is why its entry can be read here.
    cb->click();
    EXPECT_EQ(calls, std::vector<std::string>{"scene"});
}

// ---------------------------------------------------------------- the primary press

struct PressWatcher : Component {
    // Frame number and position of each press, in the order update() met them.
    std::vector<std::pair<uint64_t, Vec2>> seen;
    void update() override {
        Engine& e = Engine::current();
        if (e.pressedDownThisFrame()) seen.emplace_back(e.frameCount(), e.pressPosition());
    }
};

// Adds five boxes and a watcher to the inherited canvas. Positions are offsets from the canvas
// centre (320, 568): x -100 gives 220, and y -300 gives 268.
class PressTest : public InstantiateTest {
protected:
    void SetUp() override {
        InstantiateTest::SetUp();
        zone(box(root, "a", -100, 0, 40, 40));  // centre (220, 568)
        zone(box(root, "b", 100, 100, 40, 40)); // centre (420, 668)
        picture(box(root, "plain", 0, -300, 40, 40));  // drawn, no button: centre (320, 268)
        zone(box(root, "away", 5000, 0, 40, 40));
        auto& hidden = box(root, "hidden", 0, 300, 40, 40);
        zone(hidden);
        hidden.setActive(false);
        // The element owns the watcher; this pointer is good for as long as the fixture's engine
        // keeps that element.
        watcher = &root.createChild("watcher").addComponent<PressWatcher>();
    }
    PressWatcher* watcher = nullptr;
};

// The first step is frame 1 and the tap comes after it, so the press belongs to frame 2 and is
// gone again in the next one.
TEST_F(PressTest, TapGoesDownInTheNextFrameOnly) {
    engine.step();
    ASSERT_TRUE(engine.tap("a"));
    EXPECT_FALSE(engine.pressedDownThisFrame());
    engine.step();
    EXPECT_TRUE(engine.pressedDownThisFrame());
    EXPECT_EQ(engine.pressPosition(), (Vec2{220, 568}));
    engine.step();
    EXPECT_FALSE(engine.pressedDownThisFrame());
    ASSERT_EQ(watcher->seen.size(), 1u);
    EXPECT_EQ(watcher->seen[0].first, 2u);
}

// Taps queue up instead of replacing each other: "a" goes down in frame 1, "b" in frame 2, and the
// third frame has no press.
TEST_F(PressTest, PressesBeforeOneFrameGoDownOneAFrameInOrder) {
    engine.tap("a");
    engine.tap("b");
    engine.stepFrames(3);
    ASSERT_EQ(watcher->seen.size(), 2u);
    EXPECT_EQ(watcher->seen[0], (std::pair<uint64_t, Vec2>{1, {220, 568}}));
    EXPECT_EQ(watcher->seen[1], (std::pair<uint64_t, Vec2>{2, {420, 668}}));
}

// A reason does not always mean that no press happens: "plain" has no button and reports so, yet
// it lies on the canvas and still presses.
TEST_F(PressTest, OnlyTapsThatLandOnTheCanvasPress) {
    struct Case {
        const char* name;
        const char* reason;  // empty: reached
        bool presses;
    };
    const Case cases[] = {
        {"a", "", true},
        {"plain", "not tappable", true},
        {"away", "off the canvas", false},
        {"hidden", "hidden", false},
        {"ghost", "no such object", false},
    };
    engine.step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watcher->seen.clear();
        EXPECT_EQ(engine.tap(c.name).reason, c.reason);
        // One step uses up the press of this case, so nothing is left queued for the next.
        engine.step();
        EXPECT_EQ(watcher->seen.size(), c.presses ? 1u : 0u);
    }
}

}  // namespace
