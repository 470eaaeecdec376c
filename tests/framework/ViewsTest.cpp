/*
 * Checks the view system: panels register by name with a manager, which shows one by moving it to
 * the canvas origin and hides it by moving it back to its place in the scene. The tests build
 * managers and panels in a batch, call show, hide or the stepping methods, and compare positions,
 * names, callbacks and log lines. Stacked close-ups, canvas setup and scaling, shared panels, text
 * areas and scene files build on the same fixture. Static state matters here: the environment
 * instance, the name cache, the log and the settings outlive a single engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/view/GameCanvas.h"
#include "framework/view/GameView.h"
#include "framework/view/GameViews.h"
#include "framework/view/GameViewsForFront.h"
#include "framework/view/SharedByViews.h"
#include "framework/view/TextArea.h"
#include "framework/view/ViewTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

using namespace com::zelkora::adv;
using com::zelkora::GameEnv;
using platform::Element;
using platform::Log;
using platform::LogLevel;
using platform::RectLayout;
using platform::Vec2;
using platform::Vec3;

namespace {

// A canvas root with managers and view panels built the way the scene reader builds them:
// every component exists before any creation hook runs.
class ViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A leftover instance would give canvases a camera at once and make a new environment
        // remove itself, so the later results would mean nothing.
        ASSERT_EQ(GameEnv::instance, nullptr) << "an environment leaked from an earlier test";
        // Saved rather than assumed, so that TearDown restores what was set before the test.
        cacheWas_ = SceneObject::キャッシュをする;
        Log::clear();
        root = &scene.createRoot("Canvas");
        root->addComponent<platform::Canvas>();
        root->addComponent<RectLayout>();
    }
    void TearDown() override {
        // The environment turns the name cache on; the next test starts without it.
        SceneObject::キャッシュをする = cacheWas_;
        SceneObject::キャッシュリセット();
    }

    // Panels sit off the canvas at x = 2000, 2100, ... and y = 50.
    static Vec2 placeOf(size_t i) { return {2000.0f + 100.0f * static_cast<float>(i), 50}; }

    // The batch is local, so the hooks run as this function returns: the caller receives a manager
    // whose views are already registered. The reference stays valid because the element owns the
    // component, not this function.
    template <class M>
    M& makeManager(const std::string& name, const std::vector<std::string>& viewNames) {
        platform::AwakeBatch batch;
        Element& m = root->createChild(name);
        auto& mgr = m.addComponent<M>();
        for (size_t i = 0; i < viewNames.size(); ++i) addView(m, viewNames[i], placeOf(i));
        return mgr;
    }

    // The place is written before GameView is added, so it is there whenever the view reads it as
    // the position to return to.
    static GameView& addView(Element& parent, const std::string& name, Vec2 at) {
        Element& v = parent.createChild(name);
        v.addComponent<RectLayout>().anchoredPosition = at;
        return v.addComponent<GameView>();
    }

    // Puts both callbacks into one list, so a test can compare their order as well as their names.
    // It replaces callbacks set earlier on the manager.
    void record(GameViews& m) {
        m.onShow = [this](const std::string& n) { events.push_back("show:" + n); };
        m.onHide = [this](const std::string& n) { events.push_back("hide:" + n); };
    }

    // Looks among active elements and answers (-1, -1) when there is none, a value that neither
    // the origin nor a placeOf position can equal.
    static Vec2 posOf(const std::string& name) {
        Element* e = platform::Engine::current().findActive(name);
        return e ? e->getComponent<RectLayout>()->anchoredPosition.get() : Vec2{-1, -1};
    }

    // Declared before scene, whose initializer already needs the engine.
    platform::Engine engine;
    platform::Scene& scene = engine.createScene("t");
    Element* root = nullptr;
    std::vector<std::string> events;

private:
    bool cacheWas_ = false;
};

// ---------------------------------------------------------------- registration and layout

using ViewRegistration = ViewsFixture;

TEST_F(ViewRegistration, ViewsRegisterWithTheirParentUnderTheirNamesAndKeepTheirScenePlace) {
    auto& views = makeManager<GameViews>("Views", {"A", "B"});
    ASSERT_EQ(views.views.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const std::string name = i == 0 ? "A" : "B";
        GameView* v = views.views.at(name).get();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(&v->element(), root->child("Views")->child(name));
        // firstpos is the place that hiding returns to. Had the layout moved the panel before this
        // was stored, each view would come back to the wrong spot.
        EXPECT_EQ(v->firstpos, (Vec3{placeOf(i).x, placeOf(i).y, 0}));
        EXPECT_EQ(posOf(name), placeOf(i)) << "the scene's place must survive the layout";
    }
    EXPECT_TRUE(views.現在のview名.empty());
    EXPECT_FALSE(Log::contains("GameView"));
}

TEST_F(ViewRegistration, PanelLayoutFollowsSizeModeAndOrientation) {
    // A fixed-size panel gets centred anchors and its design size, 640 by 1136 upright or the
    // reverse lying. A dynamic one stretches over its parent, so its size delta is zero and the
    // orientation has no effect.
    struct Case {
        bool dynamic;
        画面向き orient;
        Vec2 anchorMin, anchorMax, size;
    };
    const Case cases[] = {
        {false, 画面向き::縦, {0.5f, 0.5f}, {0.5f, 0.5f}, {640, 1136}},
        {false, 画面向き::横, {0.5f, 0.5f}, {0.5f, 0.5f}, {1136, 640}},
        {true, 画面向き::縦, {0, 0}, {1, 1}, {0, 0}},
        {true, 画面向き::横, {0, 0}, {1, 1}, {0, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        RectLayout* r = nullptr;
        GameView* gv = nullptr;
        {
            platform::AwakeBatch batch;
            Element& m = root->createChild("M" + std::to_string(n));
            m.addComponent<GameViews>();
            Element& v = m.createChild("V" + std::to_string(n++));
            r = &v.addComponent<RectLayout>();
            // Deliberately odd values: the expected ones can then come only from the view's own
            // layout step. The position is the one value that must survive.
            r->anchorMin = {0.1f, 0.2f};
            r->anchorMax = {0.3f, 0.4f};
            r->sizeDelta = {7, 9};
            r->pivot = {0, 1};
            r->anchoredPosition = {-3000, 12};
            gv = &v.addComponent<GameView>();
            // Set after the component is added, which works because the batch still holds back the
            // hook that reads them.
            gv->動的な画面サイズ = c.dynamic;
            gv->縦横 = c.orient;
        }
        EXPECT_EQ(r->anchorMin, c.anchorMin);
        EXPECT_EQ(r->anchorMax, c.anchorMax);
        EXPECT_EQ(r->sizeDelta, c.size);
        EXPECT_EQ(r->pivot, (Vec2{0.5f, 0.5f}));
        EXPECT_EQ(r->anchoredPosition, (Vec2{-3000, 12}));
        EXPECT_EQ(gv->firstpos, (Vec3{-3000, 12, 0}));
    }
}

TEST_F(ViewRegistration, ManagerPanelFillsItsParentAtTheOrigin) {
    Element& m = root->createChild("Views");
    auto& r = m.addComponent<RectLayout>();
    // Unlike a view, a manager loses its scene position. Its panels are placed relative to it, so
    // an offset here would shift each shown view off the centre.
    r.anchoredPosition = {30, 40};
    r.sizeDelta = {10, 10};
    r.pivot = {0, 0};
    // No batch is open, so the layout is applied during this call and can be checked right after
    // it.
    m.addComponent<GameViews>();
    EXPECT_EQ(r.anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(r.anchorMin, (Vec2{0, 0}));
    EXPECT_EQ(r.anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(r.sizeDelta, (Vec2{0, 0}));
    EXPECT_EQ(r.pivot, (Vec2{0.5f, 0.5f}));
}

TEST_F(ViewRegistration, NamedManagerIsFoundAnywhereEvenBeforeItHasAwoken) {
    GameViews* views = nullptr;
    {
        platform::AwakeBatch batch;
        // The panel comes first in the hierarchy, so it registers before the manager's own hook.
        GameView& v = addView(*root, "far", {900, 0});
        // A name given here replaces the search in the parent, which in this case is the canvas
        // root and carries no manager.
        v.管理Views名 = "Views";
        views = &root->createChild("Views").addComponent<GameViews>();
    }
    ASSERT_EQ(views->views.count("far"), 1u);
    EXPECT_EQ(views->views.at("far").get(), root->child("far")->getComponent<GameView>());
    EXPECT_FALSE(Log::contains("GameView"));
}

TEST_F(ViewRegistration, UnplaceableOrDuplicateViewsAreRefusedWithAnError) {
    // Three ways to miss a manager: a misspelt name, a named manager that is inactive, and no name
    // with a parent that has none. Each must log an error and leave both managers without views.
    struct Case {
        const char* what;
        const char* managerName;  // under the root, without views of its own; null for none
        const char* 管理Views名;
        const char* panel;
        const char* log;
    };
    const Case cases[] = {
        {"no manager of that name", "Views", "Vews", "A", "GameViewの登録中にエラー。GameViewsの名前が不正です"},
        {"named manager inactive", nullptr, "Hidden", "A", "GameViewの登録中にエラー。GameViewsの名前が不正です"},
        {"parent without manager", "Views", "", "A",
         "管理Views名が未指定のGameViewのParentにGameViewsが存在しません。name=A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        // A fresh engine for each case keeps elements of one case from being found by name in the
        // next.
        platform::Engine local;
        platform::Scene& s = local.createScene("s");
        Element& r = s.createRoot("Canvas");
        Element& hidden = r.createChild("Hidden");
        auto& hiddenMgr = hidden.addComponent<GameViews>();
        // Deactivated before the panel registers, so the lookup by name must pass it over although
        // it exists.
        hidden.setActive(false);
        GameViews* mgr = nullptr;
        {
            platform::AwakeBatch batch;
            if (c.managerName) mgr = &r.createChild(c.managerName).addComponent<GameViews>();
            // The panel's parent is a plain element beside the manager: with an empty name the
            // manager must not be found through a sibling.
            addView(r.createChild("plain"), c.panel, {1, 2}).管理Views名 = c.管理Views名;
        }
        EXPECT_TRUE(Log::has(LogLevel::Error, c.log));
        if (mgr) {
            EXPECT_TRUE(mgr->views.empty());
        }
        EXPECT_TRUE(hiddenMgr.views.empty());
    }
}

TEST_F(ViewRegistration, RootPanelWithoutParentIsRefused) {
    {
        platform::AwakeBatch batch;
        // A root element has no parent at all, which must end in the same error and not in a null
        // access.
        Element& v = scene.createRoot("lonely");
        v.addComponent<RectLayout>();
        v.addComponent<GameView>();
    }
    EXPECT_TRUE(Log::has(LogLevel::Error, "管理Views名が未指定のGameViewのParentにGameViewsが存在しません。name=lonely"));
}

TEST_F(ViewRegistration, DuplicateNameKeepsTheFirstView) {
    // Children register in hierarchy order, so the first A gets the name and the second is
    // refused.
    auto& views = makeManager<GameViews>("Views", {"A", "A"});
    EXPECT_TRUE(Log::has(LogLevel::Error, "同一名のGameViewを登録しようとしました。name=A"));
    ASSERT_EQ(views.views.size(), 1u);
    const auto& kids = views.element().children();
    EXPECT_EQ(views.views.at("A").get(), kids[0]->getComponent<GameView>());

    // Shown and hidden, the first panel moves and the refused one stays where it was.
    views.show("A");
    // The refused panel still exists as an element but no manager moves it, so it keeps its place
    // at x = 2100.
    EXPECT_EQ(kids[0]->getComponent<RectLayout>()->anchoredPosition, (Vec2{0, 0}));
    EXPECT_EQ(kids[1]->getComponent<RectLayout>()->anchoredPosition, placeOf(1));
}

TEST_F(ViewRegistration, FindGivesTheActiveManagerOrNullWithoutALog) {
    // Of these two managers, the close-up one is a GameViews as well, so the base class's Find
    // returns both while the derived Find accepts its own kind alone.
    auto& views = makeManager<GameViews>("Views", {"A"});
    auto& front = makeManager<GameViewsForFront>("UpViews", {"up_a"});
    Log::clear();
    EXPECT_EQ(GameViews::Find("Views"), &views);
    EXPECT_EQ(GameViews::Find("UpViews"), &front);
    EXPECT_EQ(GameViewsForFront::Find("UpViews"), &front);
    EXPECT_EQ(GameViewsForFront::Find("Views"), nullptr) << "a plain manager is not a close-up manager";
    EXPECT_EQ(GameViews::Find("A"), nullptr) << "an element without a manager";
    EXPECT_EQ(GameViews::Find("nothing"), nullptr);
    // An inactive manager counts as absent, though its element still exists.
    views.element().setActive(false);
    EXPECT_EQ(GameViews::Find("Views"), nullptr);
    EXPECT_TRUE(Log::records().empty());
}

// Uses no fixture, because the fixture would create an engine and these lookups must cope with
// having none.
TEST(ViewFindWithoutEngine, EveryFindGivesNull) {
    ASSERT_EQ(platform::Engine::tryCurrent(), nullptr);
    EXPECT_EQ(GameViews::Find("Views"), nullptr);
    EXPECT_EQ(GameViewsForFront::Find("UpViews"), nullptr);
    EXPECT_EQ(TextArea::Find("Box"), nullptr);
}

// ---------------------------------------------------------------- GameViews

class ViewSwitch : public ViewsFixture {
protected:
    // X is registered but left out of the order, which separates what a view can be shown by from
    // what stepping passes through. The base SetUp comes first because it creates the root that
    // makeManager uses.
    void SetUp() override {
        ViewsFixture::SetUp();
        views = &makeManager<GameViews>("Views", {"A", "B", "C", "X"});
        record(*views);
        views->set順序(std::vector<std::string>{"A", "B", "C"});
        // Removes whatever setup logged, so tests can require an empty log.
        Log::clear();
    }
    GameViews* views = nullptr;
};

TEST_F(ViewSwitch, ShowMovesTheViewToTheOriginAndThePreviousOneBack) {
    views->show("A");
    EXPECT_EQ(posOf("A"), (Vec2{0, 0}));
    // Showing B sends A back to its own place (2000, 50); the previous name becomes A and the
    // position becomes 1, B's index in the order.
    views->show("B");
    EXPECT_EQ(posOf("A"), placeOf(0));
    EXPECT_EQ(posOf("B"), (Vec2{0, 0}));
    EXPECT_EQ(views->前回のview名, "A");
    EXPECT_EQ(views->現在のview名, "B");
    EXPECT_EQ(views->現在の順番, 1);
    views->hide();
    EXPECT_EQ(posOf("B"), placeOf(1));
    EXPECT_EQ(views->現在のview名, "");
    EXPECT_EQ(views->前回のview名, "B");
    // Because the position stays, a step after a hide continues from where the player was.
    EXPECT_EQ(views->現在の順番, 1) << "hiding keeps the position in the order";
}

TEST_F(ViewSwitch, FirstShowReportsAnEmptyHideBeforeTheShow) {
    views->show("A");
    // A switch hides the current view first even when there is none, so listeners must accept an
    // empty name.
    EXPECT_EQ(events, (std::vector<std::string>{"hide:", "show:A"}));
}

TEST_F(ViewSwitch, ShowingTheShownViewDoesNothingButAfterHideItShowsAgain) {
    views->show("A");
    events.clear();
    views->show("A");
    // The force flag does not override the check for the view already on screen.
    views->show("A", true);
    EXPECT_TRUE(events.empty());
    // A repeated show must not record A as its own predecessor.
    EXPECT_EQ(views->前回のview名, "");

    views->hide();
    views->show("A");
    // The show after a hide hides "nothing shown" first, like a first show.
    EXPECT_EQ(events, (std::vector<std::string>{"hide:A", "hide:", "show:A"}));
    EXPECT_EQ(posOf("A"), (Vec2{0, 0}));
}

TEST_F(ViewSwitch, HideWithNothingShownStillReportsAnEmptyName) {
    views->hide();
    EXPECT_EQ(events, (std::vector<std::string>{"hide:"}));
    // The names are the single letters of ABCX, in the order in which SetUp placed them.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(posOf(std::string(1, "ABCX"[i])), placeOf(i));
}

TEST_F(ViewSwitch, UnknownNameIsLoggedAndChangesNothing) {
    views->show("B");
    events.clear();
    // The name is checked before the current view is hidden; otherwise a mistyped name would leave
    // the canvas empty.
    views->show("Q");
    EXPECT_TRUE(Log::has(LogLevel::Info, "存在しないGameViewを呼びました name=Q"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(views->現在のview名, "B");
    EXPECT_EQ(views->前回のview名, "");
    EXPECT_EQ(posOf("B"), (Vec2{0, 0}));
}

TEST_F(ViewSwitch, NameOutsideTheOrderIsShownAndForceResetsThePosition) {
    // C sets the position to 2. X is not in the order, so a plain show leaves 2 and logs a notice,
    // while a forced one sets 0 and stays silent.
    struct Case {
        bool force;
        int 順番after;
        bool logged;
    };
    for (const Case& c : {Case{false, 2, true}, Case{true, 0, false}}) {
        SCOPED_TRACE(c.force);
        views->show("C");
        Log::clear();
        views->show("X", c.force);
        EXPECT_EQ(views->現在のview名, "X");
        EXPECT_EQ(posOf("X"), (Vec2{0, 0}));
        EXPECT_EQ(views->現在の順番, c.順番after);
        EXPECT_EQ(Log::has(LogLevel::Info, "順番中に存在しないViewを呼びましていますよ？ name=X"), c.logged);
    }
}

TEST_F(ViewSwitch, EmptyOrderLeavesThePositionAloneWithoutALog) {
    views->set順序(std::vector<std::string>{});
    // Written by hand, since with an empty order no show could have set it.
    views->現在の順番 = 2;
    views->show("X");
    EXPECT_EQ(views->現在のview名, "X");
    EXPECT_EQ(views->現在の順番, 2);
    EXPECT_TRUE(Log::records().empty());
}

TEST_F(ViewSwitch, StepsWrapAroundBothEnds) {
    // With three names, a step forward from index 2 gives 3 and wraps to 0, and a step back from
    // index 0 gives -1 and wraps to 2.
    struct Case {
        const char* from;
        bool next;
        const char* to;
        int pos;
    };
    const Case cases[] = {
        {"A", true, "B", 1}, {"C", true, "A", 0}, {"A", false, "C", 2}, {"C", false, "B", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.next ? " next" : " before"));
        views->show(c.from);
        // Drops the events of reaching the starting view, leaving those of the step itself.
        events.clear();
        c.next ? views->showNext() : views->showBefore();
        EXPECT_EQ(views->現在のview名, c.to);
        EXPECT_EQ(views->前回のview名, c.from);
        EXPECT_EQ(views->現在の順番, c.pos);
        EXPECT_EQ(events, (std::vector<std::string>{std::string("hide:") + c.from, std::string("show:") + c.to}));
        EXPECT_EQ(posOf(c.to), (Vec2{0, 0}));
        EXPECT_NE(posOf(c.from), (Vec2{0, 0}));
    }
}

TEST_F(ViewSwitch, SingleNameOrderHidesAndShowsTheSameViewAgain) {
    // One name makes both neighbours the view itself. Stepping does not stop there as a repeated
    // show does: each step hides B and shows it again, so B also becomes its own predecessor.
    views->set順序(std::vector<std::string>{"B"});
    views->show("B");
    events.clear();
    views->showNext();
    views->showBefore();
    EXPECT_EQ(events, (std::vector<std::string>{"hide:B", "show:B", "hide:B", "show:B"}));
    EXPECT_EQ(posOf("B"), (Vec2{0, 0}));
    EXPECT_EQ(views->前回のview名, "B");
}

TEST_F(ViewSwitch, StepsWithoutAnOrderAreLogged) {
    views->set順序(std::vector<std::string>{});
    views->showNext();
    views->showBefore();
    // One line for each refused step, and no callback.
    EXPECT_EQ(Log::count("順序が指定されていません"), 2u);
    EXPECT_TRUE(events.empty());
}

TEST_F(ViewSwitch, StepOntoAnUnregisteredNameIsLoggedAndKeepsThePosition) {
    // The order may hold names that no panel registered; it is checked when a step or number
    // reaches them, not when it is set.
    views->set順序(std::vector<std::string>{"A", "ghost", "B"});
    views->show("A");
    events.clear();
    views->showNext();
    EXPECT_TRUE(Log::has(LogLevel::Info, "存在しないGameViewを呼びました name=ghost"));
    // The position moves only with a successful show. Had it advanced to 1, the next step would
    // skip ahead to B as if ghost had been shown.
    EXPECT_EQ(views->現在の順番, 0);
    EXPECT_EQ(views->現在のview名, "A");
    views->show(1);
    EXPECT_EQ(Log::count("存在しないGameViewを呼びました name=ghost"), 2u);
    EXPECT_EQ(views->現在の順番, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ViewSwitch, PositionOutsideAShortenedOrderWrapsToTheEnds) {
    views->show("C");  // position 2
    // The position is still 2 although the new order ends at index 1. A step forward lands on A at
    // index 0.
    views->set順序(std::vector<std::string>{"A", "B"});
    views->showNext();
    EXPECT_EQ(views->現在のview名, "A");
    // From 5, a step back lies beyond the last index too and lands on the last name, B at index 1,
    // instead of reading outside the list.
    views->現在の順番 = 5;
    views->showBefore();
    EXPECT_EQ(views->現在のview名, "B");
    EXPECT_EQ(views->現在の順番, 1);
}

TEST_F(ViewSwitch, ShowByNumber) {
    // Valid numbers are indices into the order, here 0 to 2. The first number past the end and a
    // negative one are refused with a log line.
    struct Case {
        int num;
        const char* shown;  // null: refused
        const char* log;
    };
    const Case cases[] = {
        {1, "B", nullptr},
        {2, "C", nullptr},
        {3, nullptr, "指定した番号が不正です num=3"},
        {-1, nullptr, "指定した番号が不正です num=-1"},
        {0, nullptr, nullptr},  // already the position: nothing happens, not even a log
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        // Brings each case back to position 0, which the case for number 0 relies on.
        views->show("A");
        Log::clear();
        events.clear();
        views->show(c.num);
        if (c.shown) {
            EXPECT_EQ(views->現在のview名, c.shown);
            EXPECT_EQ(views->現在の順番, c.num);
            EXPECT_EQ(events, (std::vector<std::string>{"hide:A", std::string("show:") + c.shown}));
        } else {
            EXPECT_EQ(views->現在のview名, "A");
            EXPECT_EQ(views->現在の順番, 0);
            EXPECT_TRUE(events.empty());
        }
        if (c.log) {
            EXPECT_TRUE(Log::has(LogLevel::Info, c.log));
        } else {
            EXPECT_TRUE(Log::records().empty());
        }
    }
}

TEST_F(ViewSwitch, OrderIsTheCallersListNotACopy) {
    // The list is shared by pointer, so later changes by its owner reach the manager without
    // another call.
    auto order = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"A", "B"});
    views->現在の順番 = 1;
    views->set順序(order);
    EXPECT_EQ(views->現在の順番, 1) << "a new order keeps the position";
    EXPECT_EQ(views->順番.get(), order.get());
    order->push_back("C");
    // From position 1 the step reaches index 2, the name just added. On a copy of the two-name
    // list it would wrap to A instead.
    views->showNext();
    EXPECT_EQ(views->現在のview名, "C");
}

TEST_F(ViewSwitch, WritingTheShownNameShowsNothing) {
    views->show("A");
    events.clear();
    // The setter shifts the names, B as current and A as previous, without moving a panel or
    // calling back. Names and screen disagree from here until the next switch.
    views->表示中のview名("B");
    EXPECT_EQ(views->表示中のview名(), "B");
    EXPECT_EQ(views->get表示中のView名(), "B");
    EXPECT_EQ(views->前回のview名, "A");
    EXPECT_EQ(posOf("A"), (Vec2{0, 0}));
    EXPECT_EQ(posOf("B"), placeOf(1));
    EXPECT_TRUE(events.empty());
    // The switch that follows hides the view written as previous, not the one on screen.
    views->show("C");
    EXPECT_EQ(events, (std::vector<std::string>{"hide:B", "show:C"}));
}

TEST_F(ViewSwitch, CallbackThatSwitchesAgainSeesItsOwnName) {
    std::vector<std::string> seen;
    // The inner show runs to its end before the outer callback goes on, hence B before A. The
    // outer name must still read A afterwards, so it cannot be a reference to the manager's
    // current name, which has become B by then.
    views->onShow = [&](const std::string& n) {
        if (n == "A") views->show("B");
        seen.push_back(n);
    };
    views->show("A");
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(views->現在のview名, "B");
    // The nested switch returned A to its place, and the outer one must not move it back when it
    // resumes.
    EXPECT_EQ(posOf("A"), placeOf(0));
}

// ---------------------------------------------------------------- GameViewsForFront

class ViewFront : public ViewsFixture {
protected:
    // The manager under test adds a stack: showTop puts a close-up on it and hide takes the top
    // one off again.
    void SetUp() override {
        ViewsFixture::SetUp();
        up = &makeManager<GameViewsForFront>("UpViews", {"up_a", "up_b", "up_c"});
        record(*up);
        Log::clear();
    }
    GameViewsForFront* up = nullptr;
};

TEST_F(ViewFront, ClosingTheTopBringsBackTheOneBeneath) {
    up->showTop("up_a");
    up->showTop("up_b");
    EXPECT_EQ(up->views数(), 2);
    // The covered close-up leaves the canvas; it waits in the stack, not on screen beneath the new
    // one.
    EXPECT_EQ(posOf("up_a"), placeOf(0));
    EXPECT_EQ(posOf("up_b"), (Vec2{0, 0}));
    events.clear();

    up->hide();
    EXPECT_EQ(up->現在のview名, "up_a");
    EXPECT_TRUE(up->表示中か);
    EXPECT_EQ(up->views数(), 1);
    EXPECT_EQ(posOf("up_a"), (Vec2{0, 0}));
    EXPECT_EQ(posOf("up_b"), placeOf(1));
    // The one beneath returns through an ordinary show after the hide, which explains the empty
    // hide between the two names.
    EXPECT_EQ(events, (std::vector<std::string>{"hide:up_b", "hide:", "show:up_a"}));

    up->hide();
    EXPECT_EQ(up->現在のview名, "");
    EXPECT_FALSE(up->表示中か);
    EXPECT_EQ(up->views数(), 0);
    EXPECT_EQ(posOf("up_a"), placeOf(0));
}

TEST_F(ViewFront, SameCloseUpTwiceNeedsTwoHides) {
    up->showTop("up_a");
    events.clear();
    up->showTop("up_a");
    // The second call adds a stack entry but moves nothing and calls nothing back, since up_a is
    // already shown.
    EXPECT_EQ(up->views数(), 2);
    EXPECT_TRUE(events.empty());

    up->hide();
    // Closing the upper entry hides up_a and then shows it again for the lower one, so the player
    // still sees it.
    EXPECT_EQ(events, (std::vector<std::string>{"hide:up_a", "hide:", "show:up_a"}));
    EXPECT_EQ(posOf("up_a"), (Vec2{0, 0}));
    EXPECT_TRUE(up->表示中か);

    up->hide();
    EXPECT_FALSE(up->表示中か);
    EXPECT_EQ(posOf("up_a"), placeOf(0));
    EXPECT_EQ(up->views数(), 0);
}

TEST_F(ViewFront, EitherShowEmptiesTheStackAndIsNotPushed) {
    // Needed for the pass that shows by number, where index 2 means up_c.
    up->set順序(std::vector<std::string>{"up_a", "up_b", "up_c"});
    for (bool byNumber : {false, true}) {
        SCOPED_TRACE(byNumber);
        // Clears what an earlier pass left, so both start with nothing shown and an empty stack.
        up->hide_force();
        up->showTop("up_a");
        up->showTop("up_b");
        // Through the base class, as the shell holds it.
        GameViews& base = *up;
        byNumber ? base.show(2) : base.show("up_c");
        EXPECT_EQ(up->views数(), 0);
        EXPECT_EQ(up->現在のview名, "up_c");
        EXPECT_TRUE(up->表示中か);

        up->hide();
        EXPECT_EQ(up->現在のview名, "");
        EXPECT_FALSE(up->表示中か);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(posOf("up_" + std::string(1, "abc"[i])), placeOf(i));
    }
}

TEST_F(ViewFront, HideForceClosesEverything) {
    up->showTop("up_a");
    up->showTop("up_b");
    // Two close-ups are stacked, and a plain hide would bring up_a back; this call empties the
    // stack in one go.
    up->hide_force();
    EXPECT_EQ(up->views数(), 0);
    EXPECT_EQ(up->現在のview名, "");
    EXPECT_FALSE(up->表示中か);
    EXPECT_EQ(posOf("up_a"), placeOf(0));
    EXPECT_EQ(posOf("up_b"), placeOf(1));
}

TEST_F(ViewFront, UnknownCloseUpIsStillPushed) {
    up->showTop("up_a");
    events.clear();
    // The name goes on the stack before anyone finds out that no such view exists, so a caller
    // that pairs each showTop with a hide stays in balance.
    up->showTop("nope");
    EXPECT_TRUE(Log::has(LogLevel::Info, "存在しないGameViewを呼びました name=nope"));
    EXPECT_EQ(up->views数(), 2);
    EXPECT_EQ(up->現在のview名, "up_a");
    EXPECT_TRUE(events.empty());
    // Its hide closes what is shown and brings back the one beneath.
    up->hide();
    EXPECT_EQ(up->現在のview名, "up_a");
    EXPECT_EQ(up->views数(), 1);
}

TEST_F(ViewFront, ToStringListsTheStackFromTheTop) {
    EXPECT_EQ(up->ToString(), "");
    up->showTop("up_a");
    up->showTop("up_b");
    const GameViews& base = *up;
    // Index 0 is the top of the stack, so the entry pushed last comes first. The call goes through
    // the base class to check that the derived text is used.
    EXPECT_EQ(base.ToString(), "重なったview[0]up_b\n重なったview[1]up_a\n");
    up->dump();
    EXPECT_TRUE(Log::has(LogLevel::Info, "重なったview[0]up_b\n重なったview[1]up_a\n"));
}

TEST_F(ViewFront, PlainManagerToStringIsTheShownName) {
    auto& views = makeManager<GameViews>("Views", {"A"});
    EXPECT_EQ(views.ToString(), "");
    views.show("A");
    EXPECT_EQ(views.ToString(), "A");
}

// ---------------------------------------------------------------- GameCanvas

using CanvasSetup = ViewsFixture;

TEST_F(CanvasSetup, RetriesEveryFiveFramesUntilTheEnvironmentExists) {
    const std::string wait = "GameEnvが見つかりませんでした。5fps後に取得再試行します";
    // No environment exists yet, so adding the component logs the first wait line at once and
    // starts the retry sequence.
    Element& c = root->createChild("Front");
    c.addComponent<GameCanvas>();
    auto* canvas = c.getComponent<platform::Canvas>();
    ASSERT_NE(canvas, nullptr) << "a canvas is added when missing";
    EXPECT_EQ(Log::count(wait), 1u);
    engine.stepFrames(4);
    EXPECT_EQ(Log::count(wait), 1u);
    engine.step();
    EXPECT_EQ(Log::count(wait), 2u);
    // The second line came at frame 5; ten more frames add those of frames 10 and 15, which makes
    // four.
    engine.stepFrames(10);
    EXPECT_EQ(Log::count(wait), 4u);

    Element& envRoot = scene.createRoot("GameEnv");
    auto& cam = envRoot.createChild("Camera").addComponent<platform::Camera>();
    {
        platform::AwakeBatch batch;
        // The batch lets the camera be assigned before the environment's hook runs.
        envRoot.addComponent<GameEnv>().Canvas表示用カメラ = platform::handleOf(&cam);
    }
    ASSERT_EQ(GameEnv::instance, envRoot.getComponent<GameEnv>());
    // The new environment does not notify waiting canvases; the camera arrives with the canvas's
    // next retry, at most five frames later.
    EXPECT_FALSE(canvas->camera);
    engine.stepFrames(5);
    EXPECT_EQ(canvas->camera.get(), &cam);
    EXPECT_EQ(Log::count(wait), 4u);
    // A successful retry ends the sequence, so the canvas stops looking and logs no fifth line.
    EXPECT_EQ(engine.runningSequencesOf(c), 0u);
}

TEST_F(CanvasSetup, EnvironmentPresentGivesTheCameraAtOnce) {
    Element& envRoot = scene.createRoot("GameEnv");
    auto& cam = envRoot.addComponent<platform::Camera>();
    {
        platform::AwakeBatch batch;
        envRoot.addComponent<GameEnv>().Canvas表示用カメラ = platform::handleOf(&cam);
    }
    Element& c = root->createChild("Front");
    // With the environment in place, the camera is taken inside this call and no waiting line is
    // logged.
    c.addComponent<GameCanvas>();
    EXPECT_EQ(c.getComponent<platform::Canvas>()->camera.get(), &cam);
    EXPECT_TRUE(Log::records().empty());
}

TEST_F(CanvasSetup, OrderAndOrientationApplyAtCreation) {
    struct Case {
        int order;
        画面向き orient;
        platform::Orientation expected;
        Vec2 design;
    };
    const Case cases[] = {
        {3, GameCanvas::画面向き::縦, platform::Orientation::Portrait, {640, 1136}},
        {-2, GameCanvas::画面向き::横, platform::Orientation::Landscape, {1136, 640}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(n);
        Element& e = root->createChild("C" + std::to_string(n++));
        auto& canvas = e.addComponent<platform::Canvas>();
        // A value other than 1, so the check below shows that GameCanvas sets the distance itself,
        // on a canvas that existed before it.
        canvas.planeDistance = 9;
        {
            platform::AwakeBatch batch;
            auto& gc = e.addComponent<GameCanvas>();
            // Both fields are read when the hook runs, so they have to be set before the batch
            // closes.
            gc.表示レイヤー順 = k.order;
            gc.縦横 = k.orient;
        }
        EXPECT_EQ(canvas.sortingOrder, k.order);
        EXPECT_EQ(canvas.orientation, k.expected);
        EXPECT_EQ(canvas.designSize(), k.design);
        EXPECT_EQ(canvas.planeDistance, 1);
    }
}

// The 640-point side fills the screen: portrait matches the width, landscape the height.
TEST_F(CanvasSetup, TheCanvasScalesWithTheScreenFromItsDesignSize) {
    // For a 1080x1920 upright screen the scale is 1080 / 640 = 1.6875, and the canvas is 640
    // points wide and 1920 / 1.6875 = 1137.8 high. An upright canvas on a 1136x640 screen still
    // matches the width: scale 1.775, about 360.6 points high.
    struct Case {
        画面向き orient;
        Vec2 screen;
        float scale;
        Vec2 points;  // the canvas in its own points
    };
    const Case cases[] = {
        {画面向き::縦, {640, 1136}, 1, {640, 1136}},
        {画面向き::縦, {1080, 1920}, 1.6875f, {640, 1920 / 1.6875f}},
        {画面向き::縦, {750, 1334}, 750 / 640.0f, {640, 1334 * 640 / 750.0f}},
        {画面向き::縦, {1136, 640}, 1136 / 640.0f, {640, 640 * 640 / 1136.0f}},
        {画面向き::横, {1136, 640}, 1, {1136, 640}},
        {画面向き::横, {1920, 1080}, 1.6875f, {1920 / 1.6875f, 640}},
        {画面向き::横, {640, 1136}, 1136 / 640.0f, {640 * 640 / 1136.0f, 640}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(n) + ": " + std::to_string(k.screen.x) + "x" + std::to_string(k.screen.y));
        // The size is set before the canvas is created, so each case measures against its own
        // screen.
        platform::Settings::set("screen_width", std::to_string(static_cast<int>(k.screen.x)));
        platform::Settings::set("screen_height", std::to_string(static_cast<int>(k.screen.y)));
        Element& e = root->createChild("S" + std::to_string(n++));
        {
            platform::AwakeBatch batch;
            e.addComponent<GameCanvas>().縦横 = k.orient;
        }
        const auto* canvas = e.getComponent<platform::Canvas>();
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), k.scale);
        EXPECT_FLOAT_EQ(canvas->rect().width(), k.points.x);
        EXPECT_FLOAT_EQ(canvas->rect().height(), k.points.y);
        // A full-canvas panel covers the screen exactly, in pixels.
        Element& panel = e.createChild("panel");
        // Points times scale must give back the pixels: 640 x 1.6875 = 1080 across. This catches a
        // scale and a canvas size that are each plausible but do not fit together.
        panel.addComponent<RectLayout>().stretch();
        const auto place = platform::placementOf(panel);
        ASSERT_TRUE(place);
        EXPECT_FLOAT_EQ(place->screenRect().width(), k.screen.x);
        EXPECT_FLOAT_EQ(place->screenRect().height(), k.screen.y);
    }
    platform::Settings::clearOverrides();
    // No usable screen: design points are pixels.
    platform::Canvas plain;
    // A zero or negative side would otherwise give a scale of zero or less, and the points are
    // found by dividing by it.
    EXPECT_EQ(plain.scaleFactorFor({0, 1136}), 1);
    EXPECT_EQ(plain.rectFor({640, -1}).height(), 1136);
}

TEST(CanvasOrientation, BothClassesNameTheSameEnumeration) {
    // Checked at compile time, so a value of one class can be handed to the other without
    // conversion. The numbers are checked too: upright is 0, lying is 1.
    static_assert(std::is_same_v<GameView::画面向き, GameCanvas::画面向き>);
    EXPECT_EQ(static_cast<int>(GameView::画面向き::縦), 0);
    EXPECT_EQ(static_cast<int>(GameCanvas::画面向き::横), 1);
}

// ---------------------------------------------------------------- a panel of several views

using SharedPanel = ViewsFixture;

TEST_F(SharedPanel, ComesOnTheCanvasWithEachOfItsViewsAtTheSwitchItself) {
    // The panel named shared is no view of its own: it sits beside three views and follows two of
    // them, menu and clear.
    auto& mgr = makeManager<GameViewsForFront>("UIViews", {"menu", "clear", "hints"});
    {
        platform::AwakeBatch batch;
        Element& panel = mgr.element().createChild("shared");
        panel.addComponent<RectLayout>().anchoredPosition = {2000, 0};
        // The list is filled while the batch is open, so it is complete when the component's hook
        // runs.
        panel.addComponent<SharedByViews>().views = {"menu", "clear"};
    }
    // The game's own callback, which stays the game's, already finds the panel in place.
    std::vector<Vec2> seenByOnShow;
    mgr.onShow = [&](const std::string&) { seenByOnShow.push_back(posOf("shared")); };
    struct Case {
        std::function<void()> act;
        Vec2 at;
    };
    // The steps build on each other. Showing hints empties the stack, so after showTop of clear a
    // single hide leaves nothing on screen and the panel goes back to x = 2000.
    const Case cases[] = {
        {[&] { mgr.show("menu"); }, {0, 0}},
        {[&] { mgr.show("hints"); }, {2000, 0}},
        {[&] { mgr.showTop("clear"); }, {0, 0}},
        {[&] { mgr.hide(); }, {2000, 0}},
        {[&] { mgr.show("clear"); }, {0, 0}},
        {[&] { mgr.hide_force(); }, {2000, 0}},
    };
    EXPECT_EQ(posOf("shared"), (Vec2{2000, 0}));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        c.act();  // no frame in between: the panel moves with the switch
        EXPECT_EQ(posOf("shared"), c.at);
    }
    ASSERT_GE(seenByOnShow.size(), 1u);
    // The first entry belongs to the show of menu. The origin there means that the panel had moved
    // before the game's callback ran, so that callback may rely on it.
    EXPECT_EQ(seenByOnShow.front(), (Vec2{0, 0}));
}

// ---------------------------------------------------------------- TextArea

using TextAreaTest = ViewsFixture;

TEST_F(TextAreaTest, TakesTheFirstActiveTextOfThePanel) {
    // The search covers the element itself, its children and deeper levels, in that order, and
    // skips inactive ones. Several texts are a logged mistake, but the first is still used.
    struct Case {
        const char* what;
        bool own, child, grandchild, inactiveChild;
        const char* taken;  // element name, or null
        const char* log;    // or null
    };
    const Case cases[] = {
        {"one child", false, true, false, false, "kid", nullptr},
        {"own text first", true, true, false, false, "Box", "エラー：テキストエリアの子に複数のTextがあります"},
        {"deep text", false, false, true, false, "grand", nullptr},
        {"inactive text ignored", false, true, false, true, "kid", nullptr},
        {"child and grandchild", false, true, true, false, "kid", "エラー：テキストエリアの子に複数のTextがあります"},
        {"none", false, false, false, false, nullptr, "エラー：テキストエリアの子にTextがありません"},
        {"only inactive", false, false, false, true, nullptr, "エラー：テキストエリアの子にTextがありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        platform::Engine local;
        Element& box = local.createScene("s").createRoot("Box");
        TextArea* area = nullptr;
        {
            platform::AwakeBatch batch;
            if (c.own) box.addComponent<platform::Text>();
            // Created before kid, so it would be taken first if inactive elements were not passed
            // over.
            if (c.inactiveChild) {
                Element& off = box.createChild("off");
                off.addComponent<platform::Text>();
                off.setActive(false);
            }
            Element& kid = box.createChild("kid");
            if (c.child) kid.addComponent<platform::Text>();
            if (c.grandchild) kid.createChild("grand").addComponent<platform::Text>();
            // Added last and inside the batch, so the texts are in place when the area looks for
            // them.
            area = &box.addComponent<TextArea>();
        }
        platform::Text* t = area->textbody.get();
        if (c.taken) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->element().name(), c.taken);
            area->settext("こんにちは");
            EXPECT_EQ(t->text, "こんにちは");
        } else {
            EXPECT_EQ(t, nullptr);
            // Without a text the call must return with a log line instead of following a null
            // handle.
            area->settext("x");
            EXPECT_TRUE(Log::has(LogLevel::Info, "テキストエリアの子にTextがありません"));
        }
        if (c.log) {
            EXPECT_TRUE(Log::has(LogLevel::Info, c.log));
        } else {
            // Checked after settext, so a successful write has to stay silent as well.
            EXPECT_TRUE(Log::records().empty());
        }
        EXPECT_EQ(TextArea::Find("Box"), area);
        // kid may carry the text, but Find looks for the area component, which kid lacks.
        EXPECT_EQ(TextArea::Find("kid"), nullptr);
    }
}

// ---------------------------------------------------------------- scene files

using ViewSceneFile = ViewsFixture;

TEST_F(ViewSceneFile, TagsAndAttributesBuildWorkingViews) {
    // The tags and attributes used below have to be known before the file is built.
    registerViewTypes();
    platform::SceneFile::build(scene, R"(<scene>
  <canvas name="Stage" c="GameCanvas" 表示レイヤー順="3" 縦横="横">
    <views name="Views">
      <view name="A" x="2000" y="10"/>
      <view name="B" x="3000" 動的な画面サイズ="1"/>
    </views>
    <upviews name="UpViews">
      <view name="up_a" x="4000" 縦横="横"/>
    </upviews>
    <view name="far" x="5000" 管理Views名="Views"/>
    <e name="Box" c="TextArea"><text name="T" text="hi"/></e>
  </canvas>
</scene>)",
                                   "views.xml");
    GameViews* views = GameViews::Find("Views");
    GameViewsForFront* up = GameViewsForFront::Find("UpViews");
    ASSERT_NE(views, nullptr);
    ASSERT_NE(up, nullptr);
    // A and B come from the tag's own children, and far from outside it through the manager name
    // it gives.
    EXPECT_EQ(views->views.size(), 3u);
    // The qualified name selects the base class's member, the map of registered panels.
    EXPECT_EQ(up->GameViews::views.size(), 1u);

    auto* a = engine.findActive("A")->getComponent<GameView>();
    EXPECT_EQ(a->firstpos, (Vec3{2000, 10, 0}));
    // No orientation is written for A, so it gets the upright design size; the lying canvas around
    // it has no influence.
    EXPECT_EQ(a->rectTransform->sizeDelta, (Vec2{640, 1136}));
    auto* b = engine.findActive("B")->getComponent<GameView>();
    EXPECT_TRUE(b->動的な画面サイズ);
    // Anchors reaching (1, 1) show that the attribute arrived before the view's layout was
    // applied.
    EXPECT_EQ(b->rectTransform->anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(engine.findActive("up_a")->getComponent<RectLayout>()->sizeDelta, (Vec2{1136, 640}));
    EXPECT_EQ(engine.findActive("far")->getComponent<GameView>()->管理Views名, "Views");

    auto* canvas = engine.findActive("Stage")->getComponent<platform::Canvas>();
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_EQ(canvas->orientation, platform::Orientation::Landscape);
    // The file contains no environment, so the canvas begins its retries. This line is expected.
    EXPECT_TRUE(Log::has(LogLevel::Info, "GameEnvが見つかりませんでした。5fps後に取得再試行します"));

    TextArea* box = TextArea::Find("Box");
    ASSERT_NE(box, nullptr);
    box->settext("bye");
    EXPECT_EQ(engine.findActive("T")->getComponent<platform::Text>()->text, "bye");

    // far is not a child of the manager, yet it is shown and hidden like the others and returns to
    // its own x = 5000.
    views->show("far");
    EXPECT_EQ(posOf("far"), (Vec2{0, 0}));
    views->hide();
    EXPECT_EQ(posOf("far"), (Vec2{5000, 0}));
    EXPECT_FALSE(Log::contains("GameViewの登録中"));
}

TEST_F(ViewSceneFile, BadOrientationIsAnErrorAndBuildsNothing) {
    registerViewTypes();
    // The attribute is parsed for views and for canvases, so each gets a value that is not an
    // orientation.
    for (const char* xml : {R"(<scene><views name="V"><view name="A" 縦横="斜め"/></views></scene>)",
                            R"(<scene><canvas name="C" c="GameCanvas" 縦横="up"/></scene>)"}) {
        SCOPED_TRACE(xml);
        // Compared after the exception: a failed build must not leave a half-made room in the
        // scene.
        const size_t roots = scene.roots().size();
        EXPECT_THROW(platform::SceneFile::build(scene, xml, "bad.xml"), platform::SceneFileError);
        EXPECT_EQ(scene.roots().size(), roots);
    }
}

}  // namespace
