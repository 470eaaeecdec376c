/*
 * Turns one row into a tap handler and a redraw block that agree on the outcome, because both
 * build on stepZero. A tap first compares the selected item with the row's; on a match step zero
 * is applied at once and then the row's steps run, in one go for a plain use or as a timed
 * sequence otherwise. Handlers hold the shared row and a handle to the room, so they do not depend
 * on the ItemUse that made them.
 */
#include "stages/template/ItemUse.h"

#include <stdexcept>

#include "stages/template/StageScript.h"

namespace stagekit {

std::vector<std::string> ItemUse::problems(const ItemUseRow& row) {
    std::vector<std::string> out;
    if (row.item.empty()) out.push_back("no item");
    if (row.item.rfind("z_itm_", 0) == 0) out.push_back("the item is named with its box prefix: " + row.item);
    if (row.zone.empty()) out.push_back("no zone");
    for (const std::string& z : row.alsoOff)
        if (z.empty()) out.push_back("an empty name among the zones switched off");
    for (const std::string& z : row.alsoZones)
        if (z.empty() || z == row.zone) out.push_back("a further zone that is empty or the zone itself: \"" + z + "\"");
    checkSteps(row.steps, "sequence", false, out);
    checkSteps(row.otherwise, "other branch", false, out);
    checkSteps(row.redraw, "redraw", true, out);
    // The redraw block is chosen by a saved flag, redrawFlag or else the key, so with neither set
    // the given redraw could not be reached.
    if (!row.redraw.empty() && row.redrawFlag.empty() && row.key.empty())
        out.push_back("a redraw without a flag to read");
    if (row.plain)
        for (const Steps* steps : {&row.steps, &row.otherwise})
            for (const Step& s : *steps)
                if (s.kind == Step::Wait) out.push_back("a plain use cannot wait");
    return out;
}

ItemUse::ItemUse(ItemUseRow row, StageScript& room)
    : row_(std::make_shared<const ItemUseRow>(std::move(row))), room_(platform::handleOf(&room)) {
    // The checks read row_, because the row parameter has already been moved from.
    if (auto faults = problems(*row_); !faults.empty())
        throw std::invalid_argument(describeFaults("ItemUse " + row_->zone, faults));
    room.noteItem(row_->item);
    for (const std::string& z : row_->alsoOff) room.noteObject(z);
    for (const std::string& z : row_->alsoZones) room.noteObject(z);
    for (const Steps* steps : {&row_->steps, &row_->otherwise, &row_->redraw}) room.note(*steps);
}

// For an item X with one door in alsoOff and a key K, the list is: drop X, close button off, zone
// off, door off, store K.
Steps ItemUse::stepZero(const ItemUseRow& row) {
    Steps out;
    if (!row.keepItem) out.push_back(Step::drop(row.item));
    if (!row.keepButton) out.push_back(Step::off(kCloseButton));
    out.push_back(Step::off(row.zone));  // off for good: the only guard against a second use
    for (const std::string& z : row.alsoZones) out.push_back(Step::off(z));
    for (const std::string& z : row.alsoOff) out.push_back(Step::off(z));
    // Saved before any frame plays, so leaving mid-animation keeps the step.
    if (!row.key.empty()) out.push_back(Step::store(row.key));
    return out;
}

Binding ItemUse::binding() const {
    if (row_->plain)
        return {row_->zone, PlainHandler([row = row_, room = room_](SceneObject&) {
                    StageScript* r = room.get();
                    if (!r) return;
                    if (r->selectedItem() != StageScript::itemName(row->item)) {
                        applyAll(*r, row->otherwise);
                        return;
                    }
                    applyAll(*r, stepZero(*row));
                    applyAll(*r, row->steps);
                })};
    // The handler captures a copy of this object, which shares the row.
    return {row_->zone, SequenceHandler([self = *this](SceneObject&) { return self.use(); })};
}

Bindings ItemUse::bindings() const {
    Bindings out{binding()};
    for (const std::string& z : row_->alsoZones) out.push_back({z, binding().handler});
    return out;
}

platform::Sequence ItemUse::use() const { return run(room_, row_); }

// Room and row are taken by value so that the coroutine frame owns them across its waits;
// references could dangle once the caller has returned.
platform::Sequence ItemUse::run(platform::Handle<StageScript> room, std::shared_ptr<const ItemUseRow> row) {
    StageScript* r = room.get();
    if (!r || !r->基礎) co_return;
    // The wrong item or none: not a sound, not a change, unless the room says otherwise.
    if (r->selectedItem() != StageScript::itemName(row->item)) {
        if (!row->otherwise.empty()) co_await play(room, row->otherwise);
        co_return;
    }
    // No wait lies between the item test and this line, so the zone is off before any later tap
    // can start the use again.
    applyAll(*r, stepZero(*row));
    co_await play(room, row->steps);
}

Steps ItemUse::derivedRedraw() const { return endState(join({stepZero(*row_), row_->steps})); }

RedrawBlock ItemUse::redrawBlock() const {
    const std::string flag = row_->redrawFlag.empty() ? row_->key : row_->redrawFlag;
    StageScript* r = room_.get();
    // The block comes back with an empty replay, which RoomParts::redrawBlocks takes as the sign
    // to skip it.
    if (flag.empty() || !r) return {flag, {}};
    return r->block(flag, row_->redraw.empty() ? derivedRedraw() : row_->redraw);
}

}  // namespace stagekit
