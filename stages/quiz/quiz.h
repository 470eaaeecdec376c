#pragma once
#include <memory>
#include <string>
#include <vector>

#include "stages/Rooms.h"
#include "stages/template/StageScript.h"
#include "stages/template/Step.h"

// The quiz stages: one view with a question, one to four picture wheels turned by taps, an OK
// button, a right-answer mark, the answer close-up to look at or not, and a clear button. Each stage
// is a row of values over the one template below; it keeps no progress, so it has no story and no
// redraw blocks, hides the item box and binds no hint button.
namespace quiz {

struct QuizRow {
    int stage = 0;            // written under "ステージ"; its scene and class are "st" + stage
    int wheels = 0;           // 1 to 4
    std::vector<int> faces;   // the order a tap tests a wheel's faces; each is followed by the next, the last by the first
    std::vector<int> answer;  // the face each wheel must show, wheel 1 first
    stagekit::Step ending;    // the clear button's screen: the joint screen, or the all-clear after the last
};

// Stages 6 to 15, in stage order.
const std::vector<QuizRow>& quizRows();
// The row of a stage; throws std::out_of_range for a stage that is no quiz.
const QuizRow& quizRow(int stage);

std::string wheelZone(int wheel);            // "透明_q_" + wheel
std::string faceName(int wheel, int face);   // "qest" + wheel + "_" + face
std::vector<std::string> wheelZones(const QuizRow& row);

// The steps of the template's handlers, for a row.
stagekit::Steps turnSteps(const QuizRow& row, int wheel);
stagekit::Steps okSteps(const QuizRow& row);
stagekit::Steps questionSteps();
stagekit::Steps lookSteps();
stagekit::Steps readySteps();  // don't look, and close the answer
stagekit::Steps clearSteps(const QuizRow& row);

// The template. Set-up, in order: the one view "bg01" with its order list, "ステージ", the zones,
// the item box off; the redraw only starts the music: faces, mark and zones start as the scene
// holds them.
class QuizStage : public stagekit::StageScript {
public:
    // The order list handed to "Views", the same list at every show.
    std::shared_ptr<std::vector<std::string>> gameview順序1 = orderList("bg01");

    explicit QuizStage(const QuizRow& row);
    const QuizRow& row() const { return row_; }

protected:
    stagekit::Bindings bindings() override;
    stagekit::RedrawBlocks redrawBlocks() override { return {}; }
    void beforeSetup() override;
    void beforeHint() override;

private:
    const QuizRow& row_;
};

// One class a stage, each only its row.
template <int N>
class quizStage final : public QuizStage {
public:
    quizStage() : QuizStage(quizRow(N)) {}
};

// The quiz stages for the scene reader, each under its scene's name.
const std::vector<stagekit::RoomEntry>& quizStages();

}  // namespace quiz

using st6 = quiz::quizStage<6>;
using st7 = quiz::quizStage<7>;
using st8 = quiz::quizStage<8>;
using st9 = quiz::quizStage<9>;
using st10 = quiz::quizStage<10>;
using st11 = quiz::quizStage<11>;
using st12 = quiz::quizStage<12>;
using st13 = quiz::quizStage<13>;
using st14 = quiz::quizStage<14>;
using st15 = quiz::quizStage<15>;
