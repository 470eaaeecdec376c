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

// Every named object should be in the scene; a missing one is skipped, never dereferenced.
void setActive(const std::string& name, bool b) {
    if (auto* so = SceneObject::Find(name)) so->setアクティブ(b);
}
void setShown(const std::string& name, bool b) {
    if (auto* so = SceneObject::Find(name)) so->set表示可(b, false);
}

}  // namespace

struct SequenceLock::State {
    SequenceLockRow row;
    LockNaming naming;
    platform::Handle<gamebase> base;
    platform::Handle<platform::Element> room;
    AfterOpen afterOpen;

    Buffer 配列{};
    int32_t 入力テキスト0 = 0;

    // Only overlapping presses ever make these matter.
    uint64_t attempt = 0;  // bumped whenever the count starts over, so a stale press writes nothing
    int unwritten = 0;     // presses of this attempt still showing their highlight
    bool checked = false;  // this attempt's check has run

    int length() const { return static_cast<int>(row.answer.size()); }
    std::string zone(int k) const { return naming.buttonZone(row.lock, k); }

    void startOver() {
        入力テキスト0 = 0;
        ++attempt;
        unwritten = 0;
        checked = false;
    }

    void allZones(bool b) const {
        for (int k = 1; k <= row.buttons; ++k) setActive(zone(k), b);
    }

    void open() {
        if (gamebase* b = base.get(); b && b->UpViews) b->UpViews->showTop(naming.closeUp(row.lock));
        startOver();  // the buffer keeps its contents
    }

    void replay() const {
        setActive(naming.lockZone(row.lock), false);
        setShown(row.lid, false);
        if (!row.itemPicture.empty()) setShown(row.itemPicture, true);
        setActive(row.itemZone, true);
    }
};

std::vector<std::string> SequenceLock::problems(const SequenceLockRow& row) {
    std::vector<std::string> out;
    auto bad = [&](std::string what) { out.push_back(std::move(what)); };
    if (row.lock < 0 || row.lock > 99) bad("lock number " + std::to_string(row.lock) + " is not two digits");
    if (row.buttons < 1) bad("no buttons");
    if (row.answer.empty()) bad("no answer");
    if (static_cast<int>(row.answer.size()) > kSlots - 1)
        bad("an answer of " + std::to_string(row.answer.size()) + " presses does not fit the " +
            std::to_string(kSlots - 1) + " slots");
    for (size_t i = 0; i < row.answer.size() && row.buttons >= 1; ++i)
        if (row.answer[i] < 1 || row.answer[i] > row.buttons)
            bad("slot " + std::to_string(i + 1) + " wants button " + std::to_string(row.answer[i]) + " of " +
                std::to_string(row.buttons));
    if (!std::isfinite(row.highlight) || row.highlight < 0) bad("bad highlight time");
    if (row.key.empty()) bad("no key");
    if (row.lid.empty()) bad("no lid");
    if (row.itemZone.empty()) bad("no item zone");
    if (row.naming.empty()) bad("no naming");
    return out;
}

SequenceLock::SequenceLock(SequenceLockRow row, StageScript& room, AfterOpen afterOpen) {
    const std::vector<std::string> faults = problems(row);
    if (!faults.empty()) {
        std::string msg = "sequence lock " + LockNaming::number(row.lock) + ":";
        for (auto& f : faults) msg += " " + f + ";";
        msg.pop_back();
        throw std::invalid_argument(msg);
    }
    s_ = std::make_shared<State>();
    s_->naming = row.naming;
    s_->row = std::move(row);
    if (room.基礎) s_->base = platform::handleOf(room.基礎);
    s_->room = room.element().handle();
    const SequenceLockRow& r = s_->row;
    const LockNaming& n = s_->naming;
    for (const char* sound : {"push", "true", "false"}) room.noteSound(sound);
    for (const std::string& name : {n.lockZone(r.lock), n.closeUp(r.lock), n.errorPicture(r.lock), r.lid, r.itemPicture, r.itemZone})
        room.noteObject(name);
    for (int k = 1; k <= r.buttons; ++k) room.noteObject(n.buttonZone(r.lock, k)), room.noteObject(n.highlight(r.lock, k));
    s_->afterOpen = std::move(afterOpen);
}

