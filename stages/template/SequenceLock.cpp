/*
 * Runs a lock that is solved by pressing buttons, or moving a lever, in the right order. Free
 * functions first turn a row into step lists, taking the row's own list where it gives one and the
 * usual steps otherwise. Each press or move takes the next slot of a buffer, and once the answer's
 * length is reached checkRun compares the buffer with the answer and plays the right or wrong
 * steps. All copies, handlers and running sequences share one State, so the count and buffer are
 * common to them; opening the lock or a wrong answer starts the count again.
 */
#include "stages/template/SequenceLock.h"

#include <cmath>
#include <stdexcept>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "platform/Handle.h"
#include "shell/stage/gamebase.h"
#include "stages/template/StageScript.h"

namespace stagekit {

namespace {

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

constexpr double kErrorFlash = 0.1;
constexpr double kBeforeClose = 1.3;
constexpr double kBeforeReveal = 1.3;
constexpr double kBeforeEnd = 0.5;


// ---------------------------------------------------------------- the steps a row implies

std::string mainZone(const SequenceLockRow& r, int k) { return r.naming.buttonZone(r.lock, k); }

// The main zone comes first, then the button's further zones. alsoZones may be shorter than the
// number of buttons, and a button past its end has just its main zone.
std::vector<std::string> zonesOf(const SequenceLockRow& r, int k) {
    std::vector<std::string> out{mainZone(r, k)};
    if (k >= 1 && k <= static_cast<int>(r.alsoZones.size()))
        out.insert(out.end(), r.alsoZones[k - 1].begin(), r.alsoZones[k - 1].end());
    return out;
}

std::vector<std::string> allZones(const SequenceLockRow& r) {
    std::vector<std::string> out;
    for (int k = 1; k <= r.buttons; ++k) {
        auto z = zonesOf(r, k);
        out.insert(out.end(), z.begin(), z.end());
    }
    return out;
}

// Buttons count from 1 and lists from 0, hence k - 1; problems has made sure that a given list has
// one entry per button. By default the main zone is off while the highlight shows, so the same
// zone cannot be tapped twice in that time, and backSteps turns it on again.
Steps pressSteps(const SequenceLockRow& r, int k) {
    if (!r.press.empty()) return r.press.at(k - 1);
    const std::string light = r.naming.highlight(r.lock, k);
    return {Step::off(mainZone(r, k)), Step::show(light), Step::wait(r.highlight), Step::hide(light)};
}

Steps backSteps(const SequenceLockRow& r, int k) {
    if (!r.back.empty()) return r.back.at(k - 1);
    return {Step::on(mainZone(r, k))};
}

// Shows the first position and hides the others, which is the start that move counts from.
Steps leverHome(const SequenceLockRow& r) {
    Steps out;
    for (size_t i = 0; i < r.lever.positions.size(); ++i)
        out.push_back(i == 0 ? Step::show(r.lever.positions[i]) : Step::hide(r.lever.positions[i]));
    return out;
}

Steps openSteps(const SequenceLockRow& r) {
    if (!r.open.empty()) return r.open;
    Steps out;
    if (r.isLever()) out.push_back(Step::closeLine());
    out.push_back(Step::showTopKeepingButton(r.naming.closeUp(r.lock)));
    return out;
}

Steps openingSteps(const SequenceLockRow& r) {
    if (!r.opening.empty()) return r.opening;
    Steps out{Step::hide(r.lid)};
    if (!r.itemPicture.empty()) out.push_back(Step::show(r.itemPicture));
    out.insert(out.end(), {Step::wait(kBeforeEnd), Step::on(r.itemZone), Step::on(kCloseButton)});
    return out;
}

// With the defaults the order is: close button, lock zone and buttons off, 1.3 s, close, 1.3 s,
// lid hidden, item shown if there is one, 0.5 s, then item zone and close button on. The input
// goes off before the first wait so that nothing can be tapped while the lock opens.
Steps rightSteps(const SequenceLockRow& r) {
    if (!r.right.empty()) return r.right;
    Steps out{Step::off(kCloseButton), Step::off(r.naming.lockZone(r.lock))};
    if (!r.buttonsStayOn) out = join({out, offAll(allZones(r))});
    // Closing shows the close-up beneath, and its close button: the close switches it off again.
    return join({out, {Step::wait(kBeforeClose), Step::close(), Step::wait(kBeforeReveal)}, openingSteps(r)});
}

// A lever gets its sound, a pause and the way back to its start. Buttons are all switched off for
// the 0.1 s of the red cover and come on again just before it is hidden.
Steps wrongSteps(const SequenceLockRow& r) {
    if (!r.wrong.empty()) return r.wrong;
    if (r.isLever()) return join({{Step::sound("false"), Step::wait(r.lever.resetPause)}, leverHome(r)});
    const std::string error = r.naming.errorPicture(r.lock);
    const std::vector<std::string> zones = allZones(r);
    return join({{Step::sound("false")}, offAll(zones), {Step::show(error), Step::wait(kErrorFlash)}, onAll(zones),
                 {Step::hide(error)}});
}

// With the default right answer just the opening is replayed, as its earlier steps concern the
// close-up and the zones inside it; a row's own right list is reduced to its end state as a whole.
Steps redrawSteps(const SequenceLockRow& r) {
    if (!r.redraw.empty()) return r.redraw;
    return join({{Step::off(r.naming.lockZone(r.lock))}, endState(r.right.empty() ? openingSteps(r) : r.right)});
}

}  // namespace

struct SequenceLock::State {
    SequenceLockRow row;
    platform::Handle<gamebase> base;
    platform::Handle<StageScript> room;
    AfterOpen afterOpen;

