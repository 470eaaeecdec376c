/*
 * Spells a lock's answer in the forms a caption may use, for comparing with a room's texts.
 */
#include "stages/template/LockAnswer.h"

namespace stagekit {

namespace {

template <class Word>
std::string spelled(const std::vector<int>& answer, Word word) {
    std::string out;
    for (int a : answer) out += (out.empty() ? "" : "・") + word(a);
    return out;
}

}  // namespace

std::vector<std::string> answerReadings(const std::vector<int>& answer, int buttons,
                                        const std::vector<std::string>& clues) {
    std::vector<std::string> out{spelled(answer, [](int a) { return std::to_string(a); })};
    // For two buttons, the answer {1, 2} reads "1・2" and also "左・右"; the row's own clues follow.
    if (buttons == 2) out.push_back(spelled(answer, [](int a) { return std::string(a == 1 ? "左" : "右"); }));
    out.insert(out.end(), clues.begin(), clues.end());
    return out;
}

}  // namespace stagekit
