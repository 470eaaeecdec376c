/*
 * Runs a room's step lists and tests them for faults. Rows build lists through the Step factories
 * and helpers such as frames and join. play then walks a list over time as a coroutine, while
 * apply and applyAll carry steps out at once, and both paths end in the same switch in apply.
 * endState cuts a list down to what a redraw can rebuild, and checkSteps uses the same
 * keptByRedraw rule to report steps that do not belong in one. The functions hold no state of
 * their own: effects go to the room, its base and the saved game state.
 */
#include "stages/template/Step.h"

#include <cstdio>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "platform/Engine.h"
#include "shell/stage/gamebase.h"
#include "stages/template/StageScript.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

namespace stagekit {

// ---------------------------------------------------------------- conditions and steps

bool Condition::holds(StageScript& room) const {
    bool b = false;
    switch (kind) {
        case Selected: b = room.selectedItem() == StageScript::itemName(name); break;
        // A key that was never saved reads as false, and savedKey may put the scene name before
        // it.
        case Flag: b = GameStat::get状態(room.savedKey(name), false); break;
        case Shown: b = room.isShown(name); break;
        case All:
            // Starts true, so a condition without parts holds; after the first part that fails,
            // the rest are not read.
            b = true;
            for (const Condition& c : parts) b = b && c.holds(room);
            break;
    }
    // The negation covers the whole result: a negated "both" holds as soon as either part fails.
    return b != negate;
}

Step Step::hint(HintId id) {
    // The text is read before the id is moved from on the next line; swapping the two would read a
    // moved-from id.
    Step x = make(Hint, id.fixedText());
    x.hintId = std::move(id);
    return x;
}

Step Step::when(Condition c, Steps then, Steps otherwise) {
    Step x = make(If, {});
    x.test = std::make_shared<const Condition>(std::move(c));
    // Copies of a Step share these const lists instead of cloning them. Both pointers are set even
    // for an empty branch, so running an If can dereference them without a check.
    x.then = std::make_shared<const Steps>(std::move(then));
    x.otherwise = std::make_shared<const Steps>(std::move(otherwise));
    return x;
}

bool Step::operator==(const Step& o) const {
    // Compares what the pointers hold, so two rows built separately can be equal; two nulls match,
    // and one null against a value does not.
    auto same = [](const auto& a, const auto& b) { return a == b || (a && b && *a == *b); };
    return kind == o.kind && name == o.name && text == o.text && seconds == o.seconds &&
           keepButton == o.keepButton && same(test, o.test) && same(then, o.then) && same(otherwise, o.otherwise);
}

// ---------------------------------------------------------------- building rows

std::vector<std::string> frameNames(const std::string& place, int from, int to) {
    std::vector<std::string> out;
    // Both ends are included: "a" from 9 to 10 gives "a_ani09" and "a_ani10". A from above to
    // gives an empty list.
    for (int k = from; k <= to; ++k) out.push_back(place + "_ani" + padded(k, 2));
    return out;
}

Steps frames(const std::string& place, int from, std::initializer_list<double> waits) {
    Steps out;
    int k = from;
    // One frame per wait: "a" from 9 with waits 0.1 and 0.2 shows "a_ani09", waits 0.1, shows
    // "a_ani10", waits 0.2. Earlier frames are not hidden here.
    for (double w : waits) {
        out.push_back(Step::show(place + "_ani" + padded(k++, 2)));
        out.push_back(Step::wait(w));
    }
    return out;
}

namespace {
Steps each(const std::vector<std::string>& names, Step (*make)(std::string)) {
    Steps out;
    for (const std::string& n : names) out.push_back(make(n));
    return out;
}
}  // namespace

Steps showAll(const std::vector<std::string>& names) { return each(names, &Step::show); }
Steps hideAll(const std::vector<std::string>& names) { return each(names, &Step::hide); }
Steps onAll(const std::vector<std::string>& names) { return each(names, &Step::on); }
Steps offAll(const std::vector<std::string>& names) { return each(names, &Step::off); }

Steps join(std::initializer_list<Steps> parts) {
    Steps out;
    for (const Steps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Steps gameOverEnding(const std::string& zone, const std::vector<std::pair<std::string, bool>>& writes) {
    Steps out{Step::on(zone), Step::off(kCloseButton)};
    for (const auto& [key, b] : writes) out.push_back(b ? Step::store(key) : Step::unstore(key));
    return out;
}

// ---------------------------------------------------------------- running

platform::Sequence play(platform::Handle<StageScript> room, Steps steps) {
    // The list is taken by value so that it lives in the coroutine's frame across waits. The room
    // is looked up again for each step, because it may have gone during the wait before.
    for (const Step& s : steps) {
        StageScript* r = room.get();
        if (!r) co_return;
        if (s.kind == Step::Wait) {
            co_await platform::waitSeconds(s.seconds);
        } else if (s.kind == Step::If) {
            // Decided now, on what the room shows and holds at this step.
            const Steps& branch = s.test->holds(*r) ? *s.then : *s.otherwise;
            // Awaited, so waits inside the branch delay the steps after it. If the room goes
            // meanwhile, the lookup at the next step ends this list too.
            if (!branch.empty()) co_await play(room, branch);
        } else {
            apply(*r, s);
        }
    }
}

void apply(StageScript& room, const Step& s) {
    gamebase* base = room.基礎;
    switch (s.kind) {
        case Step::Show: room.setShown(s.name, true); break;
        case Step::Hide: room.setShown(s.name, false); break;
        case Step::On: room.setActive(s.name, true); break;
        case Step::Off: room.setActive(s.name, false); break;
        case Step::ShowTop: room.showCloseUp(s.name); break;
        case Step::Replace: room.replaceCloseUps(s.name); break;
        case Step::Close:
            if (base) base->onTap閉じるボタン(nullptr);
            break;
        case Step::Wall: room.showWall(s.name); break;
        case Step::Sound: GameEnv::se再生(s.name); break;
        case Step::Music: GameEnv::bgm再生(s.name); break;
        case Step::MusicOff: GameEnv::bgm停止(s.name); break;
        case Step::Wait: break;
        case Step::Store: GameStat::set状態(room.savedKey(s.name), true); break;
        case Step::Unstore: GameStat::set状態(room.savedKey(s.name), false); break;
        case Step::Value: GameStat::set値(room.savedKey(s.name), s.text); break;
        case Step::Put: room.putItem(s.name); break;
        case Step::Drop: room.dropItem(s.name); break;
        case Step::Hint: room.changeHint(s.hintId); break;
        // play decides its own branches, so this case serves callers that run without waiting;
        // waits inside the branch are passed over.
        case Step::If: applyAll(room, s.test->holds(room) ? *s.then : *s.otherwise); break;
        case Step::CloseLine:
            if (base) base->セリフ閉じる();
            break;
        case Step::ClearRecord:
            if (base) base->クリア記録();
            break;
        case Step::AllClear:
            if (base) base->オールクリア表示();
            break;
        case Step::RetryScreen:
            if (base) base->ジョイント表示_2();
            break;
        case Step::JointScreen:
            if (base) base->ジョイント表示();
            break;
        case Step::MoveScene: room.moveToScene(s.name); break;
    }
    // A close-up shown or closed brings the close button back through the base.
    if ((s.kind == Step::ShowTop || s.kind == Step::Replace || s.kind == Step::Close) && !s.keepButton)
        room.setActive(kCloseButton, false);
}

void applyAll(StageScript& room, const Steps& steps) {
    for (const Step& s : steps) apply(room, s);
}

// ---------------------------------------------------------------- what steps leave behind

namespace {

// A kind not listed here is left out of redraws, so a new kind that changes lasting room state
// must be added.
bool keptByRedraw(const Step& s) {
    switch (s.kind) {
        case Step::Show:
        case Step::Hide:
        case Step::Put:
        case Step::Drop:
        case Step::Hint:
        case Step::If: return true;
        case Step::On:
        case Step::Off: return s.name != kCloseButton;
        default: return false;
    }
}

// Here an unlisted kind does need a name. Hint is exempt because its id is checked through hintId
// instead.
bool needsName(Step::Kind k) {
    switch (k) {
        case Step::Wait:
        case Step::Close:
        case Step::Hint:
        case Step::If:
        case Step::CloseLine:
        case Step::ClearRecord:
        case Step::AllClear:
        case Step::RetryScreen:
        case Step::JointScreen: return false;
        default: return true;
    }
}

}  // namespace

// Order and repeats are kept, so a show followed by a hide of one picture still ends hidden. Each
// If must have its test and both branches set, as Step::when does.
Steps endState(const Steps& steps) {
    Steps out;
    for (const Step& s : steps) {
        if (!keptByRedraw(s)) continue;
        if (s.kind == Step::If) {
            Steps a = endState(*s.then), b = endState(*s.otherwise);
            // A branch of sound, wait and show shrinks to the show alone; an If with nothing left
            // on either side is dropped.
            if (!a.empty() || !b.empty()) out.push_back(Step::when(*s.test, std::move(a), std::move(b)));
            continue;
        }
        out.push_back(s);
    }
    return out;
}

// Faults are added to out, which is not cleared, so several lists can be gathered in one.
// Positions count from 1 and nest, as in "x step 2 (then) step 1: no name".
void checkSteps(const Steps& steps, const std::string& what, bool redraw, std::vector<std::string>& out) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const std::string at = what + " step " + std::to_string(i + 1);
        if (needsName(s.kind) && s.name.empty()) out.push_back(at + ": no name");
        // Written as a negated comparison so that a NaN is reported as well.
        if (s.kind == Step::Wait && !(s.seconds >= 0)) out.push_back(at + ": the wait is negative");
        if (s.kind == Step::Hint && !s.hintId.changes()) out.push_back(at + ": no hint id");
        if ((s.kind == Step::Put || s.kind == Step::Drop) && s.name.rfind("z_itm_", 0) == 0)
            out.push_back(at + ": the item is named with its box prefix: " + s.name);
        if (s.kind == Step::If) {
            if (!s.test || !s.then || !s.otherwise) {
                out.push_back(at + ": a branch without its test or its steps");
                // Skips the recursion below, which would dereference the missing lists.
                continue;
            }
            checkSteps(*s.then, at + " (then)", redraw, out);
            checkSteps(*s.otherwise, at + " (else)", redraw, out);
        }
        // A redraw rebuilds an end state at once and silently, without the close-up stack.
        if (redraw && !keptByRedraw(s)) out.push_back(at + ": a redraw only switches, shows, hides, puts and drops");
    }
}

std::string describeFaults(const std::string& heading, const std::vector<std::string>& faults) {
    // Two faults a and b under heading h give "h: a; b;".
    std::string msg = heading + ":";
    for (const std::string& f : faults) msg += " " + f + ";";
    return msg;
}

}  // namespace stagekit
