#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "framework/env/GameEnv.h"
#include "framework/view/GameView.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameViews.h"
#include "framework/view/TextArea.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "shell/hint/gamefront_hint.h"
#include "shell/hint/hint.h"
#include "shell/stage/gamebase.h"
#include "stages/Rooms.h"
#include "stages/StageTypes.h"
#include "tests/support/StageWorld.h"

using namespace platform;
using namespace stagekit;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;

namespace {

using Strings = std::vector<std::string>;

std::string listed(const Strings& names) {
    std::string s;
    for (const std::string& n : names) s += " " + n;
    return s;
}

// A registered room over the shipped environment and shell.
class RoomWorld : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerStageTypes();
        Log::clear();
        gamebase::現在のフッター = "normal";
        openShippedWorld();
    }

    // The room's scene with exactly these saved flags, run until its script has set up.
    StageScript* enter(const std::string& scene, const Strings& flags) {
        GameStat::allclear();
        const RoomEntry& entry = *findRoom(scene);
        for (const std::string& f : flags) GameStat::set状態(entry.savedKey(f), true);
        // The earlier load's script must be gone first: a scene move happens at the frame's end.
        StageScript* before = script(scene);
        const Handle<StageScript> earlier = before ? handleOf(before) : Handle<StageScript>{};
        GameEnv::シーン移動(scene);
        StageScript* room = nullptr;
        for (int i = 0; i < 20 && !room; ++i) {
            engine.step();
            room = earlier.get() ? nullptr : script(scene);
        }
        return room;
    }
    StageScript* script(const std::string& scene) const {
        StageScript* found = nullptr;
        engine.forEachElement(
            [&](Element& e) {
                auto* s = e.getComponent<StageScript>();
                if (!found && s && s->isSetUp() && e.scene() && e.scene()->name() == scene) found = s;
            },
            true);
        return found;
    }
};

// Every registered room: what it names is in its scene, the shell's scenes and the catalogues, its
// story and its redraw blocks match, and its full redraw finds every name.
class RoomCheckTest : public RoomWorld, public ::testing::WithParamInterface<std::string> {
protected:
    const RoomEntry& entry() const { return *findRoom(GetParam()); }
    StageScript* enter(const Strings& flags) { return RoomWorld::enter(GetParam(), flags); }
};

Strings roomScenes() {
    Strings out;
    for (const RoomEntry& r : rooms()) out.push_back(r.scene);
    return out;
}

TEST(RoomRegistry, EachRoomOnceAndEveryListedSceneBuildsWithTheStageScriptsKnown) {
    const Strings scenes = roomScenes();
    EXPECT_EQ(std::set<std::string>(scenes.begin(), scenes.end()).size(), scenes.size());
    registerStageTypes();
    for (const std::string& s : scenes) EXPECT_TRUE(SceneFile::hasComponent(s)) << s;
    Paths::setAssetsFolder(RUMOWANA_ASSETS_DIR);
    Resources::reload();
    for (auto& entry : SceneFile::readBuildList(SceneFile::fileOf("build"))) {
        Engine engine;
        Scene& s = engine.createScene(entry.name);
        EXPECT_NO_THROW(SceneFile::buildFile(s, SceneFile::fileOf(entry.path))) << entry.path;
    }
    Paths::setAssetsFolder({});
    Resources::reload();
}

// A step is a count of story flags or the flag it stops before.
// Rooms meet only through the saved state: no two rooms save a step of their stories under one key,
// so a room begins new however far the player got in the others.
TEST(RoomRegistry, NoTwoRoomsSaveAStepUnderOneKey) {
    std::map<std::string, std::string> owner;
    for (const RoomEntry& r : rooms()) {
        if (r.scene == "skeleton") continue;  // the room a new room is copied from, reached by no player
        for (const std::string& flag : r.story()) {
            const std::string key = r.savedKey(flag);
            const auto [at, fresh] = owner.emplace(key, r.scene);
            EXPECT_TRUE(fresh || at->second == r.scene) << key << " is saved by " << at->second << " and " << r.scene;
        }
    }
}

TEST(RoomRegistry, AStepOfTheStoryIsACountOrTheFlagItStopsBefore) {
    const RoomEntry& room = *findRoom("skeleton");
    const Strings story = room.story();
    ASSERT_EQ(story.size(), 7u);
    struct Case {
        std::string step;
        size_t count;
    };
    for (const Case& c : {Case{"", 0}, Case{"0", 0}, Case{"3", 3}, Case{"7", 7}, Case{"itm_coin", 1},
                          Case{"proc_2入力成功", 6}}) {
        std::string error;
        const auto flags = flagsBefore(room, c.step, error);
        ASSERT_TRUE(flags) << c.step << ": " << error;
        EXPECT_EQ(*flags, Strings(story.begin(), story.begin() + static_cast<long>(c.count))) << c.step;
    }
    for (const char* bad : {"8", "-1", "1x", "itm_ghost"}) {
        std::string error;
        EXPECT_FALSE(flagsBefore(room, bad, error)) << bad;
        EXPECT_EQ(error, std::string("no step ") + bad + " in the story of skeleton (0 to 7, or one of its flags)");
    }
}

