/*
 * Exercises the component that gives an element visibility, tapping, opacity, fades, click
 * bindings and a lookup by name. An object keeps its own visible and tappable flags, and what its
 * graphic shows also depends on its parents, so the tests compare the flags with the graphic.
 * Click sequences and fades run to their first wait at once and then advance as the engine steps,
 * here at 20 frames a second. The lookup and its cache are static, so the fixture resets them
 * around its tests. The last test covers the lookup template without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/scene/FindActive.h"
#include "framework/scene/SceneObject.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "tests/support/UiBuilder.h"

using namespace platform;
using com::zelkora::adv::SceneObject;
using namespace testsupport;

namespace {

class SceneObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
        engine.setTargetFrameRate(20);
    }
    void TearDown() override {
        // The cache test leaves the switch on, and as a static it would carry over into whatever
        // test runs next.
        SceneObject::キャッシュをする = false;
        SceneObject::キャッシュリセット();
    }
    // A scene object on a box with a picture.
    SceneObject& object(Element& parent, const std::string& name, float x = 0, float y = 0) {
        auto& e = box(parent, name, x, y, 100, 100);
        picture(e);
        return e.addComponent<SceneObject>();
    }
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& root = canvas(scene, "Canvas");
};

// Reads what was applied to the graphic, which can differ from the object's own flag when a parent
// is hidden. The same goes for hits.
bool drawn(SceneObject& so) { return so.element().getComponent<Graphic>()->drawn(); }
bool hits(SceneObject& so) { return so.element().getComponent<Graphic>()->hitTest; }

TEST_F(SceneObjectTest, ActiveIsVisibleAndTappableTogether) {
    auto& so = object(root, "a");
    // Active means visible and tappable together, so switching off one of them already makes the
    // object inactive. Setting it inactive again therefore does not touch the picture.
    so.setタップ可(false);
    so.setアクティブ(false);  // already not active: nothing changes, it stays visible
    EXPECT_TRUE(so.get表示可());
    EXPECT_TRUE(drawn(so));
    so.setアクティブ(true);
    EXPECT_TRUE(so.getタップ可());
    EXPECT_TRUE(hits(so));
    so.setアクティブ(false);
    EXPECT_FALSE(drawn(so));
    EXPECT_FALSE(hits(so));
    EXPECT_FALSE(so.アクティブ());
}

TEST_F(SceneObjectTest, ChildFlagsSurviveTheirParentsChanges) {
    auto& parent = object(root, "parent");
    auto& keepsHidden = object(parent.element(), "keepsHidden");
    // This object's own flags stay true throughout. It is hidden and untappable solely because of
    // the object above it.
    auto& under = object(keepsHidden.element(), "under");
    auto& plain = object(parent.element(), "plain");
    keepsHidden.set表示可(false);
    keepsHidden.setタップ可(false);
    parent.set表示可(false);
    EXPECT_FALSE(drawn(plain));
    plain.set表示可(true);  // its own flag is already true: nothing happens while the parent is hidden
    EXPECT_FALSE(drawn(plain));
    // Showing the parent applies the children's own flags again: plain returns, while keepsHidden
    // stays off and holds back the object under it.
    parent.set表示可(true);
    EXPECT_TRUE(drawn(plain));
    EXPECT_FALSE(drawn(keepsHidden));
    EXPECT_FALSE(drawn(under));
    parent.setタップ可(false);
    parent.setタップ可(true);
    EXPECT_TRUE(hits(plain));
    EXPECT_FALSE(hits(keepsHidden));
    EXPECT_FALSE(hits(under));
}

TEST_F(SceneObjectTest, HiddenObjectTakesNoTaps) {
    auto& so = object(root, "zone");
    int taps = 0;
    so.onClick([&](SceneObject&) { ++taps; });
    EXPECT_TRUE(engine.tap("zone").ok);
    so.set表示可(false);
    EXPECT_EQ(engine.tap("zone").reason, "hidden");
    // Shown again so that the tappable flag is the one thing left to refuse the next tap.
    so.set表示可(true);
    so.setタップ可(false);
    EXPECT_EQ(engine.tap("zone").reason, "not tappable");
    // Of the three taps just the first reached the callback; the two refused ones did not.
    EXPECT_EQ(taps, 1);
}

TEST_F(SceneObjectTest, BindingReplacesAndPassesItsValues) {
    auto& so = object(root, "btn");
    std::vector<std::string> calls;
    so.onClick([&](SceneObject& s) { calls.push_back("first " + s.name()); });
    // The 7 is stored with the binding and handed over on a tap. This binding replaces the one
    // before it before any tap, so no call starting with first is recorded.
    so.onClick([&](SceneObject& s, int n) { calls.push_back(s.name() + " " + std::to_string(n)); }, 7);
    engine.tap("btn");
    so.onClick([&](SceneObject&, std::string a, std::string b) { calls.push_back(a + b); }, std::string("x"),
               std::string("y"));
    engine.tap("btn");
    EXPECT_EQ(calls, (std::vector<std::string>{"btn 7", "xy"}));
    EXPECT_TRUE(static_cast<bool>(so.getOnClick()));
    // Three bindings were made in turn, yet the button still has a single listener.
    EXPECT_EQ(so.button().listenerCount(), 1u);
}

TEST_F(SceneObjectTest, CoroutineTapsRunSideBySideAndOutliveTheZoneGoingInactive) {
    auto& so = object(root, "lever");
    std::vector<std::string> trace;
    so.onClickCoroutine([&trace](SceneObject& s, int n) -> Sequence {
        trace.push_back("start " + std::to_string(n));
        s.setアクティブ(false);
        co_await waitSeconds(0.5);
        trace.push_back("end " + std::to_string(n));
    }, 3);
    engine.tap("lever");
    // The first run switched the lever off, so it must be made active again or the second tap
    // would be refused.
    so.setアクティブ(true);
    engine.tap("lever");
    // No engine step lies between the taps, so both runs wait from the same moment and end
    // together after 0.5 s. The second tap neither replaces nor delays the first.
    EXPECT_EQ(engine.runningSequencesOf(so.element()), 2u);
    engine.stepSeconds(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"start 3", "start 3", "end 3", "end 3"}));
}

TEST_F(SceneObjectTest, RebindingDuringARunningSequenceKeepsItsCapturesAlive) {
    auto& so = object(root, "door");
    std::string seen;
    std::string word = "captured by value";
    so.onClickCoroutine([word, &seen](SceneObject& s) -> Sequence {
        s.onClick([](SceneObject&) {});  // destroys the binding that started us
        co_await nextFrame();
        // Reads the capture after the binding that held it was replaced. The captures live in the
        // lambda object, so it has to be kept until this run is over.
        seen = word;
    });
    engine.tap("door");
    engine.step();
    EXPECT_EQ(seen, "captured by value");
}

TEST_F(SceneObjectTest, OpacityReplacesEachGraphicsAlpha) {
    auto& so = object(root, "pic");
    auto& img = *so.element().getComponent<Image>();
    img.color = {1, 0.2f, 0.4f, 1};
    so.setアルファ(0.5f);
    EXPECT_EQ(img.color, (Color{1, 0.2f, 0.4f, 0.5f}));
    // Changes the picture without going through the object, which still holds 0.5. A repeated 0.5
    // counts as no change, so 0.9 stays.
    img.color.a = 0.9f;
    so.setアルファ(0.5f);  // unchanged value: nothing is applied
    EXPECT_FLOAT_EQ(img.color.a, 0.9f);
}

TEST_F(SceneObjectTest, FadeEndsExactlyOnItsValue) {
    auto& so = object(root, "fader");
    // Fades from 1 to 0 over 1 s.
    engine.start(so.element(), so.フェード(1, 0, 1));
    EXPECT_FLOAT_EQ(so.getアルファ(), 1);  // the first step shows the start value
    int frames = 0;
    // The limit of 100 frames keeps a fade that never finishes from hanging the test.
    while (engine.runningSequences() > 0 && frames < 100) {
        engine.step();
        ++frames;
    }
    // Compared exactly, not approximately: the last step must land on the end value and not on a
    // rounded one near it. One second at 20 frames a second allows 20 steps.
    EXPECT_EQ(so.getアルファ(), 0.0f);
    EXPECT_LE(frames, 20);
}

TEST_F(SceneObjectTest, FadeOverNoTimeSetsTheEndAtOnce) {
    for (float seconds : {0.0f, -1.0f}) {
        auto& so = object(root, "f" + std::to_string(seconds));
        engine.start(so.element(), so.フェードイン(seconds));
        // The first fade has already left the opacity at 1. Moving it to 0.3 makes sure that the
        // second one has something to change.
        so.setアルファ(0.3f);
        engine.start(so.element(), so.フェードイン(seconds));
        // No engine step is taken, so the end value must be set, and the sequence finished, inside
        // the start call.
        EXPECT_EQ(so.getアルファ(), 1.0f);
        EXPECT_EQ(engine.runningSequencesOf(so.element()), 0u);
    }
}

TEST_F(SceneObjectTest, ObserverHearsOneAndCompletionAfterTheFade) {
    auto& so = object(root, "ロードフェード");
    std::vector<std::string> heard;
    auto observer = std::make_shared<rx::Observer<int>>();
    // Records the opacity at the moment of the call. The expected 0.000000 shows that the fade has
    // reached its end before the observer hears of it.
    observer->onNext = [&](const int& v) { heard.push_back("next " + std::to_string(v) + " at " + std::to_string(so.getアルファ())); };
    observer->onCompleted = [&] { heard.push_back("completed"); };
    engine.start(so.element(), so.フェードアウト(observer, 1));
    // Halfway through the one-second fade nothing may have been reported yet.
    engine.stepSeconds(0.5);
    EXPECT_TRUE(heard.empty());
    engine.stepSeconds(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"next 1 at 0.000000", "completed"}));
}

TEST_F(SceneObjectTest, FindWithoutCacheSeesOnlyActiveElements) {
    auto& so = object(root, "item");
    EXPECT_EQ(SceneObject::Find("item"), &so);
    so.element().setActive(false);
    EXPECT_EQ(SceneObject::Find("item"), nullptr);
    box(root, "bare", 0, 0, 10, 10);  // no scene object on it
    EXPECT_EQ(SceneObject::Find("bare"), nullptr);
    EXPECT_EQ(SceneObject::Find("nowhere"), nullptr);
    // A failed lookup is an ordinary answer: the inactive, bare and unknown names gave null
    // without a log entry.
    EXPECT_TRUE(Log::records().empty());
}

// A stage's script element shares its name with the select's button of that stage, in a scene
// loaded beside it: the first object of the name that carries a scene object is found.
TEST_F(SceneObjectTest, FindPassesOverAnObjectOfTheNameWithoutASceneObject) {
    box(root, "st2", 0, 0, 10, 10);  // first in load order, no scene object on it
    auto& select = engine.createScene("select");
    auto& button = object(canvas(select, "Canvas2"), "st2");
    EXPECT_EQ(SceneObject::Find("st2"), &button);
    // The element left under this name is active but has no scene object, so the result is null.
    button.element().setActive(false);
    EXPECT_EQ(SceneObject::Find("st2"), nullptr);
}

TEST_F(SceneObjectTest, CacheHoldsUntilResetAndNeverHandsOutADestroyedObject) {
    SceneObject::キャッシュをする = true;
    auto& so = object(root, "item");
    // A miss is not stored. If it were, the object of this name created further down would not be
    // found.
    EXPECT_EQ(SceneObject::Find("missing"), nullptr);
    EXPECT_TRUE(SceneObject::cacheSceanObject.empty());
    EXPECT_EQ(SceneObject::Find("item"), &so);
    so.element().setActive(false);
    EXPECT_EQ(SceneObject::Find("item"), &so);  // cached: no check that it is still active
    // An additive scene keeps the cache; its own names are cached as they are found.
    auto& added = engine.createScene("added");
    auto& later = object(canvas(added, "Canvas2"), "missing");
    EXPECT_EQ(SceneObject::Find("missing"), &later);
    // After the reset the lookup searches again, and since the item is inactive it now gives null
    // instead of the cached object.
    SceneObject::キャッシュリセット();
    EXPECT_EQ(SceneObject::Find("item"), nullptr);

    so.element().setActive(true);
    EXPECT_EQ(SceneObject::Find("item"), &so);
    // The lookup just above cached the object again, so its entry is now stale. The next lookup
    // has to notice this and search anew, which yields the replacement.
    engine.destroy(so.element());
    engine.step();
    auto& replacement = object(root, "item");
    EXPECT_EQ(SceneObject::Find("item"), &replacement);
}

TEST_F(SceneObjectTest, MissingNamesAreRecordedForSceneChecks) {
    SceneObject::見つからない名前を記録(true);
    SceneObject::Find("ghost");
    // Switching the recording off discards what was gathered, so ghost is gone, and other is not
    // recorded while it is off.
    SceneObject::見つからない名前を記録(false);
    SceneObject::Find("other");
    EXPECT_TRUE(SceneObject::見つからない名前().empty());
    SceneObject::見つからない名前を記録(true);
    SceneObject::Find("ghost");
    EXPECT_EQ(SceneObject::見つからない名前(), std::set<std::string>{"ghost"});
    // The switch is static and the fixture does not reset it, so it is turned off here.
    SceneObject::見つからない名前を記録(false);
}

TEST_F(SceneObjectTest, PicturesColourAndPosition) {
    auto dir = std::filesystem::temp_directory_path() / ("so-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the reload reads it.
    std::ofstream(dir / "pictures.xml") << "<pictures><p path=\"Images/Stage/ui/btn\" w=\"120\" h=\"40\"/></pictures>";
    Paths::setAssetsFolder(dir);
    Resources::reload();

    auto& so = object(root, "pic");
    so.set画像("Images/Stage/ui/btn");
    ASSERT_TRUE(so.image().sprite.has_value());
    EXPECT_EQ(so.image().sprite->rect.width(), 120);
    EXPECT_EQ(so.image().sprite->rect.height(), 40);
    EXPECT_THROW(so.set画像("Images/Stage/ui/none"), ResourceError);
    // The failed change leaves the earlier picture in place.
    EXPECT_EQ(so.image().picture(), "Images/Stage/ui/btn");

    so.setColor({0, 0, 1, 1});
    EXPECT_EQ(so.image().color, (Color{0, 0, 1, 1}));
    // Setting x or y leaves the other coordinate alone, so the two calls together give 5, 7.
    so.setX(5);
    so.setY(7);
    EXPECT_EQ(so.rectTransform().anchoredPosition, (Vec2{5, 7}));
    so.setPosition({1, 2});
    EXPECT_EQ(so.rectTransform().anchoredPosition, (Vec2{1, 2}));
    // Renames the element itself, so the lookup finds the object under its new name.
    so.name("renamed");
    EXPECT_EQ(SceneObject::Find("renamed"), &so);

    // The asset path is global, so it is reset and the resources reloaded before the folder is
    // removed.
    Paths::setAssetsFolder({});
    Resources::reload();
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The one lookup behind every class's Find.
TEST(FindActiveComponent, OnlyTheActiveElementOfThatNameWithTheComponent) {
    // No engine exists at this point, and the lookup must answer null instead of relying on one.
    EXPECT_EQ(com::zelkora::adv::findActiveComponent<Text>("label"), nullptr) << "no engine";
    Engine engine;
    Scene& scene = engine.createScene("s");
    Element& shown = scene.createRoot("label");
    auto& text = shown.addComponent<Text>();
    Element& bare = scene.createRoot("bare");
    Element& hidden = scene.createRoot("hidden");
    hidden.addComponent<Text>();
    hidden.setActive(false);
    EXPECT_EQ(com::zelkora::adv::findActiveComponent<Text>("label"), &text);
    // The three misses differ: bare is active but has no Text, hidden has one but is inactive, and
    // nobody does not exist.
    EXPECT_EQ(com::zelkora::adv::findActiveComponent<Text>("bare"), nullptr);
    EXPECT_EQ(com::zelkora::adv::findActiveComponent<Text>("hidden"), nullptr);
    EXPECT_EQ(com::zelkora::adv::findActiveComponent<Text>("nobody"), nullptr);
    (void)bare;
    EXPECT_TRUE(Log::records().empty());
}

}  // namespace
