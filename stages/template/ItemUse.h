#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "stages/template/Handler.h"
#include "stages/template/Step.h"

// Using the selected item on a zone. A room writes each use as one ItemUseRow and binds
// ItemUse(row, room).binding(); the redraw takes ItemUse(row, room).redrawBlock(), which by default
// replays what step 0 and the steps leave behind.

namespace stagekit {

class StageScript;

// One use of an item X on a zone. Step 0, in the frame of the tap: unless "z_itm_" + X is the
// selected item, nothing at all (or the `otherwise` steps, where the room gives the zone another
// branch); else X leaves the box (unless keepItem), the close button (unless keepButton), the zone and alsoOff go off,
// the key (if any) is stored. Then the steps, the first wait first.
struct ItemUseRow {
    std::string item;                  // bare name X
    std::string zone;
    std::vector<std::string> alsoOff = {};  // look-closers of the place, in order
    std::string key = {};                   // empty: the use saves nothing at step 0
    Steps steps = {};
    std::string redrawFlag = {};            // empty: the key; neither: no redraw block
    Steps redraw = {};                      // empty: derived from step 0 and the steps
    bool keepButton = false;           // the close button stays as it is at step 0
    bool plain = false;                // a plain handler: every step within the tap, no waits
    Steps otherwise = {};              // the wrong item or none
    bool keepItem = false;             // the item stays in the box (a lighter used on a candle)
    // Further zones that start the same use (a frisbee thrown from two places); step 0 switches them
    // off right after the zone.
    std::vector<std::string> alsoZones = {};
};

class ItemUse {
public:
    // Throws std::invalid_argument naming the zone and what is wrong with the row.
    ItemUse(ItemUseRow row, StageScript& room);

    Binding binding() const;
    // The zone's binding, then one for each of its further zones, all to the one use.
    Bindings bindings() const;
    platform::Sequence use() const;
    // Empty replay (skipped by the redraw) when the row has no flag to read.
    RedrawBlock redrawBlock() const;
    const ItemUseRow& row() const { return *row_; }
    // What step 0 and the steps leave behind; the redraw unless the row gives its own.
    Steps derivedRedraw() const;

    // What is wrong with a row, one text per fault; empty when it is well formed.
    static std::vector<std::string> problems(const ItemUseRow& row);

private:
    std::shared_ptr<const ItemUseRow> row_;
    platform::Handle<StageScript> room_;
    static Steps stepZero(const ItemUseRow& row);
    static platform::Sequence run(platform::Handle<StageScript> room, std::shared_ptr<const ItemUseRow> row);
};

}  // namespace stagekit