// Of steps that are ways around each other a begun story takes the first: st0's first bulb goes
// into the first socket, the other bulb into the second.
TEST(RoomRegistry, ABegunStoryTakesOneOfEachGroupOfAlternatives) {
    const RoomEntry& room = *findRoom("st0");
    const Strings story = room.story();
    std::string error;
    const auto all = flagsBefore(room, std::to_string(story.size()), error);
    ASSERT_TRUE(all) << error;
    for (const char* f : {"z_itm_bulb01_つける", "z_itm_bulb02_2_つける", "proc_01_left_fan_入力成功"})
        EXPECT_EQ(std::count(all->begin(), all->end(), f), 1) << f;
    for (const char* f : {"z_itm_bulb02_つける", "z_itm_bulb01_2_つける"})
        EXPECT_EQ(std::count(all->begin(), all->end(), f), 0) << f;
    EXPECT_EQ(all->size(), story.size() - 2);
    // A step is still counted along the whole story.
    const auto before = flagsBefore(room, "proc_6入力成功", error);
    ASSERT_TRUE(before) << error;
    EXPECT_EQ(before->back(), "z_itm_bulb02_2_つける");
}

// Every flag a room names as an alternative is a step of its story.
TEST_P(RoomCheckTest, EveryAlternativeIsAStepOfTheStory) {
    const Strings story = entry().story();
    for (const Strings& group : entry().alternatives()) {
        EXPECT_GE(group.size(), 2u);
        for (const std::string& f : group) EXPECT_NE(std::find(story.begin(), story.end(), f), story.end()) << f;
    }
}

TEST_P(RoomCheckTest, EveryNameTheRoomCanTouchIsInItsScenesAndCatalogues) {
    EXPECT_NE(engine.findEntry(GetParam()), nullptr) << "not in the build list";
    StageScript* room = enter({});
    ASSERT_NE(room, nullptr) << "the room did not set up";
    const StageScript::Named& named = room->named();
    EXPECT_FALSE(named.objects.empty());
    Strings objects, sounds, pictures;
    for (const std::string& n : named.objects)
        if (!SceneObject::Find(n)) objects.push_back(n);
    ASSERT_NE(Audio::player(), nullptr);
    for (const std::string& n : named.sounds)
        if (!Audio::player()->hasItem(n)) sounds.push_back(n);
    for (const std::string& n : named.pictures)
        if (!Resources::hasPicture(n)) pictures.push_back(n);
    EXPECT_TRUE(objects.empty()) << objects.size() << " objects in no scene:" << listed(objects);
    EXPECT_TRUE(sounds.empty()) << "sounds not in the audio catalogue:" << listed(sounds);
    EXPECT_TRUE(pictures.empty()) << "pictures not in the picture catalogue:" << listed(pictures);
    Strings scenes;
    for (const std::string& n : named.scenes)
        if (!engine.findEntry(n)) scenes.push_back(n);
    EXPECT_TRUE(scenes.empty()) << "scenes not in the build list:" << listed(scenes);
}

TEST_P(RoomCheckTest, EveryRedrawBlockIsAStepOfTheStoryAndEveryStepHasABlock) {
    StageScript* room = enter({});
    ASSERT_NE(room, nullptr);
    const Strings story = room->storyOrder();
    EXPECT_EQ(story, entry().story());
    EXPECT_FALSE(story.empty());
    EXPECT_EQ(std::set<std::string>(story.begin(), story.end()).size(), story.size()) << "a flag twice in the story";
    const std::set<std::string> steps(story.begin(), story.end());
    std::set<std::string> drawn;
    Strings outside, undrawn;
    for (const RedrawBlock& b : room->orderedBlocks()) {
        drawn.insert(b.flag);
        if (!steps.count(b.flag)) outside.push_back(b.flag);
    }
    for (const std::string& f : story)
        if (!drawn.count(f)) undrawn.push_back(f);
    EXPECT_TRUE(outside.empty()) << "blocks outside the story:" << listed(outside);
    EXPECT_TRUE(undrawn.empty()) << "story steps with no block:" << listed(undrawn);
}

