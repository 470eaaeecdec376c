#pragma once
#include <functional>
#include <string>
#include <vector>

#include "stages/template/HintId.h"

namespace stagekit {

// The rows of a room's tables, one struct per handler shape. An item is named by its bare name X;
// the kit builds "z_itm_" + X, "itm_" + X and its picture path from it.

// An arrow between walls: shows the wall with its one-name order list.
struct Move {
    std::string zone;
    std::string view;
};

// A zone that stacks a close-up.
struct LookCloser {
    std::string zone;
    std::string closeUp;
};

// Picking an item up from the room.
struct Take {
    std::string zone;
    std::string item;
    std::string picture;                  // the item lying in the room, hidden by the take
    std::vector<std::string> alsoHidden;  // further pictures the take hides
    HintId hint;                          // none: the take leaves the id as it was
};

// Two parts made into one. Both part close-ups carry a zone, "透明_z_itm_" + part, which needs the
// other part selected. The parts leave the box in the row's order, a first.
struct Combine {
    std::string a;
    std::string b;
    std::string result;
    HintId hint;
};

// A close-up whose picture a second tap uncovers; nothing of it is saved.
struct Reveal {
    std::string opener;   // opens the close-up and covers the picture
    std::string closeUp;
    std::string frame;    // the picture ending in "_ani00"
    std::string uncover;  // shows the frame and switches itself off
    std::string gated;    // optional: a zone usable only while the picture is uncovered
};

// Pages turned by one zone. The counter is the room's own field, starting at 1; it grows on every
// tap, also after the last page, and is never saved.
struct TextPages {
    std::string zone;
    std::vector<std::string> pages;
    int* counter = nullptr;
    std::function<void()> finish;  // after the last page is hidden
};

// The room's final zone: the music stops, "clear", a wait, then the top close-up closes and the
// ending view shows.
struct AllClear {
    std::string zone;
    std::string music;
    double wait = 3;
    std::string endingView;
};

}  // namespace stagekit