    // Slot 0 stays unused: the count is raised before a slot is written, so the first press lands
    // in slot 1 and an answer of n presses fills slots 1 to n.
    Buffer 配列{};
    int32_t 入力テキスト0 = 0;

    // Only overlapping presses ever make these matter.
    uint64_t attempt = 0;  // bumped whenever the count starts over, so a stale press writes nothing
    int unwritten = 0;     // presses of this attempt still showing their highlight
    bool checked = false;  // this attempt's check has run
    // A lever being put back after a wrong answer: a move now would count toward an attempt whose
    // lever then jumps back under it, so it is refused until the lever stands at its start again.
    bool resetting = false;

    int length() const { return static_cast<int>(row.answer.size()); }

    // If a press of attempt 4 is still showing its highlight here, the attempt becomes 5; when
    // that press resumes it sees the difference and touches neither the buffer nor the new
    // attempt's unwritten count.
    void startOver() {
        入力テキスト0 = 0;
        ++attempt;
        unwritten = 0;
        checked = false;
    }

    // Counted in full and waiting for its check, or out of slots: a press now never happened.
    bool refuses() const { return (入力テキスト0 >= length() && !checked) || 入力テキスト0 >= kSlots - 1; }

    void closeLine() const {
        if (gamebase* b = base.get()) b->セリフ閉じる();
    }

    // The check is started as a sequence of its own on the room's element, so the press that
    // triggers it need not wait for it. The shared pointer keeps the state alive until it ends.
    void startCheck(std::shared_ptr<State> self) const {
        if (StageScript* r = room.get()) platform::Engine::current().start(r->element(), checkRun(std::move(self)));
    }

