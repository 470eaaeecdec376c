/*
 * Pins down the order in which the engine calls component hooks and the moment when changes to
 * elements and scenes take effect. Probe components append their tag and hook name to one shared
 * list, tests drive frames with step(), and the list is then compared whole, so a missing, extra
 * or misplaced call fails. The later tests add a build list and a scene builder to follow loads
 * and unloads through the same record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "tests/support/UiBuilder.h"

using namespace platform;

namespace {

// Shared by the probes of all engines, so it must be emptied before each scenario; otherwise calls
// from an earlier one would stand at the front of the comparison.
std::vector<std::string> g_calls;

// Records its hooks; at awake it looks for a partner component elsewhere in the scene.
class Probe : public Component {
public:
    explicit Probe(std::string tag, std::string partner = "") : tag_(std::move(tag)), partner_(std::move(partner)) {}
    void awake() override {
        g_calls.push_back(tag_ + ".awake");
        if (!partner_.empty()) {
            // The search happens during awake itself, so sawPartner tells whether the partner was
            // active and already had its Probe at that moment. It stays false if the partner comes
            // later.
            Element* p = Engine::current().findActive(partner_);
            sawPartner = p && p->getComponent<Probe>();
        }
    }
    void start() override { g_calls.push_back(tag_ + ".start"); }
    void update() override { g_calls.push_back(tag_ + ".update"); }
    void onDestroy() override { g_calls.push_back(tag_ + ".destroy"); }
    bool sawPartner = false;

private:
    std::string tag_, partner_;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        Log::clear();
    }
    Engine engine;
};

TEST_F(EngineTest, AddComponentRunsCreationInsideTheCall) {
    auto& s = engine.createScene("a");
    auto& e = s.createRoot("x");
    e.addComponent<Probe>("p");
    // No step() has run, so the entry can only come from addComponent itself.
    EXPECT_EQ(g_calls, std::vector<std::string>{"p.awake"});
}

TEST_F(EngineTest, BatchConstructsEverythingBeforeCreationHooks) {
    auto& s = engine.createScene("a");
    Probe* first;
    {
        // The batch holds creation hooks back until its scope ends. Without it, first would awake
        // inside its own addComponent call, before the element named second exists, and sawPartner
        // would stay false.
        AwakeBatch batch;
        first = &s.createRoot("first").addComponent<Probe>("first", "second");
        s.createRoot("second").addComponent<Probe>("second");
        EXPECT_TRUE(g_calls.empty());
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first.awake", "second.awake"}));
    EXPECT_TRUE(first->sawPartner);
}

TEST_F(EngineTest, InactiveElementAwakesWhenActivated) {
    auto& s = engine.createScene("a");
    auto& parent = s.createRoot("parent");
    // Switching the parent off before the child exists makes the child inactive through its
    // ancestor although it was never switched off itself. Its awake is then held until the parent
    // comes back.
    parent.setActive(false);
    auto& child = parent.createChild("child");
    child.addComponent<Probe>("c");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(engine.findActive("child"), nullptr);
    // findAny also sees inactive elements, which shows that the child exists and that findActive
    // left it out for its state.
    EXPECT_EQ(engine.findAny("child"), &child);
    parent.setActive(true);
    EXPECT_EQ(g_calls, std::vector<std::string>{"c.awake"});
    EXPECT_EQ(engine.findActive("child"), &child);
}

TEST_F(EngineTest, FirstFrameHookComesBeforeTheFirstPerFrameCall) {
    auto& s = engine.createScene("a");
    s.createRoot("x").addComponent<Probe>("p");
    engine.step();
    engine.step();
    // The first step gives start and then update, the second gives update alone, so start runs
    // once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.awake", "p.start", "p.update", "p.update"}));
}

// A probe whose first-frame hook may change the tree.
class Starter : public Probe {
public:
    Starter(std::string tag, std::function<void()> then) : Probe(std::move(tag)), then_(std::move(then)) {}
    void start() override {
        // Recorded before then_ runs, so whatever the action causes comes after this start in the
        // list.
        Probe::start();
        then_();
    }

private:
    std::function<void()> then_;
};

class Plain : public Component {};  // keeps the base per-frame hook, which leaves the list

// The frame loop keeps its lists while only its own marks move the tree; any other change is seen
// in the same frame or the next, as a fresh walk would see it.
TEST_F(EngineTest, PerFrameListsSeeEveryChangeTheHooksMake) {
    // Each case is built, stepped twice, changed by afterTwoFrames if that is set, and stepped
    // once more. The calls field holds the full record from the first awake to the end.
    struct Case {
        const char* what;
        std::function<void(Scene&)> build;
        std::function<void(Scene&)> afterTwoFrames;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"a start shows another element",
         [](Scene& s) {
             // b is created first and so comes before a in the order, but it is inactive when
             // frame one begins. The start of a wakes b at once, yet b gets its start and first
             // update in frame two, where it runs ahead of a.
             auto& b = s.createRoot("b");
             b.setActive(false);
             b.addComponent<Probe>("b");
             s.createRoot("a").addComponent<Starter>("a", [&b] { b.setActive(true); });
         },
         {},
         {"a.awake", "a.start", "b.awake", "a.update", "b.start", "b.update", "a.update", "b.update", "a.update"}},
        {"a start switches a later hook off",
         [](Scene& s) {
             // Both starts run before the first update of the frame. So later gets its start, is
             // then switched off by the start of a, and never reaches an update.
             auto& later = s.createRoot("later");
             later.addComponent<Probe>("later");
             auto& a = s.createRoot("a");
             a.addComponent<Starter>("a", [&later] { later.getComponent<Probe>()->setEnabled(false); });
         },
         {},
         {"later.awake", "a.awake", "later.start", "a.start", "a.update", "a.update", "a.update"}},
        {"a plain hook leaves, then a new one comes",
         [](Scene& s) {
             // Plain stands before p on the same element, so its departure from the list must not
             // make p miss a turn. When q arrives after two frames, it awakes at once, and its
             // start precedes the updates of both p and q in frame three.
             auto& x = s.createRoot("x");
             x.addComponent<Plain>();
             x.addComponent<Probe>("p");
         },
         [](Scene& s) { s.createRoot("q").addComponent<Probe>("q"); },
         {"p.awake", "p.start", "p.update", "p.update", "q.awake", "q.start", "p.update", "q.update"}},
        {"a hook switched off leaves the loop, and comes back in its place when switched on",
         [](Scene& s) {
             s.createRoot("x").addComponent<Probe>("x");
             s.createRoot("y").addComponent<Probe>("y");
         },
         [](Scene& s) {
             // This case runs four frames, one of them here while x is off: that frame records
             // y.update alone. Back on, x runs ahead of y again and gets no second awake or start.
             Element* x = s.findActive("x");
             x->setActive(false);
             Engine::current().step();
             x->setActive(true);
         },
         {"x.awake", "y.awake", "x.start", "y.start", "x.update", "y.update", "x.update", "y.update", "y.update",
          "x.update", "y.update"}},
        {"a destroyed hook runs to the end of its frame",
         [](Scene& s) {
             // The request comes between frames two and three. In frame three x still updates
             // before y, and x.destroy is recorded after both updates.
             s.createRoot("x").addComponent<Probe>("x");
             s.createRoot("y").addComponent<Probe>("y");
         },
         [](Scene& s) { Engine::current().destroy(*s.findActive("x")); },
         {"x.awake", "y.awake", "x.start", "y.start", "x.update", "y.update", "x.update", "y.update", "x.update",
          "y.update", "x.destroy"}},
    };
    for (auto& c : cases) {
        g_calls.clear();
        // A fresh engine for each case, made while the fixture's own still exists. The cases that
        // call Engine::current() depend on this newer one being the current engine.
        Engine e;
        Scene& s = e.createScene("s");
        c.build(s);
        e.step();
        e.step();
        // Calling an empty std::function throws, and some cases leave this one empty.
        if (c.afterTwoFrames) c.afterTwoFrames(s);
        e.step();
        EXPECT_EQ(g_calls, c.calls) << c.what;
    }
}

TEST_F(EngineTest, DestructionWaitsForTheFrameBoundary) {
    auto& s = engine.createScene("a");
    auto& e = s.createRoot("x");
    auto& child = e.createChild("child");
    auto* probe = &child.addComponent<Probe>("p");
    // The handles are taken while both objects live. After the step the plain references e and
    // child and the pointer probe must not be used, and the handles are the way to ask whether
    // anything is left.
    Handle<Element> he = e.handle();
    Handle<Probe> hp = handleOf(probe);
    engine.destroy(e);
    // destroy() has been called, but the element and its child stay reachable until the frame
    // ends.
    EXPECT_TRUE(he);
    EXPECT_EQ(engine.findActive("child"), &child);
    engine.step();
    EXPECT_FALSE(he);
    EXPECT_FALSE(hp);
    EXPECT_EQ(hp.get(), nullptr);
    EXPECT_EQ(engine.findActive("child"), nullptr);
    EXPECT_EQ(g_calls.back(), "p.destroy");
}

// Something may keep a component alive past its element; it must then not reach the freed element.
TEST_F(EngineTest, AComponentKeptPastItsElementIsNoLongerAttached) {
    auto& e = engine.createScene("a").createRoot("x");
    // This shared pointer keeps the component's memory alive after the engine lets go of it, so
    // attached() can still be asked after the step.
    std::shared_ptr<Component> kept = e.addComponent<Probe>("p").shared_from_this();
    EXPECT_TRUE(kept->attached());
    engine.destroy(e);
    engine.step();
    EXPECT_FALSE(kept->attached());
}

TEST_F(EngineTest, InstanceIdsAreUnique) {
    auto& s = engine.createScene("a");
    auto& a = s.createRoot("a");
    auto& b = a.createChild("b");
    auto& c1 = a.addComponent<Probe>("1");
    auto& c2 = b.addComponent<Probe>("2");
    // Elements and components are put in one list because their ids must differ across both kinds.
    // Sorting brings equal ids side by side, where adjacent_find would see them.
    std::vector<int> ids{a.instanceId(), b.instanceId(), c1.instanceId(), c2.instanceId()};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// ---------------------------------------------------------------- scenes

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The -1 numbers give way to the place in the list: gameenv is second and gets 1, title is
        // third and gets 2.
        engine.setBuildList({{"boot", "boot", -1},
                             {"gameenv", "MyGameAsset/Scene/gameenv", -1},
                             {"title", "title", -1},
                             {"broken", "broken", -1}});
        // Stands in for real scene content: one root with a probe tagged with the scene's name, so
        // g_calls shows which scene was created or destroyed. Returning false for broken reports a
        // failed build.
        engine.setSceneBuilder([this](Scene& s, const SceneEntry& e) {
            built.push_back(e.path);
            if (e.name == "broken") return false;
            s.createRoot(e.name + "_root").addComponent<Probe>(e.name);
            return true;
        });
    }
    // Leaves out the scene that holds surviving elements, so the result names just the scenes a
    // test asked for.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto* s : engine.loadedScenes())
            if (s != &engine.survivorScene()) out.push_back(s->name());
        return out;
    }
    std::vector<std::string> built;
};

TEST_F(SceneTest, NameAndPathNameOneScene) {
    ASSERT_NE(engine.findEntry("gameenv"), nullptr);
    EXPECT_EQ(engine.findEntry("gameenv"), engine.findEntry("MyGameAsset/Scene/gameenv"));
    EXPECT_EQ(engine.findEntry("gameenv")->number, 1);
    EXPECT_EQ(engine.findEntry(2)->name, "title");
}

TEST_F(SceneTest, LoadsHappenAtTheFrameBoundary) {
    engine.loadScene("boot");
    EXPECT_TRUE(names().empty());
    engine.step();
    EXPECT_EQ(names(), std::vector<std::string>{"boot"});
    EXPECT_EQ(engine.activeSceneNumber(), 0);
    // Loaded at the end of a frame: created then, first-frame hook in the next.
    EXPECT_EQ(g_calls, std::vector<std::string>{"boot.awake"});
    engine.step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"boot.awake", "boot.start", "boot.update"}));
}

TEST_F(SceneTest, SingleLoadReplacesAllButSurvivorsAndDestroysBeforeCreating) {
    engine.loadScene("boot");
    engine.loadScene("MyGameAsset/Scene/gameenv", LoadMode::Additive);
    engine.step();
    EXPECT_EQ(names(), (std::vector<std::string>{"boot", "gameenv"}));
    engine.findActive("gameenv_root")->markSurvive();
    // Drops the two awake entries. Both scenes were loaded at the end of the previous frame, so
    // their starts are still to come and open the expected list.
    g_calls.clear();
    engine.loadScene("title");
    engine.step();
    EXPECT_EQ(names(), std::vector<std::string>{"title"});
    // The old scenes get a full frame before the replacement takes place at its end. No
    // gameenv.destroy appears because its root was marked to survive, and boot.destroy comes
    // before title.awake.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"boot.start", "gameenv.start", "boot.update", "gameenv.update",
                                                "boot.destroy", "title.awake"}));
    EXPECT_NE(engine.findActive("gameenv_root"), nullptr);
    EXPECT_EQ(engine.activeSceneNumber(), 2);
}

TEST_F(SceneTest, UnloadRemovesOneScene) {
    engine.loadScene("boot");
    engine.loadScene("title", LoadMode::Additive);
    engine.step();
    engine.unloadScene("title");
    engine.step();
    EXPECT_EQ(names(), std::vector<std::string>{"boot"});
    EXPECT_EQ(engine.findActive("title_root"), nullptr);
}

TEST_F(SceneTest, RequestsDuringAFrameHappenAtItsEnd) {
    struct Mover : Component {
        // Asks once and then looks for the scene straight away in the same update, where it must
        // not exist yet.
        void update() override {
            if (!asked) Engine::current().loadScene("title", LoadMode::Additive);
            asked = true;
            sawTitle = Engine::current().sceneByName("title") != nullptr;
        }
        // sawTitle starts as true so that the later check for false also proves that update ran.
        bool asked = false, sawTitle = true;
    };
    auto& m = engine.createScene("here").createRoot("m").addComponent<Mover>();
    engine.step();  // first frame: start, update asks
    EXPECT_FALSE(m.sawTitle);
    EXPECT_NE(engine.sceneByName("title"), nullptr);
}

TEST_F(SceneTest, FailedOrUnknownLoadKeepsWhatIsLoaded) {
    engine.loadScene("boot");
    engine.step();
    // Both requests are single loads, which would replace boot if they succeeded. One fails in the
    // builder, the other has no entry in the build list, and boot must outlast both.
    engine.loadScene("broken");
    engine.loadScene("nowhere");
    engine.step();
    EXPECT_EQ(names(), std::vector<std::string>{"boot"});
    EXPECT_TRUE(Log::has(LogLevel::Error, "scene not in the build list: nowhere"));
}

}  // namespace
