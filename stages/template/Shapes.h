#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stages/template/HintId.h"
#include "stages/template/Step.h"

namespace stagekit {

// The rows of a room's tables, one struct per handler shape. An item is named by its bare name X;
// the kit builds "z_itm_" + X, "itm_" + X and its picture path from it.

// An arrow between walls: shows the wall with its one-name order list. A gate first closes the
// top close-up (which also switches the close button off).
struct Move {
    std::string zone = {};
    std::string view = {};
    bool gate = false;
};

// A zone that stacks a close-up.
struct LookCloser {
    std::string zone = {};
    std::string closeUp = {};
};

// Picking an item up from the room.
struct Take {
    std::string zone = {};
    std::string item = {};
    std::string picture = {};                  // the item lying in the room, hidden by the take
    std::vector<std::string> alsoHidden = {};  // further pictures the take hides
    HintId hint = {};                          // none: the take leaves the id as it was
    std::vector<std::string> alsoOff = {};  // further zones the take switches off
    bool replace = false;                 // the item's close-up replaces the stack instead of stacking
    std::vector<std::string> alsoShown = {};  // pictures the take shows, after those it hides
    std::vector<std::string> alsoOn = {};     // zones the take switches on, after those it switches off
    // Run as a timed sequence once the close-up shows (a zone opening a moment later); the redraw
    // replays what they leave behind.
    Steps then = {};
};

// Two parts made into one. Both part close-ups carry a zone, "透明_z_itm_" + part, which needs the
// other part selected. The parts leave the box in the row's order, a first.
struct Combine {
    std::string a = {};
    std::string b = {};
    std::string result = {};
    HintId hint = {};
    std::string key = {};  // saved by the combine; empty: "itm_" + result
    bool zonesOff = false;  // both parts' zones go off once the parts have left the box
};

// A close-up whose picture a second tap uncovers; nothing of it is saved.
struct Reveal {
    std::string opener = {};   // opens the close-up and covers the picture
    std::string closeUp = {};
    std::string frame = {};    // the picture ending in "_ani00"
    std::string uncover = {};  // shows the frame and switches itself off
    std::string gated = {};    // optional: a zone usable only while the picture is uncovered
};

// Pages turned by one zone. The counter is the room's own field, starting at 1; it grows on every
// tap, also after the last page, and is never saved.
struct TextPages {
    std::string zone = {};
    std::vector<std::string> pages = {};
    int* counter = nullptr;
    std::function<void()> finish;  // after the last page is hidden
    Steps finishSteps = {};        // then these, at once (a clear record, a move to the next scene)
};

// The room's final zone: the music stops, "clear", a wait, then the top close-up closes and the
// ending view shows. An immediate all clear shows the all-clear screen at once instead.
struct AllClear {
    std::string zone = {};
    std::string music = {};
    double wait = 3;
    std::string endingView = {};
    bool immediate = false;
    bool keepsMusic = false;  // the music goes on playing through the ending
};

// A guarded place. While the guard allows (a watcher picture shown or hidden, a saved flag, the
// selected item: read at the first step), the tap runs its safe action; otherwise its fatal steps
// (close-ups and frames), then the game-over zone comes on and the trap keys are written last.
// No guard: always fatal. Steps given in `before` run first, before the guard is read, whatever it
// says (a close-up that both branches show).
struct Trap {
    std::string zone = {};
    std::optional<Condition> safeWhen = {};
    Steps safe = {};
    Steps fatal = {};
    std::string gameOverZone = {};
    std::string key = {};                                     // the room's trap key of this place
    std::vector<std::pair<std::string, bool>> writes = {};  // empty: the room's trapWrites(key)
    Steps before = {};
};

// A zone whose timed sequence is its steps alone. With a flag, the redraw replays what the steps
// leave behind (or `redraw`, where that differs) when the flag is set. A plain zone runs its steps
// within the tap (bound with onClick) and may not wait.
struct Scripted {
    std::string zone = {};
    Steps steps = {};
    std::string flag = {};
    Steps redraw = {};
    bool plain = false;
};

}  // namespace stagekit
