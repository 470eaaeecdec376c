#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "stages/template/Handler.h"

// Using the selected item on a zone, and the timed sequences made of the same steps.
//
// A room writes each use as one ItemUseRow and binds ItemUse(row, *this).binding(); its redraw
// takes ItemUse(row, *this).redrawBlock() at the place of the use's step in story order. Zones
// whose sequence needs no item (a cover that opens, a take that waits before its follow-up zone)
// bind scripted(zone, steps). A sequence with its own test at step 0 runs the rest with play().

namespace stagekit {

class StageScript;

// One action of a use's sequence or of its redraw. Close and ShowTop switch the close button off
// again at once, so the player stays on the pictures; the *KeepingButton forms leave it as the
// base sets it.
struct UseStep {
    enum Kind { Show, Hide, On, Off, Wait, Close, CloseKeepingButton, ShowTop, ShowTopKeepingButton, Sound, Put, Drop, Store };
    Kind kind = Show;
    std::string name;    // object, close-up, sound, bare item name or saved key
    double seconds = 0;  // Wait only

    static UseStep show(std::string n) { return {Show, std::move(n), 0}; }
    static UseStep hide(std::string n) { return {Hide, std::move(n), 0}; }
    static UseStep on(std::string n) { return {On, std::move(n), 0}; }
    static UseStep off(std::string n) { return {Off, std::move(n), 0}; }
    static UseStep wait(double s) { return {Wait, {}, s}; }
    static UseStep close() { return {Close, {}, 0}; }
    static UseStep closeKeepingButton() { return {CloseKeepingButton, {}, 0}; }
    static UseStep showTop(std::string closeUp) { return {ShowTop, std::move(closeUp), 0}; }
    static UseStep showTopKeepingButton(std::string closeUp) { return {ShowTopKeepingButton, std::move(closeUp), 0}; }
    static UseStep sound(std::string n) { return {Sound, std::move(n), 0}; }
    static UseStep put(std::string item) { return {Put, std::move(item), 0}; }
    static UseStep drop(std::string item) { return {Drop, std::move(item), 0}; }
    static UseStep store(std::string key) { return {Store, std::move(key), 0}; }
    bool operator==(const UseStep&) const = default;
};
using UseSteps = std::vector<UseStep>;

// Building rows: a run of frames place + "_ani" + two digits from `from`, each shown and then
// waited for; the frame names alone; a list of names each shown, hidden, switched on or off.
UseSteps frames(const std::string& place, int from, std::initializer_list<double> waits);
std::vector<std::string> frameNames(const std::string& place, int from, int to);
UseSteps showAll(const std::vector<std::string>& names);
UseSteps hideAll(const std::vector<std::string>& names);
UseSteps onAll(const std::vector<std::string>& names);
UseSteps offAll(const std::vector<std::string>& names);
UseSteps join(std::initializer_list<UseSteps> parts);

inline const char* const kCloseButton = "閉じるボタン";

// One use of an item X on a zone. Step 0, in the frame of the tap: unless "z_itm_" + X is the
// selected item, nothing at all; else X leaves the box, the close button, the zone and alsoOff go
// off, the key (if any) is stored. Then steps, the first wait first.
struct ItemUseRow {
    std::string item;                  // bare name X
    std::string zone;
    std::vector<std::string> alsoOff;  // look-closers of the place, in order
    std::string key;                   // empty: the use saves nothing at step 0
    UseSteps steps;
    std::string redrawFlag;            // empty: the key
    UseSteps redraw;                   // the end state, no waits; empty: no redraw block
};

class ItemUse {
public:
    // Throws std::invalid_argument naming the zone and what is wrong with the row.
    ItemUse(ItemUseRow row, StageScript& room);

    Binding binding() const;
    platform::Sequence use() const;
    // Empty replay (skipped by the redraw) when the row has no redraw.
    RedrawBlock redrawBlock() const;
    const ItemUseRow& row() const { return *row_; }

    // What is wrong with a row, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const ItemUseRow& row);

    // The steps in order on the calling sequence; ends early if the room is gone.
    static platform::Sequence play(platform::Handle<StageScript> room, UseSteps steps);
    // One step now; a wait does nothing here.
    static void apply(StageScript& room, const UseStep& step);
    // A zone whose sequence is the steps alone.
    static Binding scripted(StageScript& room, std::string zone, UseSteps steps);
    // A redraw block from steps; throws std::invalid_argument if they wait or play a sound.
    static RedrawBlock block(StageScript& room, std::string flag, UseSteps steps);

private:
    std::shared_ptr<const ItemUseRow> row_;
    platform::Handle<StageScript> room_;
    static platform::Sequence run(platform::Handle<StageScript> room, std::shared_ptr<const ItemUseRow> row);
};

}  // namespace stagekit
