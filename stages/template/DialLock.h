#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Sequence.h"
#include "stages/template/Handler.h"
#include "stages/template/LockNaming.h"

class gamebase;

namespace stagekit {

// One action of a lock's opening or of its redraw. Openings differ from lock to lock (lids,
// frame animations, a change of close-up, zones, a hint), so they are data, run in order.
struct LockStep {
    enum Kind { Show, Hide, On, Off, ShowCloseUp, Wait, Hint };
    Kind kind = Show;
    std::string name;    // the object, the close-up, or the hint id
    double seconds = 0;  // Wait only

    static LockStep show(std::string n) { return {Show, std::move(n), 0}; }
    static LockStep hide(std::string n) { return {Hide, std::move(n), 0}; }
    static LockStep on(std::string n) { return {On, std::move(n), 0}; }
    static LockStep off(std::string n) { return {Off, std::move(n), 0}; }
    // UpViews.show without force: empties the close-up stack and brings the close button back.
    static LockStep showCloseUp(std::string n) { return {ShowCloseUp, std::move(n), 0}; }
    static LockStep wait(double s) { return {Wait, {}, s}; }
    static LockStep hint(std::string id) { return {Hint, std::move(id), 0}; }
    bool operator==(const LockStep&) const = default;
};
using LockSteps = std::vector<LockStep>;

// One row of a room's dial-lock catalogue.
struct DialLockRow {
    int lock = 0;             // NN
    int dials = 0;
    std::vector<int> faces;   // face order, the same for every dial of the lock
    std::vector<int> answer;  // the face each dial must show, dial 1 first
    std::string key;          // stored as "true" by a right answer
    double answerPause = 1.3;
    LockSteps opening;        // after the close-up has closed and 1.3 s: reveal and end
    LockSteps replay;         // the redraw of the solved lock
};

// Faces "01" .. k, and the digit dial's "01" .. "09", "00".
std::vector<int> ordinaryFaces(int k);
std::vector<int> digitFaces();

// The common opening: lids hidden, pictures shown, 0.5 s, then the close button and the zones on.
LockSteps commonOpening(const std::vector<std::string>& lids, const std::vector<std::string>& shown,
                        const std::vector<std::string>& zones);
// Its redraw: the lock zone off, then the same end state without waits.
LockSteps commonReplay(const std::string& lockZone, const std::vector<std::string>& lids,
                       const std::vector<std::string>& shown, const std::vector<std::string>& zones);

// A dial lock: its dial turns, its confirm sequence and the redraw of its solved state. Copies
// share one state, so the handlers stay valid however the room stores its locks.
class DialLock {
public:
    // Receives a new hint id; the room sets help_str and updates the hint buttons.
    using HintChange = std::function<void(const std::string& hintId)>;

    // Throws std::invalid_argument naming the lock and what is wrong with its row.
    DialLock(DialLockRow row, gamebase& base, HintChange hintChange = {}, LockNaming naming = LockNaming::st0());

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

    // What is wrong with a row under a naming, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const DialLockRow& row, const LockNaming& naming);

private:
    struct State;
    std::shared_ptr<const State> s_;
    static platform::Sequence confirmRun(std::shared_ptr<const State> s);
};

}  // namespace stagekit