    void open() {
        if (StageScript* r = room.get()) applyAll(*r, openSteps(row));
        startOver();  // the buffer keeps its contents
        // The lever must stand at its first position whenever the count is zero, or its picture
        // and the recorded moves would disagree.
        if (StageScript* r = room.get(); r && row.isLever()) applyAll(*r, leverHome(row));
    }
};

// Collects every fault instead of stopping at the first, so that one exception can name them all.
std::vector<std::string> SequenceLock::problems(const SequenceLockRow& row) {
    std::vector<std::string> out;
    auto bad = [&](std::string what) { out.push_back(std::move(what)); };
    const std::string buttons = std::to_string(row.buttons);
    if (row.lock < 0 || row.lock > 99) bad("lock number " + std::to_string(row.lock) + " is not two digits");
    if (row.buttons < 1) bad("no buttons");
    if (row.answer.empty()) bad("no answer");
    // One slot fewer than the buffer holds, because slot 0 is never written.
    if (static_cast<int>(row.answer.size()) > kSlots - 1)
        bad("an answer of " + std::to_string(row.answer.size()) + " presses does not fit the " +
            std::to_string(kSlots - 1) + " slots");
    // The test on the number of buttons keeps a row without buttons from adding a fault for each
    // slot as well.
    for (size_t i = 0; i < row.answer.size() && row.buttons >= 1; ++i)
        if (row.answer[i] < 1 || row.answer[i] > row.buttons)
            bad("slot " + std::to_string(i + 1) + " wants button " + std::to_string(row.answer[i]) + " of " + buttons);
    // A plain comparison with 0 would let NaN and infinity through as a waiting time.
    if (!std::isfinite(row.highlight) || row.highlight < 0) bad("bad highlight time");
    if (row.key.empty() && row.right.empty()) bad("no key");
    if (row.right.empty() && row.opening.empty()) {
        if (row.lid.empty()) bad("no lid");
        if (row.itemZone.empty()) bad("no item zone");
    }
    if (row.naming.empty()) bad("no naming");
    // Without its field every button would be one zone.
    const size_t named = row.naming.buttonNames.size();
    if (named != 0 && static_cast<int>(named) != row.buttons)
        bad(std::to_string(named) + " button names for " + buttons + " buttons");
    // Flash covers are needed just where the default press steps run: not with a row's own press
    // lists, and not for a lever.
    const bool flashes = row.press.empty() && !row.isLever();
    if (!row.naming.empty()) {
        if (named == 0 && row.naming.buttonForm.empty()) bad("no buttons named");
        if (flashes && row.naming.highlightForm.empty()) bad("no flash covers named");
        if (row.wrong.empty() && !row.isLever() && row.naming.errorForm.empty()) bad("no red cover named");
    }
    if (!row.naming.empty() && row.buttons > 1) {
        if (named == 0 && !row.naming.buttonForm.empty() && !LockNaming::has(row.naming.buttonForm, "{D}"))
            bad("the buttons \"" + row.naming.buttonForm + "\" carry no {D}");
        if (flashes && !row.naming.highlightForm.empty() && !LockNaming::has(row.naming.highlightForm, "{D}"))
            bad("the flash covers \"" + row.naming.highlightForm + "\" carry no {D}");
    }
    auto perButton = [&](size_t n, const char* what) {
        if (n != 0 && static_cast<int>(n) != row.buttons) bad(std::to_string(n) + " " + what + " for " + buttons + " buttons");
    };
    perButton(row.press.size(), "press step lists");
    perButton(row.back.size(), "back step lists");
    if (static_cast<int>(row.alsoZones.size()) > row.buttons)
        bad(std::to_string(row.alsoZones.size()) + " lists of further zones for " + buttons + " buttons");
    for (const auto& zones : row.alsoZones)
        for (const std::string& z : zones)
            if (z.empty()) bad("a further zone without a name");
    if (row.isLever()) {
        if (row.buttons != 2) bad("a lever has two buttons, not " + buttons);
        if (row.lever.positions.size() < 2) bad("a lever of one position");
        for (const std::string& p : row.lever.positions)
            if (p.empty()) bad("a lever position without a picture");
        if (!row.press.empty() || !row.back.empty() || !row.alsoZones.empty())
            bad("a lever moves: no press steps, back steps or further zones");
        // Written as a negated comparison so that NaN counts as a fault too.
        if (!(row.lever.resetPause >= 0)) bad("negative lever reset pause");
    }
    checkSteps(row.open, "open", false, out);
    checkSteps(row.opening, "opening", false, out);
    checkSteps(row.right, "right answer", false, out);
    checkSteps(row.wrong, "wrong answer", false, out);
    for (size_t k = 0; k < row.press.size(); ++k) checkSteps(row.press[k], "press " + std::to_string(k + 1), false, out);
    for (size_t k = 0; k < row.back.size(); ++k) checkSteps(row.back[k], "back " + std::to_string(k + 1), false, out);
    checkSteps(row.redraw, "redraw", true, out);
    return out;
}

SequenceLock::SequenceLock(SequenceLockRow row, StageScript& room, AfterOpen afterOpen) {
    // Checked before anything is stored or noted, so a faulty row leaves the room untouched.
    const std::vector<std::string> faults = problems(row);
    if (!faults.empty()) {
        std::string msg = describeFaults("sequence lock " + LockNaming::number(row.lock), faults);
        msg.pop_back();
        throw std::invalid_argument(msg);
    }
    s_ = std::make_shared<State>();
    s_->row = std::move(row);
    if (room.基礎) s_->base = platform::handleOf(room.基礎);
    s_->room = platform::handleOf(&room);
    s_->afterOpen = std::move(afterOpen);
    const SequenceLockRow& r = s_->row;
    // These two sounds are played directly by the code and stand in none of the default step
    // lists, so noting the lists would miss them.
    for (const char* sound : {"push", "true"}) room.noteSound(sound);
    room.noteObject(r.naming.lockZone(r.lock));
    for (const std::string& z : allZones()) room.noteObject(z);
    for (const std::string& p : r.lever.positions) room.noteObject(p);
    room.note(openSteps(r));
    room.note(rightSteps());
    room.note(wrongSteps());
    room.note(redrawSteps());
    // A lever is left out because its moves change pictures directly and use neither press nor
    // back steps.
    for (int k = 1; k <= r.buttons && !r.isLever(); ++k) room.note(pressSteps(k)), room.note(backSteps(k));
    room.noteLock({"sequence lock " + LockNaming::number(r.lock), r.key, r.answer,
                   answerReadings(r.answer, r.buttons, r.clues), r.clueBefore});
}

Bindings SequenceLock::bindings() const {
    Bindings out;
    auto s = s_;
    const SequenceLockRow& r = s->row;
    out.push_back({r.naming.lockZone(r.lock), PlainHandler([s](SceneObject&) { s->open(); })});
    for (int k = 1; k <= r.buttons; ++k)
        for (const std::string& z : stagekit::zonesOf(r, k)) {
            if (r.isLever()) {
                // The handler keeps a copy of the lock, which shares the state, and ignores the
                // result of move.
                SequenceLock self = *this;
                out.push_back({z, PlainHandler([self, k](SceneObject&) { self.move(k); })});
            } else {
                out.push_back({z, SequenceHandler([s, k](SceneObject&) { return pressRun(s, k); })});
            }
        }
    return out;
}

RedrawBlock SequenceLock::redrawBlock() const {
    SequenceLock self = *this;
    return {s_->row.key, [self] { self.replay(); }};
}

void SequenceLock::open() const { s_->open(); }

void SequenceLock::replay() const {
    if (StageScript* r = s_->room.get()) applyAll(*r, redrawSteps());
}

// This is not a coroutine itself, so a wrong button or a lever throws at the call and not when the
// sequence is first awaited.
platform::Sequence SequenceLock::press(int button) const {
    if (button < 1 || button > s_->row.buttons)
        throw std::out_of_range("sequence lock " + LockNaming::number(s_->row.lock) + " has no button " +
                                std::to_string(button));
    if (s_->row.isLever()) throw std::logic_error("sequence lock " + LockNaming::number(s_->row.lock) + " is a lever");
    return pressRun(s_, button);
}

bool SequenceLock::move(int button) const {
    State& s = *s_;
    const auto& at = s.row.lever.positions;
    const int last = static_cast<int>(at.size()) - 1;
    // The dialogue line closes even when the move is then refused.
    s.closeLine();
    // Button 1 looks from the far end down to position 2, button 2 from position 1 up to the one
    // before the last: the first position shown is where the lever stands.
    int p = -1;
    // With three positions and the middle one shown, button 1 moves to the first and button 2 to
    // the last. At the first position button 1 finds nothing in its range, p stays -1 and the move
    // is neither counted nor heard.
    if (button == 1) {
        for (int i = last; i >= 1 && p < 0; --i)
            if (StageScript::isShown(at[i])) p = i;
    } else if (button == 2) {
        for (int i = 0; i < last && p < 0; ++i)
            if (StageScript::isShown(at[i])) p = i;
    }
    if (p < 0 || s.refuses() || s.resetting) return false;
    const int slot = ++s.入力テキスト0;
    GameEnv::se再生("push");
    if (StageScript* r = s.room.get()) {
        r->setShown(at[p], false);
        r->setShown(at[button == 1 ? p - 1 : p + 1], true);
    }
    // A move has no wait between taking its slot and writing it, so unlike a press it needs no
    // unwritten count.
    s.配列[slot] = button;
    if (slot == s.length() && !s.checked) s.startCheck(s_);
    return true;
}

platform::Sequence SequenceLock::入力成功() const { return checkRun(s_); }

// The state is passed by value so that the coroutine keeps it alive over its waits. Slot and
// attempt are fixed before the first wait, which keeps the order of the taps even if their
// highlights end in another order.
platform::Sequence SequenceLock::pressRun(std::shared_ptr<State> s, int k) {
    if (s->refuses()) co_return;

    GameEnv::se再生("push");
    s->closeLine();
    const int slot = ++s->入力テキスト0;
    const uint64_t attempt = s->attempt;
    ++s->unwritten;
    co_await play(s->room, stagekit::pressSteps(s->row, k));

    bool checks = false;
    // For an answer of two, quick taps take slots 1 and 2 and unwritten rises to 2. The press that
    // ends first lowers it to 1 and starts nothing; the other brings it to 0 and starts the check
    // with both slots filled.
    if (attempt == s->attempt) {
        s->配列[slot] = k;
        --s->unwritten;
        // The last of the attempt's presses to store its slot runs the one check.
        checks = s->unwritten == 0 && s->入力テキスト0 == s->length() && !s->checked;
        if (checks) s->startCheck(s);
    }
    // The press that starts the check normally leaves its button to the steps of the check, since
    // the default wrong steps turn all zones on again and the right ones turn them off.
    // backAfterCheck makes it play its back steps all the same.
    if (!checks || s->row.backAfterCheck) co_await play(s->room, stagekit::backSteps(s->row, k));
}

platform::Sequence SequenceLock::checkRun(std::shared_ptr<State> s) {
    // Set before any wait, so a second check is not started for the same attempt.
    s->checked = true;
    const SequenceLockRow& r = s->row;
    bool right = true;
    // The buffer counts from 1 and the answer from 0: for {2, 1}, slot 1 must hold 2 and slot 2
    // must hold 1.
    for (int i = 0; i < s->length() && right; ++i) right = s->配列[i + 1] == r.answer[i];

    if (!right) {
        // The count starts over before the wrong steps play, so presses that are still running
        // belong to an old attempt by then. A lever refuses moves until those steps have put it
        // back.
        s->startOver();
        s->resetting = r.isLever();
        co_await play(s->room, stagekit::wrongSteps(r));
        s->resetting = false;
        co_return;
    }
    GameEnv::se再生("true");
    if (StageScript* room = s->room.get(); room && !r.key.empty()) GameStat::set状態(room->savedKey(r.key), true);  // before any wait: leaving now still finds it solved
    co_await play(s->room, stagekit::rightSteps(r));
    // Runs after the last of the right steps, so it finds the lock already opened.
    if (s->afterOpen) s->afterOpen();
}

// The qualifier is needed in these wrappers: inside the class the bare name would find the member
// and not the free function.
std::vector<std::string> SequenceLock::zonesOf(int button) const { return stagekit::zonesOf(s_->row, button); }
std::vector<std::string> SequenceLock::allZones() const { return stagekit::allZones(s_->row); }
Steps SequenceLock::pressSteps(int button) const { return stagekit::pressSteps(s_->row, button); }
Steps SequenceLock::backSteps(int button) const { return stagekit::backSteps(s_->row, button); }
Steps SequenceLock::rightSteps() const { return stagekit::rightSteps(s_->row); }
Steps SequenceLock::wrongSteps() const { return stagekit::wrongSteps(s_->row); }
Steps SequenceLock::redrawSteps() const { return stagekit::redrawSteps(s_->row); }

// The reference points into the shared state, so it follows later presses made through any copy.
const SequenceLock::Buffer& SequenceLock::配列() const { return s_->配列; }
int32_t SequenceLock::入力テキスト0() const { return s_->入力テキスト0; }
const SequenceLockRow& SequenceLock::row() const { return s_->row; }
const LockNaming& SequenceLock::naming() const { return s_->row.naming; }

}  // namespace stagekit
