/*
 * Checks a pool that hands out copies of a template element, takes them back by switching them off
 * and trims spare ones at intervals. Pooled copies are listed under the template's instance id,
 * and a request takes the first inactive one in that list before a new copy is made. The static
 * getters make loose copies that the pool does not list. Trims depend on engine time, so the tests
 * reach them by stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/util/ObjectPool.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Ui.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using namespace testsupport;

namespace {

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        // At 10 frames a second one engine step is 0.1 s, which the trim timing below relies on.
        engine.setTargetFrameRate(10);
        tpl.addComponent<RectLayout>().anchoredPosition = {1, 2};
        picture(tpl).color = {1, 0, 0, 1};
        tpl.createChild("spark");
        auto& pose = tpl.addComponent<ObjectPool::Pose>();
        pose.position = {1, 2, 3};
        pose.rotation = {0, 0, 0.5f, 0.5f};
    }
    // Returns the copies in the pool's own order, which decides both which copy is reused and
    // which is trimmed first.
    std::vector<Element*> list(const Element& t) {
        std::vector<Element*> out;
        for (auto& h : pool.pooledObjects[t.instanceId()]) out.push_back(h.get());
        return out;
    }
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& tpl = scene.createRoot("bullet");
    ObjectPool& pool = scene.createRoot("Pool").addComponent<ObjectPool>();
};

TEST_F(ObjectPoolTest, PlainCopiesArePlacedButNotPooled) {
    using R = ObjectPool::Rotation;
    // The lambdas capture nothing, so they convert to plain function pointers and one table can
    // cover the three overloads.
    struct Case {
        const char* what;
        Element& (*get)(const Element&);
        Vec3 position;
        R rotation;
    };
    // With a position alone the copy gets the default rotation, not the template's 0, 0, 0.5, 0.5.
    const Case cases[] = {
        {"the template's pose", [](const Element& t) -> Element& { return ObjectPool::GetObject(t); }, {1, 2, 3},
         {0, 0, 0.5f, 0.5f}},
        {"a position", [](const Element& t) -> Element& { return ObjectPool::GetObject(t, {7, 8, 9}); }, {7, 8, 9}, {}},
        {"both", [](const Element& t) -> Element& { return ObjectPool::GetObject(t, {7, 8, 9}, {1, 0, 0, 0}); },
         {7, 8, 9}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element& copy = c.get(tpl);
        EXPECT_NE(&copy, &tpl);
        EXPECT_EQ(copy.parent(), nullptr);
        EXPECT_EQ(copy.name(), "bullet");
        EXPECT_EQ(copy.getComponent<Image>()->color, (Color{1, 0, 0, 1}));
        ASSERT_NE(copy.child("spark"), nullptr);
        EXPECT_EQ(copy.getComponent<ObjectPool::Pose>()->position, c.position);
        EXPECT_EQ(copy.getComponent<ObjectPool::Pose>()->rotation, c.rotation);
        // The layout takes x and y of the position and drops z: 7, 8, 9 becomes 7, 8.
        EXPECT_EQ(copy.getComponent<RectLayout>()->anchoredPosition, (Vec2{c.position.x, c.position.y}));
    }
    EXPECT_TRUE(pool.pooledObjects.empty());
}

TEST_F(ObjectPoolTest, PooledCopyReusesAnInactiveOneFirst) {
    Element& a = pool._GetObject(tpl, {0, 0, 0}, {});
    Element& b = pool._GetObject(tpl, {0, 0, 0}, {});
    Element& c = pool._GetObject(tpl, {0, 0, 0}, {});
    EXPECT_EQ(list(tpl), (std::vector<Element*>{&a, &b, &c}));
    EXPECT_EQ(a.parent(), &pool.element());

    // c is released before b, yet b comes back first: list order counts, not release order.
    pool.ReleaseObject(c, false);
    pool.ReleaseObject(b, false);
    Element& again = pool._GetObject(tpl, {5, 6, 0}, {0, 1, 0, 0});
    EXPECT_EQ(&again, &b);  // the first inactive one in the list
    EXPECT_TRUE(b.activeSelf());
    EXPECT_EQ(b.getComponent<ObjectPool::Pose>()->position, (Vec3{5, 6, 0}));
    EXPECT_EQ(b.getComponent<ObjectPool::Pose>()->rotation, (ObjectPool::Rotation{0, 1, 0, 0}));
    EXPECT_EQ(list(tpl).size(), 3u);

    // A copy switched off through its parent is not in use either.
    Element& holder = scene.createRoot("holder");
    c.setActive(true);
    c.setParent(&holder);
    holder.setActive(false);
    EXPECT_EQ(&pool._GetObject(tpl, {}, {}), &c);
    // With the holder on again c is no longer spare, so the request after the destroy finds b and
    // c in use and has to make a new copy.
    holder.setActive(true);

    // A destroyed copy leaves the pool; the next one is new.
    engine.destroy(a);
    engine.step();
    Element& fresh = pool._GetObject(tpl, {}, {});
    EXPECT_NE(&fresh, &b);
    EXPECT_EQ(list(tpl), (std::vector<Element*>{&b, &c, &fresh}));
}

TEST_F(ObjectPoolTest, ReleaseSwitchesOffAndCanMoveUnderThePool) {
    Element& loose = ObjectPool::GetObject(tpl);
    // A copy that did not come from the pool can be released too. The flag decides whether it
    // moves under the pool or, as with the second copy, keeps its place.
    pool.ReleaseObject(loose, true);
    EXPECT_FALSE(loose.activeSelf());
    EXPECT_EQ(loose.parent(), &pool.element());
    Element& other = ObjectPool::GetObject(tpl);
    pool._ReleaseObject(other, false);
    EXPECT_FALSE(other.activeSelf());
    EXPECT_EQ(other.parent(), nullptr);
}

TEST_F(ObjectPoolTest, TrimRemovesTheFirstInactiveCopiesDownToThePrepareCount) {
    // The 25 copies below stay under the maximum of 30, so the trim is measured against the
    // prepare count of 20.
    EXPECT_EQ(pool.MaxCount(), 30);
    EXPECT_EQ(pool.PrepareCount(), 20);
    std::vector<Element*> copies;
    for (int i = 0; i < 25; ++i) copies.push_back(&pool._GetObject(tpl, {}, {}));
    // Eight of 25 are inactive and 25 - 20 = 5 must go, so 1, 3, 4, 8 and 10 are removed while 15,
    // 20 and 24 stay as spares.
    const int inactive[] = {1, 3, 4, 8, 10, 15, 20, 24};
    for (int i : inactive) copies[i]->setActive(false);
    // Handles are taken before the trim because a plain pointer cannot tell whether its element
    // still exists.
    std::vector<Handle<Element>> handles;
    for (auto* c : copies) handles.push_back(c->handle());

    pool.PoolCheck();  // the first trim is at once
    std::vector<Element*> want;
    for (int i = 0; i < 25; ++i)
        if (i != 1 && i != 3 && i != 4 && i != 8 && i != 10) want.push_back(copies[i]);
    EXPECT_EQ(list(tpl), want);
    engine.step();
    for (int i = 0; i < 25; ++i) EXPECT_EQ(handles[i].expired(), i == 1 || i == 3 || i == 4 || i == 8 || i == 10) << i;

    // Active copies are never removed, however many there are.
    for (int i = 0; i < 6; ++i) pool._GetObject(tpl, {}, {});  // three reused, three new
    EXPECT_EQ(list(tpl).size(), 23u);
    // Of 23 copies this is the one inactive, so the next trim can remove just one and stops at 22,
    // still above 20.
    Element* spare = list(tpl).back();
    spare->setActive(false);
    // The earlier step took 0.1 s, so this reaches 59.1 s after the first trim, just short of the
    // next. Another 1.5 s passes the 60 s mark.
    engine.stepSeconds(59);
    EXPECT_EQ(list(tpl).size(), 23u);
    engine.stepSeconds(1.5);  // the next trim, 60 s on
    EXPECT_EQ(list(tpl).size(), 22u);
    const auto after = list(tpl);
    EXPECT_EQ(std::count(after.begin(), after.end(), spare), 0);

    // The trim ends with the pool.
    engine.destroy(pool.element());
    engine.step();
    EXPECT_EQ(engine.runningSequences(), 0u);
}

}  // namespace
