#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sequence.h"
#include "stages/template/Handler.h"
#include "stages/template/LockNaming.h"
#include "stages/template/Step.h"

namespace stagekit {

class StageScript;

// One row of a room's dial-lock catalogue. A switch lock is the same row with switches for dials:
// each switch a picture that its zone shows or hides, the answer 1 for on and 0 for off, no faces.
struct DialLockRow {
    int lock = 0;             // NN
    int dials = 0;            // dials, or switches
    std::vector<int> faces = {};   // face order, the same for every dial of the lock; none for switches
    std::vector<int> answer = {};  // the face each dial must show (or switch on 1, off 0), dial 1 first
    std::string key = {};          // stored as "true" by a right answer
    LockNaming naming = {};        // required: the room's names of this lock
    double answerPause = 1.3;
    Steps opening = {};            // after the close-up has closed and closePause: reveal and end
    Steps redraw = {};        // empty: the lock zone off, then what the opening leaves behind
    double closePause = 1.3;
    std::vector<std::string> alsoOff = {};  // switched off after the lock zone by a right answer (a door)
    bool switches = false;
    bool turnClosesLine = false;  // a turn closes the dialogue line before its sound
    // Captions that give the answer where the room writes it its own way (a pattern of marks, a
    // code to work out): the room check takes any of them as the answer read.
    std::vector<std::string> clues = {};
    std::string clueBefore = {};  // a lock that saves no key: the story step (a flag or a count) its clue shows at
};

// Faces "01" .. k, and the digit dial's "01" .. "09", "00".
std::vector<int> ordinaryFaces(int k);
std::vector<int> digitFaces();

// The common opening: lids hidden, pictures shown, 0.5 s, then the close button and the zones on.
Steps commonOpening(const std::vector<std::string>& lids, const std::vector<std::string>& shown,
                    const std::vector<std::string>& zones);

// A dial lock: its dial turns, its confirm sequence and the redraw of its solved state. Copies
// share one state, so the handlers stay valid however the room stores its locks.
class DialLock {
public:
    // Throws std::invalid_argument naming the lock and what is wrong with its row.
    DialLock(DialLockRow row, StageScript& room);

    // The dial zones in dial order (plain handlers), then the confirm button (its sequence).
    Bindings bindings() const;
    // Flag: the lock's key.
    RedrawBlock redrawBlock() const;

    void turn(int dial) const;
    platform::Sequence confirm() const;
    void replay() const;

    const DialLockRow& row() const;
    const LockNaming& naming() const;
    std::string faceName(int dial, int face) const;
    // A switch's picture; for a dial, its face's.
    std::string switchName(int dial) const;

    // The steps the redraw of the solved lock replays.
    Steps redrawSteps() const;

    // What is wrong with a row, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const DialLockRow& row);

private:
    struct State;
    std::shared_ptr<const State> s_;
    static platform::Sequence confirmRun(std::shared_ptr<const State> s);
};

}  // namespace stagekit
