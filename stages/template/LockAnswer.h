#pragma once
#include <string>
#include <vector>

namespace stagekit {

// A lock's answer as a player reads it in the room, for the room check: every lock must be
// solvable from a caption of the room's scene.
struct LockAnswer {
    std::string lock;                   // "dial lock 05", "sequence lock 18"
    std::string key;                    // the saved key of its right answer (empty: none)
    std::vector<int> answer;            // the faces, switches or buttons, first first
    std::vector<std::string> readings;  // the texts that spell the answer
    std::string before = {};            // with no key: the story step (a flag or a count) its clue shows at
};

// The ways a caption spells an answer: the numbers joined by "・" (a dial's face number, a switch
// 1 or 0, a button counted from the left), for a lock of two buttons also 左 and 右, and the
// captions the lock's row names as its clues.
std::vector<std::string> answerReadings(const std::vector<int>& answer, int buttons = 0,
                                        const std::vector<std::string>& clues = {});

}  // namespace stagekit