Bindings SequenceLock::bindings() const {
    Bindings out;
    auto s = s_;
    out.push_back({s->naming.lockZone(s->row.lock), PlainHandler([s](SceneObject&) { s->open(); })});
    for (int k = 1; k <= s->row.buttons; ++k)
        out.push_back({s->zone(k), SequenceHandler([s, k](SceneObject&) { return pressRun(s, k); })});
    return out;
}

RedrawBlock SequenceLock::redrawBlock() const {
    auto s = s_;
    return {s->row.key, [s] { s->replay(); }};
}

void SequenceLock::open() const { s_->open(); }
void SequenceLock::replay() const { s_->replay(); }

platform::Sequence SequenceLock::press(int button) const {
    if (button < 1 || button > s_->row.buttons)
        throw std::out_of_range("sequence lock " + LockNaming::number(s_->row.lock) + " has no button " +
                                std::to_string(button));
    return pressRun(s_, button);
}

platform::Sequence SequenceLock::入力成功() const { return checkRun(s_); }

platform::Sequence SequenceLock::pressRun(std::shared_ptr<State> s, int k) {
    const int n = s->length();
    // Counted in full and waiting for its check, or out of slots: this press never happened.
    if ((s->入力テキスト0 >= n && !s->checked) || s->入力テキスト0 >= kSlots - 1) co_return;

    GameEnv::se再生("push");
    if (gamebase* b = s->base.get()) b->セリフ閉じる();
    const int slot = ++s->入力テキスト0;
    const uint64_t attempt = s->attempt;
    ++s->unwritten;
    const std::string zone = s->zone(k);
    const std::string light = s->naming.highlight(s->row.lock, k);
    setActive(zone, false);
    setShown(light, true);
    co_await platform::waitSeconds(s->row.highlight);

    setShown(light, false);
    if (attempt == s->attempt) {
        s->配列[slot] = k;
        --s->unwritten;
        // The last of the attempt's presses to store its slot runs the one check.
        if (s->unwritten == 0 && s->入力テキスト0 == n && !s->checked)
            if (platform::Element* room = s->room.get()) platform::Engine::current().start(*room, checkRun(s));
    }
    setActive(zone, true);
}

platform::Sequence SequenceLock::checkRun(std::shared_ptr<State> s) {
    s->checked = true;
    const SequenceLockRow& r = s->row;
    bool right = true;
    for (int i = 0; i < s->length() && right; ++i) right = s->配列[i + 1] == r.answer[i];

    if (!right) {
        GameEnv::se再生("false");
        s->startOver();
        s->allZones(false);
        const std::string error = s->naming.errorPicture(r.lock);
        setShown(error, true);
        co_await platform::waitSeconds(kErrorFlash);
        s->allZones(true);
        setShown(error, false);
        co_return;
    }

    GameEnv::se再生("true");
    GameStat::set状態(r.key, true);  // before any wait: leaving now still finds it solved
    setActive(kCloseButton, false);
    setActive(s->naming.lockZone(r.lock), false);
    s->allZones(false);
    co_await platform::waitSeconds(kBeforeClose);

    if (gamebase* b = s->base.get()) b->onTap閉じるボタン(nullptr);
    setActive(kCloseButton, false);  // closing showed the close-up beneath, and its close button
    co_await platform::waitSeconds(kBeforeReveal);

    setShown(r.lid, false);
    if (!r.itemPicture.empty()) setShown(r.itemPicture, true);
    co_await platform::waitSeconds(kBeforeEnd);

    setActive(r.itemZone, true);
    setActive(kCloseButton, true);
    if (s->afterOpen) s->afterOpen();
}

const SequenceLock::Buffer& SequenceLock::配列() const { return s_->配列; }
int32_t SequenceLock::入力テキスト0() const { return s_->入力テキスト0; }
const SequenceLockRow& SequenceLock::row() const { return s_->row; }
const LockNaming& SequenceLock::naming() const { return s_->naming; }

}  // namespace stagekit
