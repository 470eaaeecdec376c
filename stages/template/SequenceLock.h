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

namespace stagekit {

class StageScript;

// One row of a room's sequence-lock catalogue.
struct SequenceLockRow {
    int lock = 0;             // NN
    int buttons = 0;          // button zones and highlights 1 .. buttons
    std::vector<int> answer;  // the button that slots 1 .. n must hold
    double highlight = 0.1;   // seconds a press stays acknowledged
    std::string key;          // stored as "true" by a right answer
    std::string lid;          // hidden by the reveal
    std::string itemPicture;  // shown by the reveal; empty when the lock reveals no picture
    std::string itemZone;     // switched on at the end: the item's take, or a look-closer
    LockNaming naming;        // required: the room's names of this lock
};

// A keypad: the look-closer that starts its count, one press sequence per button, the check, and
// the redraw of its solved state. Copies share one state, so the handlers stay valid however the
// room stores its locks.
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
    // Runs last in a right answer's sequence, after the item zone and the close button are on.
    using AfterOpen = std::function<void()>;

    // The check sequence runs on the room's element. Throws std::invalid_argument naming the lock
    // and what is wrong with its row.
    SequenceLock(SequenceLockRow row, StageScript& room, AfterOpen afterOpen = {});

    // The lock zone (plain: look closer and zero the counter), then the button zones in button
    // order (their press sequences).
    Bindings bindings() const;
    // Flag: the lock's key.
    RedrawBlock redrawBlock() const;

    void open() const;
    platform::Sequence press(int button) const;
    // The check; the press that completes an attempt starts it on the room.
    platform::Sequence 入力成功() const;
    void replay() const;

    const Buffer& 配列() const;
    int32_t 入力テキスト0() const;
    const SequenceLockRow& row() const;
    const LockNaming& naming() const;

    // What is wrong with a row, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const SequenceLockRow& row);

private:
    struct State;
    std::shared_ptr<State> s_;
    static platform::Sequence pressRun(std::shared_ptr<State> s, int button);
    static platform::Sequence checkRun(std::shared_ptr<State> s);
};

}  // namespace stagekit
