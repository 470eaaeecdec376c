/*
 * Turns a row of data into a working dial or switch lock. The constructor refuses a faulty row and
 * notes its names with the room; bindings() then ties the dial zones to turn() and the confirm
 * button to confirm(). The setting of a dial is kept nowhere but in the scene: turn() changes
 * which picture is visible and confirmRun() reads the same pictures. A right answer saves the key
 * and plays the opening, and redrawBlock() puts the result back under that key.
 */
#include "stages/template/DialLock.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Handle.h"
#include "shell/stage/gamebase.h"
#include "stages/template/StageScript.h"

namespace stagekit {

// Shared by every copy of the lock, so handlers and a running confirm keep the row alive. The room
// is held by a handle only, and its get() is tested for null before use.
struct DialLock::State {
    DialLockRow row;
    platform::Handle<StageScript> room;
    const LockNaming& naming() const { return row.naming; }
};

std::vector<int> ordinaryFaces(int k) {
    std::vector<int> f;
    for (int i = 1; i <= k; ++i) f.push_back(i);
    return f;
}

// Zero comes last, so a dial turns from 9 to 0 and then to 1.
std::vector<int> digitFaces() {
    std::vector<int> f = ordinaryFaces(9);
    f.push_back(0);
    return f;
}

// The button follows the only wait, as problems() demands. With all three lists empty the result
// is still a valid opening.
Steps commonOpening(const std::vector<std::string>& lids, const std::vector<std::string>& shownPictures,
                    const std::vector<std::string>& zones) {
    Steps out;
    for (auto& l : lids) out.push_back(Step::hide(l));
    for (auto& p : shownPictures) out.push_back(Step::show(p));
    out.push_back(Step::wait(0.5));
    out.push_back(Step::on(kCloseButton));
    for (auto& z : zones) out.push_back(Step::on(z));
    return out;
}

// Collects every fault instead of stopping at the first; an empty result means the row can be
// used. Checks on names are skipped when there is no naming, so one gap isn't reported many times.
std::vector<std::string> DialLock::problems(const DialLockRow& row) {
    std::vector<std::string> out;
    auto bad = [&](std::string what) { out.push_back(std::move(what)); };
    const LockNaming& naming = row.naming;
    if (naming.empty()) bad("no naming");
    if (row.lock < 0 || row.lock > 99) bad("lock number " + std::to_string(row.lock) + " is not two digits");
    if (row.dials < 1) bad(row.switches ? "no switches" : "no dials");
    if (!naming.empty()) {
        if (naming.dialZoneForm.empty()) bad(row.switches ? "no switch zones named" : "no dial zones named");
        if (naming.faceForm.empty()) bad(row.switches ? "no switch pictures named" : "no faces named");
        if (naming.confirmForm.empty()) bad("no confirm button named");
    }
    // Without its field every dial would turn one zone or one picture.
    if (!naming.empty() && row.dials > 1 && !naming.dialZoneForm.empty() && !naming.faceForm.empty()) {
        if (!LockNaming::has(naming.dialZoneForm, "{D}")) bad("the dial zones \"" + naming.dialZoneForm + "\" carry no {D}");
        if (!LockNaming::has(naming.faceForm, "{D}")) bad("the faces \"" + naming.faceForm + "\" carry no {D}");
    }
    if (!naming.empty() && !row.switches && row.faces.size() > 1 && !naming.faceForm.empty() &&
        !LockNaming::has(naming.faceForm, "{F}"))
        bad("the faces \"" + naming.faceForm + "\" carry no {F}");
    if (row.switches) {
        if (!naming.empty() && LockNaming::has(naming.faceForm, "{F}"))
            bad("the switch pictures \"" + naming.faceForm + "\" carry a {F}");
        if (!row.faces.empty()) bad("a switch lock has no faces");
        // confirmRun() reads answer[d - 1] for every switch or dial without a check of its own, so
        // the sizes must match here.
        if (static_cast<int>(row.answer.size()) != row.dials)
            bad(std::to_string(row.answer.size()) + " answers for " + std::to_string(row.dials) + " switches");
        for (size_t d = 0; d < row.answer.size(); ++d)
            if (row.answer[d] != 0 && row.answer[d] != 1)
                bad("switch " + std::to_string(d + 1) + " wants " + std::to_string(row.answer[d]) + ", not 1 (on) or 0 (off)");
    } else {
        if (row.faces.empty()) bad("no faces");
        int widest = 1;
        // One more than the largest face that fits: 1 digit gives 10, so faces 0 to 9. The cap
        // keeps a large faceDigits from overflowing the int.
        for (int i = 0; i < naming.faceDigits && widest < 1000000; ++i) widest *= 10;
        for (size_t i = 0; i < row.faces.size(); ++i) {
            const int f = row.faces[i];
            if (f < 0 || f >= widest)
                bad("face " + std::to_string(f) + " does not fit " + std::to_string(naming.faceDigits) + " digit(s)");
            // turn() goes by the first visible face, so a repeat would trap the dial: with 1, 2,
            // 1, 3 it would swing between 1 and 2 and never reach 3.
            if (std::find(row.faces.begin(), row.faces.begin() + i, f) != row.faces.begin() + i)
                bad("face " + std::to_string(f) + " given twice");
        }
        if (static_cast<int>(row.answer.size()) != row.dials)
            bad(std::to_string(row.answer.size()) + " answer faces for " + std::to_string(row.dials) + " dials");
        for (size_t d = 0; d < row.answer.size(); ++d)
            if (std::find(row.faces.begin(), row.faces.end(), row.answer[d]) == row.faces.end())
                bad("answer of dial " + std::to_string(d + 1) + " is face " + std::to_string(row.answer[d]) +
                    ", not one of its faces");
    }
    if (row.key.empty()) bad("no key");
    // Written as a negation so that NaN is refused too.
    if (!(row.answerPause >= 0)) bad("negative answer pause");
    if (!(row.closePause >= 0)) bad("negative close pause");
    for (const std::string& z : row.alsoOff)
        if (z.empty()) bad("a zone switched off without a name");

    // Without the close button at the very end the player would be stuck on the revealed view.
    ptrdiff_t lastWait = -1, lastCloseOn = -1;
    for (size_t i = 0; i < row.opening.size(); ++i) {
        const Step& s = row.opening[i];
        if (s.kind == Step::Wait) lastWait = static_cast<ptrdiff_t>(i);
        // A close-up pushed keeping the button brings it back as well.
        const bool pushKeeping = (s.kind == Step::ShowTop || s.kind == Step::Replace) && s.keepButton;
        if ((s.kind == Step::On && s.name == kCloseButton) || pushKeeping) lastCloseOn = static_cast<ptrdiff_t>(i);
    }
    checkSteps(row.opening, "opening", false, out);
    // For a common opening with one lid, picture and zone, the wait is step 2 and the button step
    // 3, which passes. With no wait at all lastWait stays -1 and any position will do.
    if (lastCloseOn < 0 || lastCloseOn < lastWait) bad("the opening does not switch \"閉じるボタン\" on after its last wait");

    // A solved lock must not open again after a reload.
    checkSteps(row.redraw, "redraw", true, out);
    if (!row.redraw.empty() && !naming.empty()) {
        bool zoneOff = false;
        for (const Step& s : row.redraw)
            if (s.kind == Step::Off && s.name == naming.lockZone(row.lock)) zoneOff = true;
        if (!zoneOff) bad("the redraw does not switch the lock zone \"" + naming.lockZone(row.lock) + "\" off");
    }
    return out;
}

DialLock::DialLock(DialLockRow row, StageScript& room) {
    std::vector<std::string> faults = problems(row);
    if (!faults.empty()) {
        std::string msg = describeFaults("dial lock " + LockNaming::number(row.lock), faults);
        msg.pop_back();
        throw std::invalid_argument(msg);
    }
    auto s = std::make_shared<State>();
    s->row = std::move(row);
    s->room = platform::handleOf(&room);
    // Must be set before the notes below, since switchName() and redrawSteps() read it. The
    // parameter has been moved from by now, so use r.
    s_ = std::move(s);
    const DialLockRow& r = s_->row;
    const LockNaming& n = r.naming;
    for (const char* sound : {"push", "true", "false"}) room.noteSound(sound);
    for (const std::string& name : {n.lockZone(r.lock), n.closeUp(r.lock), n.confirmButton(r.lock)}) room.noteObject(name);
    for (const std::string& name : r.alsoOff) room.noteObject(name);
    for (int d = 1; d <= r.dials; ++d) {
        room.noteObject(n.dialZone(r.lock, d));
        if (r.switches) room.noteObject(switchName(d));
        for (int f : r.faces) room.noteObject(n.face(r.lock, d, f));
    }
    room.note(r.opening);
    room.note(redrawSteps());
    room.noteLock({"dial lock " + LockNaming::number(r.lock), r.key, r.answer, answerReadings(r.answer, 0, r.clues),
                   r.clueBefore});
}

const DialLockRow& DialLock::row() const { return s_->row; }
const LockNaming& DialLock::naming() const { return s_->naming(); }

std::string DialLock::faceName(int dial, int face) const { return s_->naming().face(s_->row.lock, dial, face); }
// Face 0 is only a filler: problems() allows no {F} in a switch's picture form, so the number
// never reaches the name.
std::string DialLock::switchName(int dial) const { return faceName(dial, 0); }

// Each handler holds its own copy of the lock, which shares the state. The zone that opens the
// close-up isn't bound here; the stage gets it from dialLockZones().
Bindings DialLock::bindings() const {
    Bindings out;
    const int lock = s_->row.lock;
    for (int d = 1; d <= s_->row.dials; ++d) {
        DialLock self = *this;
        out.push_back({s_->naming().dialZone(lock, d), PlainHandler([self, d](SceneObject&) { self.turn(d); })});
    }
    DialLock self = *this;
    out.push_back({s_->naming().confirmButton(lock), SequenceHandler([self](SceneObject&) { return self.confirm(); })});
    return out;
}

RedrawBlock DialLock::redrawBlock() const {
    DialLock self = *this;
    return {s_->row.key, [self] { self.replay(); }};
}

// A redraw given in the row replaces the derived one entirely, which is why problems() insists
// that it switches the lock zone off.
Steps DialLock::redrawSteps() const {
    const DialLockRow& r = s_->row;
    if (!r.redraw.empty()) return r.redraw;
    return join({{Step::off(s_->naming().lockZone(r.lock))}, offAll(r.alsoOff), endState(r.opening)});
}

void DialLock::turn(int dial) const {
    if (StageScript* r = s_->room.get(); r && r->基礎 && s_->row.turnClosesLine) r->基礎->セリフ閉じる();
    com::zelkora::GameEnv::se再生("push");
    if (s_->row.switches) {
        const std::string picture = switchName(dial);
        StageScript::setShown(picture, !StageScript::isShown(picture));
        return;
    }
    const auto& faces = s_->row.faces;
    // The first visible face in face order moves on; any other visible face stays.
    for (size_t i = 0; i < faces.size(); ++i) {
        auto* face = SceneObject::Find(faceName(dial, faces[i]));
        if (!face || !face->get表示可()) continue;
        face->set表示可(false, false);
        // The remainder wraps the dial: with 8 faces, index 7 leads to (7 + 1) % 8 = 0, from face
        // 8 back to face 1. If no face is visible, the loop ends and nothing changes but the
        // sound.
        StageScript::setShown(faceName(dial, faces[(i + 1) % faces.size()]), true);
        return;
    }
}

platform::Sequence DialLock::confirm() const { return confirmRun(s_); }

void DialLock::replay() const {
    if (StageScript* r = s_->room.get()) applyAll(*r, redrawSteps());
}

// Runs on the confirm button's element and goes on after that button has been switched off.
platform::Sequence DialLock::confirmRun(std::shared_ptr<const State> s) {
    using com::zelkora::GameEnv;
    // The coroutine owns its shared_ptr, so this reference holds across the waits. The raw room
    // pointer is used only before the first co_await; after that the handle is passed on, as the
    // room may be gone.
    const DialLockRow& row = s->row;
    StageScript* r = s->room.get();
    if (!r) co_return;
    if (r->基礎) r->基礎->セリフ閉じる();
    // Dial 1 first; the first dial off its answer decides.
    for (int d = 1; d <= row.dials; ++d) {
        // A switch is right when shown matches a 1 or hidden a 0; a dial is right when its
        // answer's face shows. With answer 2, 6, 8 and dial 2 on face 5, the run ends at d = 2
        // with nothing switched off, so the player can try again.
        const bool right = row.switches ? StageScript::isShown(s->naming().face(row.lock, d, 0)) == (row.answer[d - 1] == 1)
                                        : StageScript::isShown(s->naming().face(row.lock, d, row.answer[d - 1]));
        if (!right) {
            GameEnv::se再生("false");
            co_return;
        }
    }
    GameEnv::se再生("true");
    // Saved before any wait: leaving the stage now still finds the lock solved.
    com::zelkora::adv::GameStat::set状態(r->savedKey(row.key), true);
    // Closing may bring back a close-up beneath, and with it the close button.
    Steps solved{Step::off(kCloseButton), Step::off(s->naming().confirmButton(row.lock)),
                 Step::off(s->naming().lockZone(row.lock))};
    for (const std::string& z : row.alsoOff) solved.push_back(Step::off(z));
    // The close button stays off through both pauses; the opening brings it back after its last
    // wait, which problems() has checked.
    solved.insert(solved.end(), {Step::wait(row.answerPause), Step::close(), Step::wait(row.closePause)});
    co_await play(s->room, std::move(solved));
    co_await play(s->room, row.opening);
}

}  // namespace stagekit
