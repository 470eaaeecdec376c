#include "stages/template/ItemUse.h"

#include <stdexcept>

#include "framework/env/GameEnv.h"
#include "framework/state/GameStat.h"
#include "stages/template/LockNaming.h"
#include "stages/template/StageScript.h"

using com::zelkora::GameEnv;
using com::zelkora::adv::GameStat;

namespace stagekit {

// ---------------------------------------------------------------- building rows

std::vector<std::string> frameNames(const std::string& place, int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(place + "_ani" + LockNaming::padded(k, 2));
    return out;
}

UseSteps frames(const std::string& place, int from, std::initializer_list<double> waits) {
    UseSteps out;
    int k = from;
    for (double w : waits) {
        out.push_back(UseStep::show(place + "_ani" + LockNaming::padded(k++, 2)));
        out.push_back(UseStep::wait(w));
    }
    return out;
}

namespace {
UseSteps each(const std::vector<std::string>& names, UseStep (*make)(std::string)) {
    UseSteps out;
    for (const std::string& n : names) out.push_back(make(n));
    return out;
}
}  // namespace

UseSteps showAll(const std::vector<std::string>& names) { return each(names, &UseStep::show); }
UseSteps hideAll(const std::vector<std::string>& names) { return each(names, &UseStep::hide); }
UseSteps onAll(const std::vector<std::string>& names) { return each(names, &UseStep::on); }
UseSteps offAll(const std::vector<std::string>& names) { return each(names, &UseStep::off); }

UseSteps join(std::initializer_list<UseSteps> parts) {
    UseSteps out;
    for (const UseSteps& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---------------------------------------------------------------- checks

namespace {

bool needsName(UseStep::Kind k) {
    return k != UseStep::Wait && k != UseStep::Close && k != UseStep::CloseKeepingButton;
}

void checkSteps(const UseSteps& steps, const std::string& what, bool redraw, std::vector<std::string>& out) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const UseStep& s = steps[i];
        const std::string at = what + " step " + std::to_string(i + 1);
        if (needsName(s.kind) && s.name.empty()) out.push_back(at + ": no name");
        if (s.kind == UseStep::Wait && !(s.seconds >= 0)) out.push_back(at + ": the wait is negative");
        if ((s.kind == UseStep::Put || s.kind == UseStep::Drop) && s.name.rfind("z_itm_", 0) == 0)
            out.push_back(at + ": the item is named with its box prefix: " + s.name);
        // A redraw rebuilds an end state at once and silently, without the close-up stack.
        if (redraw && (s.kind == UseStep::Wait || s.kind == UseStep::Sound || s.kind == UseStep::Close ||
                       s.kind == UseStep::CloseKeepingButton || s.kind == UseStep::ShowTop ||
                       s.kind == UseStep::ShowTopKeepingButton || s.kind == UseStep::Store))
            out.push_back(at + ": a redraw only switches, shows, hides, puts and drops");
    }
}

std::string describe(const std::string& zone, const std::vector<std::string>& faults) {
    std::string msg = "ItemUse " + zone + ":";
    for (const std::string& f : faults) msg += " " + f + ";";
    return msg;
}

}  // namespace

std::vector<std::string> ItemUse::problems(const ItemUseRow& row) {
    std::vector<std::string> out;
    if (row.item.empty()) out.push_back("no item");
    if (row.item.rfind("z_itm_", 0) == 0) out.push_back("the item is named with its box prefix: " + row.item);
    if (row.zone.empty()) out.push_back("no zone");
    for (const std::string& z : row.alsoOff)
        if (z.empty()) out.push_back("an empty name among the zones switched off");
    checkSteps(row.steps, "sequence", false, out);
    checkSteps(row.redraw, "redraw", true, out);
    if (!row.redraw.empty() && row.redrawFlag.empty() && row.key.empty())
        out.push_back("a redraw without a flag to read");
    return out;
}

// ---------------------------------------------------------------- running

ItemUse::ItemUse(ItemUseRow row, StageScript& room)
    : row_(std::make_shared<const ItemUseRow>(std::move(row))), room_(platform::handleOf(&room)) {
    if (auto faults = problems(*row_); !faults.empty()) throw std::invalid_argument(describe(row_->zone, faults));
}

Binding ItemUse::binding() const {
    return {row_->zone, SequenceHandler([self = *this](SceneObject&) { return self.use(); })};
}

platform::Sequence ItemUse::use() const { return run(room_, row_); }

platform::Sequence ItemUse::run(platform::Handle<StageScript> room, std::shared_ptr<const ItemUseRow> row) {
    StageScript* r = room.get();
    if (!r || !r->基礎) co_return;
    auto* box = r->基礎->itembox.get();
    // The wrong item or none: not a sound, not a change.
    if (!box || box->選択中アイテム名 != StageScript::itemName(row->item)) co_return;
    r->dropItem(row->item);
    r->setActive(kCloseButton, false);
    r->setActive(row->zone, false);  // off for good: the only guard against a second use
    for (const std::string& z : row->alsoOff) r->setActive(z, false);
    // Saved before any frame plays, so leaving mid-animation keeps the step.
    if (!row->key.empty()) GameStat::set状態(row->key, true);
    co_await play(room, row->steps);
}

platform::Sequence ItemUse::play(platform::Handle<StageScript> room, UseSteps steps) {
    for (const UseStep& s : steps) {
        StageScript* r = room.get();
        if (!r) co_return;
        if (s.kind == UseStep::Wait) {
            co_await platform::waitSeconds(s.seconds);
            continue;
        }
        apply(*r, s);
    }
}

void ItemUse::apply(StageScript& room, const UseStep& s) {
    switch (s.kind) {
        case UseStep::Show: room.setShown(s.name, true); break;
        case UseStep::Hide: room.setShown(s.name, false); break;
        case UseStep::On: room.setActive(s.name, true); break;
        case UseStep::Off: room.setActive(s.name, false); break;
        case UseStep::Wait: break;
        case UseStep::Close:
        case UseStep::CloseKeepingButton:
            if (room.基礎) room.基礎->onTap閉じるボタン(nullptr);
            // The close-up beneath brought the close button back.
            if (s.kind == UseStep::Close) room.setActive(kCloseButton, false);
            break;
        case UseStep::ShowTop:
        case UseStep::ShowTopKeepingButton:
            room.showCloseUp(s.name);
            if (s.kind == UseStep::ShowTop) room.setActive(kCloseButton, false);
            break;
        case UseStep::Sound: GameEnv::se再生(s.name); break;
        case UseStep::Put: room.putItem(s.name); break;
        case UseStep::Drop: room.dropItem(s.name); break;
        case UseStep::Store: GameStat::set状態(s.name, true); break;
    }
}

Binding ItemUse::scripted(StageScript& room, std::string zone, UseSteps steps) {
    std::vector<std::string> faults;
    checkSteps(steps, "sequence", false, faults);
    if (zone.empty()) faults.push_back("no zone");
    if (!faults.empty()) throw std::invalid_argument(describe(zone, faults));
    return {zone, SequenceHandler([room = platform::handleOf(&room), steps = std::move(steps)](SceneObject&) {
                return play(room, steps);
            })};
}

RedrawBlock ItemUse::redrawBlock() const {
    if (row_->redraw.empty()) return {row_->redrawFlag.empty() ? row_->key : row_->redrawFlag, {}};
    StageScript* r = room_.get();
    if (!r) return {row_->key, {}};
    return block(*r, row_->redrawFlag.empty() ? row_->key : row_->redrawFlag, row_->redraw);
}

RedrawBlock ItemUse::block(StageScript& room, std::string flag, UseSteps steps) {
    std::vector<std::string> faults;
    checkSteps(steps, "redraw", true, faults);
    if (flag.empty()) faults.push_back("a redraw without a flag to read");
    if (!faults.empty()) throw std::invalid_argument(describe(flag, faults));
    return {std::move(flag), [room = platform::handleOf(&room), steps = std::move(steps)] {
                if (StageScript* r = room.get())
                    for (const UseStep& s : steps) apply(*r, s);
            }};
}

}  // namespace stagekit