// The room set up fresh and redrawn with every step of its story saved looks up no missing name.
TEST_P(RoomCheckTest, TheFullRedrawFindsEveryName) {
    ASSERT_NE(enter({}), nullptr);
    ASSERT_NE(enter(entry().story()), nullptr);
    EXPECT_TRUE(SceneObject::見つからない名前().empty()) << "missing:" << *SceneObject::見つからない名前().begin();
    EXPECT_FALSE(Log::contains("画面描画: ブロックが失敗しました"));
}

// The shipped hint document's three texts of each id.
std::map<std::string, std::array<std::string, 3>> shippedHints() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((std::string(RUMOWANA_ASSETS_DIR) + "/server/h.xml").c_str()));
    std::map<std::string, std::array<std::string, 3>> out;
    for (const auto& n : doc.select_nodes("//ヒント")) {
        const pugi::xml_node e = n.node();
        out[e.attribute("項目").value()] = {e.attribute("ヒント1").value(), e.attribute("ヒント2").value(),
                                            e.attribute("ヒント3").value()};
    }
    return out;
}

// Every hint id the room can set (its first one, its steps', its takes' and its locks') has its three
// hints in the document the house server ships: a missing one leaves the hint screen blank.
TEST_P(RoomCheckTest, EveryHintIdTheRoomCanSetHasThreeHints) {
    StageScript* room = enter({});
    ASSERT_NE(room, nullptr);
    const std::set<std::string>& ids = room->named().hints;
    EXPECT_TRUE(ids.count(room->room().firstHint)) << "the first hint id is not noted";
    const auto hints = shippedHints();
    Strings missing;
    for (const std::string& id : ids) {
        const auto found = hints.find(id);
        const bool three = found != hints.end() &&
                           std::none_of(found->second.begin(), found->second.end(), [](const std::string& t) { return t.empty(); });
        if (!three) missing.push_back(id);
    }
    EXPECT_TRUE(missing.empty()) << "hint ids without three hints:" << listed(missing);
}

// The room's hint button opens the hint screen on the room's first hint id, and each unlocked hint
// button shows its text from the document.
TEST_P(RoomCheckTest, TheHintScreenShowsTheFirstHintsThreeTexts) {
    StageScript* room = enter({});
    ASSERT_NE(room, nullptr);
    ASSERT_NE(hint::instance, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((std::string(RUMOWANA_ASSETS_DIR) + "/server/h.xml").c_str()));
    hint::instance->ヒント作成(doc);  // as the download leaves it; nobody listens at the test's server
    const std::string id = room->room().firstHint;
    for (ヒント種類 k : {ヒント種類::ヒント1, ヒント種類::ヒント2, ヒント種類::ヒント3})
        Prefs::setInt(gamefront_hint::開放キー(id, k), 1);
    const TapResult opened = engine.tap("HELPTESTボタン");
    ASSERT_TRUE(opened) << opened.reason;
    for (int i = 0; i < 3; ++i) engine.step();
    GameViews* front = GameViews::Find("UIViews");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->表示中のview名(), "ヒントview");
    TextArea* text = TextArea::Find("ヒントテキスト");
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->textbody.get());
    const auto texts = gamefront_hint::ヒント内容取得(id);
    EXPECT_EQ(texts[0], hint::ヒント文整形(shippedHints()[id][0]));
    EXPECT_EQ(text->textbody->text, texts[0]);
    for (int i : {2, 3, 1}) {
        if (i == 3 && room->room().noThirdHint.count(id)) continue;  // its button is off: the second tells all
        const std::string button = i == 1 ? std::string("ヒントボタン") : "ヒントボタン" + std::to_string(i);
        const TapResult r = engine.tap(button);
        ASSERT_TRUE(r) << button << ": " << r.reason;
        engine.step();
        EXPECT_FALSE(texts[static_cast<size_t>(i - 1)].empty()) << button;
        EXPECT_EQ(text->textbody->text, texts[static_cast<size_t>(i - 1)]) << button;
    }
}

// Captions: texts under a picture of the room's own scene, drawn now (a hidden picture hides its
// caption with it), their line breaks read as spaces.
Strings shownCaptions(Engine& engine, const std::string& scene, const Strings& held) {
    Strings out;
    engine.forEachElement([&](Element& e) {
        auto* text = e.getComponent<Text>();
        const Element* under = e.parent();
        if (!text || !text->drawn() || !under || !under->getComponent<Image>()) return;
        if (!e.scene() || e.scene()->name() != scene) return;
        // An item's close-up ("z_itm_" + X) is read only with the item in hand.
        for (const Element* up = under; up; up = up->parent())
            if (up->getComponent<com::zelkora::adv::GameView>() && up->name().rfind("z_itm_", 0) == 0 &&
                std::find(held.begin(), held.end(), up->name()) == held.end())
                return;
        std::string line;
        for (char c : text->text) line += c == '\n' ? ' ' : c;
        out.push_back(line);
    });
    return out;
}

