#include "stages/template/DialLock.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "framework/env/GameEnv.h"
#include "framework/scene/SceneObject.h"
#include "framework/state/GameStat.h"
#include "platform/Handle.h"
#include "shell/stage/gamebase.h"

namespace stagekit {

namespace {

const char* const kCloseButton = "閉じるボタン";

// The code expects every named object to be there; a missing one is skipped, never dereferenced.
void setActive(const std::string& name, bool b) {
    if (auto* so = SceneObject::Find(name)) so->setアクティブ(b);
}
void setShown(const std::string& name, bool b) {
    if (auto* so = SceneObject::Find(name)) so->set表示可(b, false);
}
bool shown(const std::string& name) {
    auto* so = SceneObject::Find(name);
    return so && so->get表示可();
}

std::string describe(const LockStep& s) {
    static const char* const kinds[] = {"show", "hide", "on", "off", "showCloseUp", "wait", "hint"};
    std::ostringstream out;
    out << kinds[s.kind] << ' ';
    if (s.kind == LockStep::Wait) out << s.seconds << " s";
    else out << '"' << s.name << '"';
    return out.str();
}

}  // namespace

struct DialLock::State {
    DialLockRow row;
    LockNaming naming;
    platform::Handle<gamebase> base;
    HintChange hintChange;

