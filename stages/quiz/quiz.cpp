#include "stages/quiz/quiz.h"

#include <stdexcept>
#include <utility>

#include "stages/template/DialLock.h"

using namespace stagekit;

namespace quiz {

namespace {

constexpr const char* kView = "bg01";
constexpr const char* kMusic = "bgm_grandpa";

std::vector<int> zeroToNine() {
    std::vector<int> f;
    for (int i = 0; i <= 9; ++i) f.push_back(i);
    return f;
}

}  // namespace

const std::vector<QuizRow>& quizRows() {
    // stage, wheels, check order, answer, ending
    static const std::vector<QuizRow> rows{
        {6, 1, ordinaryFaces(7), {6}, Step::jointScreen()},
        {7, 2, zeroToNine(), {1, 3}, Step::jointScreen()},
        {8, 3, digitFaces(), {6, 3, 0}, Step::jointScreen()},
        {9, 2, digitFaces(), {7, 5}, Step::jointScreen()},
        {10, 2, digitFaces(), {0, 4}, Step::jointScreen()},
        {11, 4, digitFaces(), {3, 8, 9, 5}, Step::jointScreen()},
        {12, 3, digitFaces(), {3, 0, 7}, Step::jointScreen()},
        {13, 4, digitFaces(), {2, 6, 9, 8}, Step::jointScreen()},
        {14, 2, digitFaces(), {5, 7}, Step::jointScreen()},
        {15, 3, digitFaces(), {7, 7, 7}, Step::allClear()},
    };
    return rows;
}

const QuizRow& quizRow(int stage) {
    for (const QuizRow& r : quizRows())
        if (r.stage == stage) return r;
    throw std::out_of_range("no quiz stage " + std::to_string(stage));
}

std::string wheelZone(int wheel) { return "透明_q_" + std::to_string(wheel); }
std::string faceName(int wheel, int face) { return "qest" + std::to_string(wheel) + "_" + std::to_string(face); }

std::vector<std::string> wheelZones(const QuizRow& row) {
    std::vector<std::string> out;
    for (int k = 1; k <= row.wheels; ++k) out.push_back(wheelZone(k));
    return out;
}

// ---------------------------------------------------------------- the handlers' steps

Steps turnSteps(const QuizRow& row, int wheel) {
    // The first visible face in check order moves on to the next; no face visible: only the sound.
    Steps walk;
    const auto& f = row.faces;
    for (size_t i = f.size(); i-- > 0;) {
        const std::string face = faceName(wheel, f[i]), next = faceName(wheel, f[(i + 1) % f.size()]);
        walk = {Step::when(Condition::shown(face), {Step::hide(face), Step::show(next)}, std::move(walk))};
    }
    return join({{Step::closeLine(), Step::sound("push")}, walk});
}

Steps okSteps(const QuizRow& row) {
    // Tested once, at the tap; the wheels still turn during the wait and go off after it.
    Steps solved = join({{Step::off(kCloseButton), Step::off("透明_ok"), Step::off("透明_問題up"), Step::wait(0.1),
                          Step::sound("true"), Step::show("seikai")},
                         offAll(wheelZones(row)),
                         {Step::on("透明_見る"), Step::on("透明_見ない")}});
    // Wheel 1 first: the first answer face not shown ends it with "false".
    for (size_t k = row.answer.size(); k-- > 0;)
        solved = {Step::when(Condition::shown(faceName(static_cast<int>(k) + 1, row.answer[k])), std::move(solved),
                             {Step::sound("false")})};
    return join({{Step::closeLine()}, solved});
}

Steps questionSteps() { return {Step::closeLine(), Step::replaceKeepingButton("up_qest")}; }

// The answer stays open without the shell's close button; "透明_閉じる3" closes it.
Steps lookSteps() { return {Step::closeLine(), Step::closeKeepingButton(), Step::replace("up_answer")}; }

Steps readySteps() { return {Step::closeLine(), Step::closeKeepingButton(), Step::wait(0.5), Step::on("透明_オールクリア")}; }

Steps clearSteps(const QuizRow& row) { return {Step::sound("clear"), row.ending}; }

// ---------------------------------------------------------------- the template

QuizStage::QuizStage(const QuizRow& row)
    // No first hint id: the hint buttons are left alone.
    : StageScript(RoomInfo{.stage = std::to_string(row.stage), .firstView = {Step::music(kMusic)}, .hintButton = false}),
      row_(row) {}

void QuizStage::beforeSetup() { showWall(kView); }

// The last switch of the set-up, before the redraw.
void QuizStage::beforeHint() { setActive("アイテムボックス", false); }

Bindings QuizStage::bindings() {
    noteObject(kView);
    noteObject("アイテムボックス");
    Bindings b{scripted({.zone = "透明_オールクリア", .steps = clearSteps(row_), .plain = true}),
               scripted({.zone = "透明_閉じる3", .steps = readySteps()}),
               scripted({.zone = "透明_問題up", .steps = questionSteps(), .plain = true})};
    for (int k = 1; k <= row_.wheels; ++k)
        append(b, scripted({.zone = wheelZone(k), .steps = turnSteps(row_, k), .plain = true}));
    append(b, scripted({.zone = "透明_ok", .steps = okSteps(row_)}));
    append(b, scripted({.zone = "透明_見ない", .steps = readySteps()}));
    append(b, scripted({.zone = "透明_見る", .steps = lookSteps(), .plain = true}));
    return b;
}

// ---------------------------------------------------------------- registration

namespace {

template <int... N>
std::vector<RoomEntry> entries(std::integer_sequence<int, N...>) {
    return {roomEntry<quizStage<N + 6>>("st" + std::to_string(N + 6))...};
}

}  // namespace

const std::vector<RoomEntry>& quizStages() {
    static const std::vector<RoomEntry> all = entries(std::make_integer_sequence<int, 10>());
    return all;
}

}  // namespace quiz
