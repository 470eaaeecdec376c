/*
 * Checks which element a press reaches and the reason given when it reaches none. Each test starts
 * from a Room, a small scene whose listeners write to taps, changes one thing in it, and then asks
 * through tap, hitTest, check or tappable. Reasons and lists are compared exactly, and several
 * tests ask twice with a change between, because the engine keeps its draw order from one question
 * to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;

namespace {

// A wall with a door zone, a close-up over it, and a second view hidden off the canvas.
struct Room {
    // Offsets count from the centre of the parent, and the canvas is 640 by 1136, so the door is
    // centred at x 320 + 100 = 420. Panels moved by 2000 lie past the right edge. up_box is
    // created last and is drawn over the wall once it is moved in. The listeners capture this, so
    // a Room must stay where it was built.
    Room() {
        auto& c = canvas(scene, "Canvas");
        auto& wall = panel(c, "bg_01");
        picture(wall);
        auto& door = box(wall, "透明_door", 100, 0, 120, 200);
        zone(door).addListener([this] { taps.push_back("door"); });
        auto& other = panel(c, "bg_02", 2000, 0);
        picture(other);
        zone(box(other, "透明_window", 0, 0, 100, 100)).addListener([this] { taps.push_back("window"); });
        auto& up = panel(c, "up_box", 2000, 0);
        picture(up);
        auto& lid = box(up, "透明_lid", -150, 300, 200, 200);
        zone(lid).addListener([this] { taps.push_back("lid"); });
    }
    // Moves the panel by assigning its position and tells the engine nothing more; the next
    // question must notice it.
    void showCloseUp() { engine.findActive("up_box")->getComponent<RectLayout>()->anchoredPosition = {0, 0}; }

    Engine engine;
    // Must follow engine in the class, since members are initialised in order of declaration and
    // this one calls it.
    Scene& scene = engine.createScene("s");
    std::vector<std::string> taps;
};

class HitTest : public ::testing::Test, public Room {};

TEST_F(HitTest, TapReachesAZoneOnTheShownWall) {
    auto r = engine.tap("透明_door");
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(taps, std::vector<std::string>{"door"});
}

// The change is a function on a Room, so two tests can apply the same cases to fresh rooms, one
// directly and one after the engine has already been asked.
struct Refusal {
    std::string name;
    std::function<void(Room&)> arrange;
    std::string reason;
};

std::vector<Refusal> refusals() {
    return {
        {"透明_window", [](Room&) {}, "off the canvas"},
        {"透明_door", [](Room& t) { t.showCloseUp(); }, "covered by up_box"},
        {"透明_door", [](Room& t) { t.engine.findActive("bg_01")->setActive(false); }, "hidden"},
        {"透明_door",
         [](Room& t) { t.engine.findActive("透明_door")->getComponent<Image>()->setDrawn(false); }, "hidden"},
        {"透明_door",
         [](Room& t) { t.engine.findActive("透明_door")->getComponent<Button>()->setEnabled(false); },
         "not tappable"},
        {"透明_door",
         [](Room& t) { t.engine.findActive("透明_door")->getComponent<Image>()->hitTest = false; },
         "not tappable"},
        {"nothing", [](Room&) {}, "no such object"},
    };
}

TEST_F(HitTest, RefusalsSayWhy) {
    for (auto& c : refusals()) {
        // A new room for each case, so that one change cannot cause the next refusal.
        Room t;
        c.arrange(t);
        auto r = t.engine.tap(c.name);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.reason, c.reason) << c.name;
        EXPECT_TRUE(t.taps.empty());
    }
}

// The draw order is kept between changes: whatever changes after a look must be seen by the next.
TEST_F(HitTest, AChangeAfterALookIsSeenByTheNext) {
    for (auto& c : refusals()) {
        Room t;
        // An empty reason means the door can be pressed. This call and the next make the engine
        // work out its draw order before the change, so an order kept too long would give the old
        // answer.
        ASSERT_EQ(t.engine.check(*t.engine.findActive("透明_door")).reason, "") << c.name;
        (void)t.engine.tappable();
        c.arrange(t);
        EXPECT_EQ(t.engine.tap(c.name).reason, c.reason) << c.name;
    }
    struct Change {
        const char* what;
        std::function<void(Room&)> make;
        std::vector<std::string> tappable;
    };
    const std::vector<Change> changes{
        {"moved into view", [](Room& t) { t.engine.findActive("bg_02")->getComponent<RectLayout>()->anchoredPosition = {0, 0}; },
         {"透明_window"}},
        {"stretched over the wall", [](Room& t) {
             // The window's own offset of -2000 cancels the 2000 of its panel, which puts it at
             // the centre of the canvas. At 640 by 1136 it then fills the canvas and hides the
             // door.
             auto& r = *t.engine.findActive("透明_window")->getComponent<RectLayout>();
             r.anchoredPosition = {-2000, 0};
             r.sizeDelta = {640, 1136};
         }, {"透明_window"}},
        {"a canvas raised", [](Room& t) {
             // Starts behind the main canvas and is asked about there, so that the order is
             // settled before it is raised. In front, its picture covers everything and has no
             // button, so nothing can be pressed.
             auto& front = canvas(t.scene, "Front", -1);
             picture(box(front, "cover", 0, 0, 640, 1136));
             (void)t.engine.tappable();
             front.getComponent<Canvas>()->sortingOrder = 5;
         }, {}},
        {"destroyed", [](Room& t) {
             t.engine.destroy(*t.engine.findActive("透明_door"));
             // The door goes at the end of a frame, so a step is needed before the list can
             // change.
             t.engine.step();
         }, {}},
    };
    for (auto& c : changes) {
        Room t;
        std::vector<std::string> before;
        for (auto* e : t.engine.tappable()) before.push_back(e->name());
        ASSERT_EQ(before, std::vector<std::string>{"透明_door"}) << c.what;
        c.make(t);
        std::vector<std::string> after;
        for (auto* e : t.engine.tappable()) after.push_back(e->name());
        EXPECT_EQ(after, c.tappable) << c.what;
    }
}

TEST_F(HitTest, CloseUpTakesThePressesOverTheWall) {
    showCloseUp();
    EXPECT_TRUE(engine.tap("透明_lid").ok);
    EXPECT_EQ(taps, std::vector<std::string>{"lid"});
    auto hit = engine.hitTest({320 + 100, 568});  // where the door is, under the close-up picture
    ASSERT_NE(hit.graphic, nullptr);
    EXPECT_EQ(hit.graphic->element().name(), "up_box");
    // The picture stops the press although it has no button; the door beneath does not get it.
    EXPECT_EQ(hit.button, nullptr);
}

TEST_F(HitTest, HigherCanvasWinsWhateverTheHierarchy) {
    auto& front = canvas(scene, "Front", 5);
    auto& cover = box(front, "cover", 0, 0, 640, 1136);
    picture(cover);
    // Front comes later in the hierarchy and would cover the door by that alone. With -1 it falls
    // behind, and with 5 it covers the door again.
    front.getComponent<Canvas>()->sortingOrder = -1;
    EXPECT_TRUE(engine.tap("透明_door").ok);
    front.getComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(engine.tap("透明_door").reason, "covered by cover");
}

TEST_F(HitTest, PressGoesToTheNearestEnabledButtonAbove) {
    auto& wall = *engine.findActive("bg_01");
    auto& frame = box(wall, "frame", -200, 0, 100, 100);
    auto& outer = frame.addComponent<Button>();
    outer.addListener([this] { taps.push_back("frame"); });
    auto& inner = box(frame, "knob", 0, 0, 50, 50);
    picture(inner);
    auto& innerButton = inner.addComponent<Button>();
    innerButton.addListener([this] { taps.push_back("knob"); });
    EXPECT_TRUE(engine.tap("knob").ok);
    // With the inner button off, the press on the knob's picture climbs to the frame. The tap
    // still counts as ok, and reached names the element that took it. The door in the refusals has
    // no such button above it and is therefore not tappable.
    innerButton.setEnabled(false);
    auto r = engine.tap("knob");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.reached, &frame);
    EXPECT_EQ(taps, (std::vector<std::string>{"knob", "frame"}));
}

TEST_F(HitTest, TappableListsWhatAPressCanReach) {
    auto names = [&] {
        std::vector<std::string> out;
        for (auto* e : engine.tappable()) out.push_back(e->name());
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"透明_door"});
    showCloseUp();
    EXPECT_EQ(names(), std::vector<std::string>{"透明_lid"});
}

}  // namespace
