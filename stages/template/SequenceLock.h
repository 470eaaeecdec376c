#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Element.h"
#include "platform/Sequence.h"
#include "stages/template/Handler.h"
#include "stages/template/LockNaming.h"
#include "stages/template/Step.h"

namespace stagekit {

class StageScript;

// A lever in place of buttons: its positions are pictures, one shown at a time; button 1 moves it
// one position toward position 1, button 2 toward the last. A move it cannot make is no press, nor
// is a move while a wrong answer puts the lever back.
struct Lever {
    std::vector<std::string> positions;  // position 1 first
    double resetPause = 0.3;             // the standard wrong answer: this long before the lever goes back
};

// One row of a room's sequence-lock catalogue. The first nine fields give the standard lock
// (st0's): flash covers, every button zone off and the close-up closed on a right answer, a lid and
// an item behind it, the red cover on a wrong one. The others change it where a room's lock differs.
struct SequenceLockRow {
    int lock = 0;             // NN
    int buttons = 0;          // button zones and highlights 1 .. buttons
    std::vector<int> answer = {};  // the button that slots 1 .. n must hold; the check runs at slot n
    double highlight = 0.1;   // seconds a press stays acknowledged
    std::string key = {};          // stored as "true" by a right answer; only a lock with its own `right` may lack one
    std::string lid = {};          // hidden by the reveal
    std::string itemPicture = {};  // shown by the reveal; empty when the lock reveals no picture
    std::string itemZone = {};     // switched on at the end: the item's take, or a look-closer
    LockNaming naming = {};        // required: the room's names of this lock

    // After the close and 1.3 s; empty: the lid hidden, the item shown, 0.5 s, the item zone and the
    // close button on.
    Steps opening = {};
    // The whole right answer after "true" and the key; empty: the close button, the lock zone and
    // (unless buttonsStayOn) every button zone off, 1.3 s, the close, 1.3 s, the opening.
    Steps right = {};
    // The wrong answer, after the count has started over; empty: "false", every button zone off and
    // the red cover shown, 0.1 s, then back. A lever's: "false", resetPause, the lever to position 1.
    Steps wrong = {};
    // Per button, what a press shows before its value is stored; empty: its main zone off and its
    // flash cover shown for `highlight` s.
    std::vector<Steps> press = {};
    // Per button, after the value is stored; empty: its main zone on.
    std::vector<Steps> back = {};
    bool backAfterCheck = true;  // false: the press that starts the check leaves the zones as they are
    // Per button, further zones that press it (their handler is the button's own).
    std::vector<std::vector<std::string>> alsoZones = {};
    bool buttonsStayOn = false;  // the standard right answer leaves the button zones on
    // The lock zone's steps, after which the count starts over; empty: the close-up pushed (a lever's
    // closes the dialogue line first).
    Steps open = {};
    // Empty: the lock zone off, then what the opening (or the row's right answer) leaves behind.
    Steps redraw = {};
    Lever lever = {};  // positions given: a lever lock of two buttons with plain handlers
    // Captions that give the answer where the room writes it its own way (arrows, a lever's path):
    // the room check takes any of them as the answer read.
    std::vector<std::string> clues = {};
    std::string clueBefore = {};  // a lock that saves no key: the story step (a flag or a count) its clue shows at

    bool isLever() const { return !lever.positions.empty(); }
};

// A keypad, a path of presses or a lever: the lock zone that starts its count, one press per
// button (a timed sequence, or for a lever a plain move), the check, and the redraw of its solved
// state. Copies share one state, so the handlers stay valid however the room stores its locks.
//
// Overlapping presses (a tap while another press still shows its highlight) are made safe: each
// press keeps the slot it was counted into, the check runs once the last press of the attempt has
// written its slot, and a press is ignored outright while an attempt's presses are all in but not
// yet checked, or when its slot would lie past the buffer. Presses that do not overlap run the
// steps unchanged.
class SequenceLock {
public:
    static constexpr int kSlots = 90;  // slot 0 is a spare in front of the first press
    using Buffer = std::array<int32_t, kSlots>;
    // Runs last in a right answer's sequence, after its steps.
    using AfterOpen = std::function<void()>;

    // The check sequence runs on the room's element. Throws std::invalid_argument naming the lock
    // and what is wrong with its row.
    SequenceLock(SequenceLockRow row, StageScript& room, AfterOpen afterOpen = {});

    // The lock zone (plain: open and zero the counter), then the button zones in button order,
    // each followed by its further zones (press sequences; a lever's moves are plain).
    Bindings bindings() const;
    // Flag: the lock's key. A lock that saves none (a path whose outcome ends the room) has nothing
    // to redraw: rooms leave its block out.
    RedrawBlock redrawBlock() const;
    bool savesKey() const { return !row().key.empty(); }

    void open() const;
    platform::Sequence press(int button) const;
    // A lever's move; false when the lever cannot make it.
    bool move(int button) const;
    // The check; the press that completes an attempt starts it on the room.
    platform::Sequence 入力成功() const;
    void replay() const;

    const Buffer& 配列() const;
    int32_t 入力テキスト0() const;
    const SequenceLockRow& row() const;
    const LockNaming& naming() const;

    // Every zone that presses button k, its main zone first; and all of them, button 1 first.
    std::vector<std::string> zonesOf(int button) const;
    std::vector<std::string> allZones() const;
    // The steps the lock runs, as the row gives them or as they are derived.
    Steps pressSteps(int button) const;
    Steps backSteps(int button) const;
    Steps rightSteps() const;
    Steps wrongSteps() const;
    Steps redrawSteps() const;

    // What is wrong with a row, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const SequenceLockRow& row);

private:
    struct State;
    std::shared_ptr<State> s_;
    static platform::Sequence pressRun(std::shared_ptr<State> s, int button);
    static platform::Sequence checkRun(std::shared_ptr<State> s);
};

}  // namespace stagekit
