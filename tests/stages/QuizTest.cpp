#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "framework/view/GameViews.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "shell/stage/gamebase.h"
#include "stages/StageTypes.h"
#include "stages/quiz/quiz.h"
#include "tests/support/StageWorld.h"

using namespace platform;
using namespace quiz;
using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;
using com::zelkora::adv::GameViews;
using com::zelkora::adv::SceneObject;
using Strings = std::vector<std::string>;

namespace {

// The ten rows as the stages are asked to be: wheels, the faces in the order a tap tests them, the
// answer, and whether the clear ends the game.
struct Expected {
    int stage, wheels;
    std::vector<int> order, answer;
    bool last;
};
const std::vector<int> kOneToSeven{1, 2, 3, 4, 5, 6, 7};
const std::vector<int> kZeroFirst{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kZeroLast{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
const std::vector<Expected> kStages{
    {6, 1, kOneToSeven, {6}, false},        {7, 2, kZeroFirst, {1, 3}, false},
    {8, 3, kZeroLast, {6, 3, 0}, false},    {9, 2, kZeroLast, {7, 5}, false},
    {10, 2, kZeroLast, {0, 4}, false},      {11, 4, kZeroLast, {3, 8, 9, 5}, false},
    {12, 3, kZeroLast, {3, 0, 7}, false},   {13, 4, kZeroLast, {2, 6, 9, 8}, false},
    {14, 2, kZeroLast, {5, 7}, false},      {15, 3, kZeroLast, {7, 7, 7}, true},
};

// The shipped quiz scenes over the shipped environment and shell.
class QuizTest : public testsupport::StageWorld {
protected:
    void SetUp() override {
        registerStageTypes();
        Log::clear();
        openShippedWorld();
    }

    QuizStage* enter(int stage) {
        GameStat::allclear();
        GameStat::set値("最終クリア", "5");
        if (auto* p = Audio::player()) p->clearCalls();
        SceneObject::見つからない名前を記録(true);
        const std::string scene = "st" + std::to_string(stage);
        QuizStage* before = room(scene);
        const Handle<QuizStage> earlier = before ? handleOf(before) : Handle<QuizStage>{};
        GameEnv::シーン移動(scene);
        for (int i = 0; i < 20; ++i) {
            engine.step();
            QuizStage* r = earlier.get() ? nullptr : room(scene);
            if (r && r->isSetUp()) return r;
        }
        return nullptr;
    }
    QuizStage* room(const std::string& scene) const {
        Element* e = engine.findActive(scene);
        return e ? e->getComponent<QuizStage>() : nullptr;
    }
    void setShown(const std::string& name, bool b) {
        auto* so = SceneObject::Find(name);
        ASSERT_NE(so, nullptr) << name;
        so->set表示可(b, false);
    }
    Strings shownFaces(int wheel) const {
        Strings out;
        for (int f = 0; f <= 9; ++f)
            if (shown(faceName(wheel, f))) out.push_back(faceName(wheel, f));
        return out;
    }
    Strings played() const { return playedSounds(); }
    // The bound handler, for a zone that a close-up covers on the screen.
    void call(const std::string& name) {
        auto* so = SceneObject::Find(name);
        ASSERT_TRUE(so && so->getOnClick()) << name;
        so->getOnClick()();
    }
    void tapAndSettle(const std::string& name) {
        tap(name);
        engine.stepSeconds(0.7);
    }
    std::string front() const {
        auto* v = GameViews::Find("UIViews");
        return v ? v->現在のview名 : "";
    }
};

TEST(QuizRows, EachStageHasItsWheelsFaceOrderAnswerAndEnding) {
    ASSERT_EQ(quizRows().size(), kStages.size());
    for (size_t i = 0; i < kStages.size(); ++i) {
        const Expected& x = kStages[i];
        const QuizRow& row = quizRows()[i];
        SCOPED_TRACE("st" + std::to_string(x.stage));
        EXPECT_EQ(row.stage, x.stage);
        EXPECT_EQ(&quizRow(x.stage), &row);
        EXPECT_EQ(row.wheels, x.wheels);
        EXPECT_EQ(row.faces, x.order);
        EXPECT_EQ(row.answer, x.answer);
        EXPECT_EQ(row.ending, x.last ? stagekit::Step::allClear() : stagekit::Step::jointScreen());
        EXPECT_EQ(quizStages()[i].scene, "st" + std::to_string(x.stage));
    }
    EXPECT_THROW(quizRow(5), std::out_of_range);
}

// Each stage over its shipped scene: the set-up, the start state, every wheel turning through its
// faces in its order and back, a wrong answer, the right one, the choice and the clear's ending.
TEST_F(QuizTest, EveryStagePlaysFromItsStartStateToItsEnding) {
    for (const Expected& x : kStages) {
        const std::string scene = "st" + std::to_string(x.stage);
        SCOPED_TRACE(scene);
        QuizStage* r = enter(x.stage);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->基礎->Views->現在のview名, "bg01");
        EXPECT_EQ(r->基礎->Views->順番, r->gameview順序1);
        EXPECT_EQ(GameStat::get値("ステージ", ""), std::to_string(x.stage));
        EXPECT_FALSE(active("アイテムボックス"));
        EXPECT_EQ(played(), Strings{"bgm_grandpa"});
        EXPECT_TRUE(Audio::player()->isLooping("bgm_grandpa"));
        for (const std::string& n : r->named().objects) EXPECT_NE(SceneObject::Find(n), nullptr) << n;
        for (const std::string& n : r->named().sounds) EXPECT_TRUE(Audio::player()->hasItem(n)) << n;
        EXPECT_EQ(r->named().sounds, (std::set<std::string>{"bgm_grandpa", "clear", "false", "push", "true"}));
        EXPECT_TRUE(SceneObject::見つからない名前().empty()) << *SceneObject::見つからない名前().begin();

        // The scene holds exactly the row's wheels and faces, one face of each showing.
        EXPECT_EQ(SceneObject::Find(wheelZone(x.wheels + 1)), nullptr);
        for (int k = 1; k <= x.wheels; ++k) {
            EXPECT_TRUE(active(wheelZone(k))) << k;
            for (int f = 0; f <= 9; ++f) {
                const bool has = std::find(x.order.begin(), x.order.end(), f) != x.order.end();
                EXPECT_EQ(SceneObject::Find(faceName(k, f)) != nullptr, has) << faceName(k, f);
            }
            ASSERT_EQ(shownFaces(k).size(), 1u) << k;
        }
        EXPECT_FALSE(shown("seikai"));
        for (const char* off : {"透明_見る", "透明_見ない", "透明_オールクリア"}) EXPECT_FALSE(active(off)) << off;
        EXPECT_TRUE(active("透明_ok"));
        EXPECT_TRUE(active("透明_問題up"));

        // A tap walks the order, the last face followed by the first; a whole round comes back.
        for (int k = 1; k <= x.wheels; ++k) {
            const std::string start = shownFaces(k)[0];
            size_t at = 0;
            while (faceName(k, x.order[at]) != start) ++at;
            for (size_t t = 1; t <= x.order.size(); ++t) {
                tap(wheelZone(k));
                EXPECT_EQ(shownFaces(k), Strings{faceName(k, x.order[(at + t) % x.order.size()])}) << t;
            }
        }

        // Wheel 1 one face off the answer, the rest right: wrong, and nothing else changes.
        for (int k = 1; k <= x.wheels; ++k) {
            for (int f : x.order) setShown(faceName(k, f), false);
            setShown(faceName(k, x.answer[k - 1]), true);
        }
        tap(wheelZone(1));
        Audio::player()->clearCalls();
        tapAndSettle("透明_ok");
        EXPECT_EQ(played(), Strings{"false"});
        EXPECT_FALSE(shown("seikai"));
        EXPECT_TRUE(active("透明_ok"));
        EXPECT_TRUE(active(wheelZone(1)));

        // Turned on round to the answer: right.
        for (size_t t = 1; t < x.order.size(); ++t) tap(wheelZone(1));
        Audio::player()->clearCalls();
        tapAndSettle("透明_ok");
        EXPECT_EQ(played(), Strings{"true"});
        EXPECT_TRUE(shown("seikai"));
        for (const char* off : {"閉じるボタン", "透明_ok", "透明_問題up"}) EXPECT_FALSE(active(off)) << off;
        for (int k = 1; k <= x.wheels; ++k) EXPECT_FALSE(active(wheelZone(k))) << k;
        EXPECT_TRUE(active("透明_見る"));
        EXPECT_TRUE(active("透明_見ない"));
        EXPECT_FALSE(active("透明_オールクリア"));

        tapAndSettle("透明_見ない");
        EXPECT_TRUE(active("透明_オールクリア"));
        EXPECT_EQ(GameStat::get値("最終クリア", ""), "5");
        Audio::player()->clearCalls();
        tap("透明_オールクリア");
        EXPECT_EQ(played(), Strings{"clear"});
        EXPECT_EQ(front(), x.last ? "オールクリアview" : "ジョイント待ちview");
        EXPECT_EQ(GameStat::get値("最終クリア", ""), std::to_string(x.stage));
        EXPECT_EQ(GameStat::get値("ステージ", ""), std::to_string(x.stage));
        // The stage writes nothing else: the clear record is the shell's.
        EXPECT_EQ(GameStat::instance->ToString(),
                  "最終クリア[" + std::to_string(x.stage) + "]\nステージ[" + std::to_string(x.stage) + "]\n");
        engine.step();
    }
    EXPECT_FALSE(Log::contains("StageScript:"));
}

// How a tap walks a wheel when the faces shown are not one: the check order decides.
TEST_F(QuizTest, TheCheckOrderDecidesWhichOfSeveralFacesTurns) {
    struct Case {
        int stage;
        std::vector<int> shownBefore, shownAfter;
    };
    const Case cases[] = {
        {7, {0, 5}, {1, 5}},  // 0 is tested first
        {8, {0, 5}, {0, 6}},  // 0 is tested last
        {15, {0, 5}, {0, 6}},
        {8, {9}, {0}},
        {7, {9}, {0}},
        {6, {7}, {1}},
        {8, {3, 4}, {4}},  // the next face already shows: it stays as it was
        {8, {}, {}},       // none shows: the sound alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("st" + std::to_string(c.stage));
        ASSERT_NE(enter(c.stage), nullptr);
        const int wheel = c.stage == 6 ? 1 : 2;
        for (int f : quizRow(c.stage).faces) setShown(faceName(wheel, f), false);
        for (int f : c.shownBefore) setShown(faceName(wheel, f), true);
        Audio::player()->clearCalls();
        tap(wheelZone(wheel));
        EXPECT_EQ(played(), Strings{"push"});
        Strings want;
        for (int f : c.shownAfter) want.push_back(faceName(wheel, f));
        std::sort(want.begin(), want.end());
        Strings got = shownFaces(wheel);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
}

// Only the answer faces count; a wrong answer may be tried at once, again and again.
TEST_F(QuizTest, OkTestsOnlyTheAnswerFacesAndAWrongAnswerChangesNothing) {
    ASSERT_NE(enter(7), nullptr);
    for (int i = 0; i < 3; ++i) {
        Audio::player()->clearCalls();
        tapAndSettle("透明_ok");
        EXPECT_EQ(played(), Strings{"false"});
    }
    EXPECT_TRUE(active("透明_ok"));
    EXPECT_TRUE(active("透明_問題up"));
    EXPECT_FALSE(active("透明_見る"));
    setShown("qest1_1", true);
    setShown("qest2_3", true);
    setShown("qest2_8", true);  // another face of wheel 2 as well
    tapAndSettle("透明_ok");
    EXPECT_TRUE(shown("seikai"));
}

// The wheels still turn in the wait after a right answer, and go off when it ends.
TEST_F(QuizTest, TheWheelsTurnDuringTheWaitAfterARightAnswer) {
    ASSERT_NE(enter(6), nullptr);
    setShown("qest1_1", false);
    setShown("qest1_6", true);
    tap("透明_ok");
    engine.step();
    EXPECT_FALSE(shown("seikai"));
    EXPECT_FALSE(active("透明_ok"));
    tap("透明_q_1");
    EXPECT_TRUE(shown("qest1_7"));
    engine.stepSeconds(0.2);
    EXPECT_TRUE(shown("seikai"));
    EXPECT_FALSE(active("透明_q_1"));
}

// Looking at the answer over the open question closes the question first; the answer shows without
// the shell's close button, and its own zone closes it; the clear button comes 0.5 s later, and a
// second choice while it is live only switches it on again.
TEST_F(QuizTest, TheAnswerCloseUpAndTheClearButtonsWait) {
    QuizStage* r = enter(9);
    ASSERT_NE(r, nullptr);
    tap("透明_問題up");
    EXPECT_EQ(r->基礎->UpViews->現在のview名, "up_qest");
    EXPECT_TRUE(active("閉じるボタン"));
    call("透明_問題up");  // already the close-up shown: nothing changes
    EXPECT_EQ(r->基礎->UpViews->現在のview名, "up_qest");
    // The answer taken while the question is open (as a tap that reached OK would).
    setShown("qest1_1", false);
    setShown("qest1_7", true);
    setShown("qest2_1", false);
    setShown("qest2_5", true);
    r->基礎->UpViews->hide();
    tapAndSettle("透明_ok");
    EXPECT_FALSE(engine.tap("透明_問題up"));  // off after a right answer
    r->基礎->UpViews->show("up_qest", false);
    call("透明_見る");
    EXPECT_EQ(r->基礎->UpViews->現在のview名, "up_answer");
    EXPECT_TRUE(r->基礎->UpViews->views.empty());
    EXPECT_FALSE(active("閉じるボタン"));
    tap("透明_閉じる3");
    EXPECT_EQ(r->基礎->UpViews->現在のview名, "");
    engine.stepSeconds(0.4);
    EXPECT_FALSE(active("透明_オールクリア"));
    engine.stepSeconds(0.2);
    EXPECT_TRUE(active("透明_オールクリア"));
    tap("透明_見る");
    tapAndSettle("透明_閉じる3");
    EXPECT_TRUE(active("透明_オールクリア"));
    EXPECT_EQ(front(), "");
}

// Entering again starts from the scene's start state and writes the stage again; a clear of a
// stage below the last clear leaves the record as it was.
TEST_F(QuizTest, NothingOfTheQuestionIsKeptAndAnOldClearKeepsTheRecord) {
    ASSERT_NE(enter(10), nullptr);
    tap("透明_q_1");
    ASSERT_NE(enter(10), nullptr);
    EXPECT_EQ(shownFaces(1), Strings{"qest1_1"});
    GameStat::set値("最終クリア", "12");
    setShown("qest1_1", false);
    setShown("qest1_0", true);
    tap("透明_q_2");
    tap("透明_q_2");
    tap("透明_q_2");
    tapAndSettle("透明_ok");
    tapAndSettle("透明_見ない");
    tap("透明_オールクリア");
    EXPECT_EQ(GameStat::get値("最終クリア", ""), "12");
    EXPECT_EQ(front(), "ジョイント待ちview");
}

}  // namespace