// Every lock can be solved by reading the room: with the story done up to the lock, a caption on
// screen spells its answer. A room's locks are checked in a few parts, each a test of its own, so
// that no one test enters the room too often.
constexpr int kCaptionParts = 6;

// The parameter is a room's scene and a part: "st0/2".
class CaptionCheckTest : public RoomWorld, public ::testing::WithParamInterface<std::string> {
protected:
    std::string scene() const { return GetParam().substr(0, GetParam().find('/')); }
    int part() const { return std::stoi(GetParam().substr(GetParam().find('/') + 1)); }
    const RoomEntry& entry() const { return *findRoom(scene()); }
    StageScript* enter(const Strings& flags) { return RoomWorld::enter(scene(), flags); }
};

TEST_P(CaptionCheckTest, EveryLocksAnswerIsOnACaptionShownBeforeItOpens) {
    StageScript* room = enter({});
    ASSERT_NE(room, nullptr);
    const std::vector<LockAnswer> locks = room->named().locks;
    for (size_t i = static_cast<size_t>(part()); i < locks.size(); i += kCaptionParts) {
        const LockAnswer& lock = locks[i];
        std::string why;
        const std::string step = lock.key.empty() ? lock.before : lock.key;
        const auto before = flagsBefore(entry(), step, why);
        if (step.empty() || !before) {
            ADD_FAILURE() << lock.lock << ": its key \"" << step << "\" is no step of the story (a lock that saves "
                          << "none names the story flag its clue shows before)";
            continue;
        }
        StageScript* entered = enter(*before);
        ASSERT_NE(entered, nullptr) << lock.lock;
        bool read = false;
        for (const std::string& caption : shownCaptions(engine, scene(), boxItems(*entered->基礎)))
            for (const std::string& r : lock.readings) read = read || caption.find(r) != std::string::npos;
        EXPECT_TRUE(read) << lock.lock << " (" << lock.readings.front() << "): no caption shown before it opens spells it";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomCheckTest, ::testing::ValuesIn(roomScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A few steps of one room's story: a room load costs enough under the sanitizers that a long story
// is tried in parts.
struct StorySteps {
    std::string room;
    size_t first, last;  // steps first to last, both included
};

std::vector<StorySteps> storyParts() {
    constexpr size_t kStepsAPart = 6;
    std::vector<StorySteps> out;
    for (const RoomEntry& r : rooms()) {
        const size_t steps = r.story().size();
        for (size_t first = 0; first <= steps; first += kStepsAPart)
            out.push_back({r.scene, first, std::min(first + kStepsAPart - 1, steps)});
    }
    return out;
}

void PrintTo(const StorySteps& p, std::ostream* os) { *os << p.room << " steps " << p.first << " to " << p.last; }

class StoryStepsTest : public RoomWorld, public ::testing::WithParamInterface<StorySteps> {};

// A story begun at any step is one play reaches: the room sets up from it with no error logged
// (the item box complains of an item handed out twice or taken that it never held).
TEST_P(StoryStepsTest, ABegunStoryLogsNoError) {
    const StorySteps& part = GetParam();
    const RoomEntry& room = *findRoom(part.room);
    const Strings story = room.story();
    for (size_t step = part.first; step <= part.last; ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + (step < story.size() ? " (before " + story[step] + ")" : ""));
        std::string error;
        const auto flags = flagsBefore(room, std::to_string(step), error);
        ASSERT_TRUE(flags) << error;
        Log::clear();
        ASSERT_NE(enter(part.room, *flags), nullptr);
        EXPECT_EQ(loggedErrors(), Strings{});
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, StoryStepsTest, ::testing::ValuesIn(storyParts()),
                         [](const ::testing::TestParamInfo<StorySteps>& info) {
                             return info.param.room + "_steps_" + std::to_string(info.param.first) + "_to_" +
                                    std::to_string(info.param.last);
                         });

std::vector<std::string> roomParts() {
    std::vector<std::string> out;
    for (const std::string& room : roomScenes())
        for (int k = 0; k < kCaptionParts; ++k) out.push_back(room + "/" + std::to_string(k));
    return out;
}

INSTANTIATE_TEST_SUITE_P(Rooms, CaptionCheckTest, ::testing::ValuesIn(roomParts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             name[name.find('/')] = '_';
                             return name;
                         });

}  // namespace