    // Steps other than waits, shared by the opening and the redraw.
    void apply(const LockStep& s) const {
        switch (s.kind) {
            case LockStep::Show: setShown(s.name, true); break;
            case LockStep::Hide: setShown(s.name, false); break;
            case LockStep::On: setActive(s.name, true); break;
            case LockStep::Off: setActive(s.name, false); break;
            case LockStep::ShowCloseUp:
                if (auto* b = base.get(); b && b->UpViews) b->UpViews->show(s.name, false);
                break;
            case LockStep::Hint: hintChange(s.name); break;
            case LockStep::Wait: break;
        }
    }
};

std::vector<int> ordinaryFaces(int k) {
    std::vector<int> f;
    for (int i = 1; i <= k; ++i) f.push_back(i);
    return f;
}

std::vector<int> digitFaces() {
    std::vector<int> f = ordinaryFaces(9);
    f.push_back(0);
    return f;
}

LockSteps commonOpening(const std::vector<std::string>& lids, const std::vector<std::string>& shownPictures,
                        const std::vector<std::string>& zones) {
    LockSteps out;
    for (auto& l : lids) out.push_back(LockStep::hide(l));
    for (auto& p : shownPictures) out.push_back(LockStep::show(p));
    out.push_back(LockStep::wait(0.5));
    out.push_back(LockStep::on(kCloseButton));
    for (auto& z : zones) out.push_back(LockStep::on(z));
    return out;
}

LockSteps commonReplay(const std::string& lockZone, const std::vector<std::string>& lids,
                       const std::vector<std::string>& shownPictures, const std::vector<std::string>& zones) {
    LockSteps out{LockStep::off(lockZone)};
    for (auto& l : lids) out.push_back(LockStep::hide(l));
    for (auto& p : shownPictures) out.push_back(LockStep::show(p));
    for (auto& z : zones) out.push_back(LockStep::on(z));
    return out;
}

std::vector<std::string> DialLock::problems(const DialLockRow& row, const LockNaming& naming) {
    std::vector<std::string> out;
    auto bad = [&](std::string what) { out.push_back(std::move(what)); };
    if (row.lock < 0 || row.lock > 99) bad("lock number " + std::to_string(row.lock) + " is not two digits");
    if (row.dials < 1) bad("no dials");
    if (row.faces.empty()) bad("no faces");
    int widest = 1;
    for (int i = 0; i < naming.faceDigits && widest < 1000000; ++i) widest *= 10;
    for (size_t i = 0; i < row.faces.size(); ++i) {
        const int f = row.faces[i];
        if (f < 0 || f >= widest)
            bad("face " + std::to_string(f) + " does not fit " + std::to_string(naming.faceDigits) + " digit(s)");
        if (std::find(row.faces.begin(), row.faces.begin() + i, f) != row.faces.begin() + i)
            bad("face " + std::to_string(f) + " given twice");
    }
    if (static_cast<int>(row.answer.size()) != row.dials)
        bad(std::to_string(row.answer.size()) + " answer faces for " + std::to_string(row.dials) + " dials");
    for (size_t d = 0; d < row.answer.size(); ++d)
        if (std::find(row.faces.begin(), row.faces.end(), row.answer[d]) == row.faces.end())
            bad("answer of dial " + std::to_string(d + 1) + " is face " + std::to_string(row.answer[d]) +
                ", not one of its faces");
    if (row.key.empty()) bad("no key");
    if (!(row.answerPause >= 0)) bad("negative answer pause");

    // Without the close button at the very end the player would be stuck on the revealed view.
    ptrdiff_t lastWait = -1, lastCloseOn = -1;
    for (size_t i = 0; i < row.opening.size(); ++i) {
        const LockStep& s = row.opening[i];
        if (s.kind == LockStep::Wait) {
            lastWait = static_cast<ptrdiff_t>(i);
            if (!(s.seconds >= 0)) bad("negative wait in the opening");
        } else if (s.name.empty()) {
            bad("opening step " + describe(s) + " without a name");
        }
        if (s.kind == LockStep::On && s.name == kCloseButton) lastCloseOn = static_cast<ptrdiff_t>(i);
    }
    if (lastCloseOn < 0 || lastCloseOn < lastWait) bad("the opening does not switch \"閉じるボタン\" on after its last wait");

    // A solved lock must not open again after a reload.
    bool zoneOff = false;
    for (const LockStep& s : row.replay) {
        if (s.kind == LockStep::Wait || s.kind == LockStep::ShowCloseUp)
            bad("the redraw cannot " + describe(s) + ": it runs at once, with no close-up");
        else if (s.name.empty()) bad("redraw step " + describe(s) + " without a name");
        if (s.kind == LockStep::Off && s.name == naming.lockZone(row.lock)) zoneOff = true;
    }
    if (!zoneOff) bad("the redraw does not switch the lock zone \"" + naming.lockZone(row.lock) + "\" off");
    return out;
}

DialLock::DialLock(DialLockRow row, gamebase& base, HintChange hintChange, LockNaming naming) {
    std::vector<std::string> faults = problems(row, naming);
    const bool hints = std::any_of(row.opening.begin(), row.opening.end(), [](auto& s) { return s.kind == LockStep::Hint; }) ||
                       std::any_of(row.replay.begin(), row.replay.end(), [](auto& s) { return s.kind == LockStep::Hint; });
    if (hints && !hintChange) faults.push_back("it changes the hint id but the room gave no hint change");
    if (!faults.empty()) {
        std::string msg = "dial lock " + LockNaming::number(row.lock) + ":";
        for (auto& f : faults) msg += " " + f + ";";
        msg.pop_back();
        throw std::invalid_argument(msg);
    }
    auto s = std::make_shared<State>();
    s->row = std::move(row);
    s->naming = std::move(naming);
    s->base = platform::handleOf(&base);
    s->hintChange = std::move(hintChange);
    s_ = std::move(s);
}

const DialLockRow& DialLock::row() const { return s_->row; }
const LockNaming& DialLock::naming() const { return s_->naming; }

std::string DialLock::faceName(int dial, int face) const { return s_->naming.face(s_->row.lock, dial, face); }

Bindings DialLock::bindings() const {
    Bindings out;
    const int lock = s_->row.lock;
    for (int d = 1; d <= s_->row.dials; ++d) {
        DialLock self = *this;
        out.push_back({s_->naming.dialZone(lock, d), PlainHandler([self, d](SceneObject&) { self.turn(d); })});
    }
    DialLock self = *this;
    out.push_back({s_->naming.confirmButton(lock), SequenceHandler([self](SceneObject&) { return self.confirm(); })});
    return out;
}

RedrawBlock DialLock::redrawBlock() const {
    DialLock self = *this;
    return {s_->row.key, [self] { self.replay(); }};
}

void DialLock::turn(int dial) const {
    com::zelkora::GameEnv::se再生("push");
    const auto& faces = s_->row.faces;
    // The first visible face in face order moves on; any other visible face stays.
    for (size_t i = 0; i < faces.size(); ++i) {
        auto* face = SceneObject::Find(faceName(dial, faces[i]));
        if (!face || !face->get表示可()) continue;
        face->set表示可(false, false);
        setShown(faceName(dial, faces[(i + 1) % faces.size()]), true);
        return;
    }
}

platform::Sequence DialLock::confirm() const { return confirmRun(s_); }

void DialLock::replay() const {
    for (const LockStep& step : s_->row.replay) s_->apply(step);
}

// Runs on the confirm button's element and goes on after that button has been switched off.
platform::Sequence DialLock::confirmRun(std::shared_ptr<const State> s) {
    using com::zelkora::GameEnv;
    const DialLockRow& row = s->row;
    if (auto* b = s->base.get()) b->セリフ閉じる();
    for (int d = 1; d <= row.dials; ++d) {
        if (!shown(s->naming.face(row.lock, d, row.answer[d - 1]))) {
            GameEnv::se再生("false");
            co_return;
        }
    }
    GameEnv::se再生("true");
    // Saved before any wait: leaving the stage now still finds the lock solved.
    com::zelkora::adv::GameStat::set状態(row.key, true);
    setActive(kCloseButton, false);
    setActive(s->naming.confirmButton(row.lock), false);
    setActive(s->naming.lockZone(row.lock), false);
    co_await platform::waitSeconds(row.answerPause);

    // Closing may bring back a close-up beneath, and with it the close button.
    if (auto* b = s->base.get()) b->onTap閉じるボタン(nullptr);
    setActive(kCloseButton, false);
    co_await platform::waitSeconds(1.3);

    for (const LockStep& step : row.opening) {
        if (step.kind == LockStep::Wait) co_await platform::waitSeconds(step.seconds);
        else s->apply(step);
    }
}

}  // namespace stagekit
