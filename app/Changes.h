#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"

namespace platform {
class Element;
class Engine;
}
namespace com::zelkora::adv::ui {
class ItemBox;
}

namespace rumowana {

class Player;
struct Outcome;

// What a person sees that one command may change, taken before and after it.
struct Glance {
    std::string scenes, view, front, hint, selected;
    std::vector<std::string> closeUps;  // open: the stack, then the one shown outright
    std::string closeUpShown;
    bool closeUpHasTaps = true;  // false: the close-up shown holds nothing a press reaches
    std::string closeUpCaption;  // what the close-up shown itself shows
    std::vector<std::string> items, tappable;
    // The hit test's part (tappable, closeUpHasTaps) is taken only when asked: it is the dearest
    // look, and most commands tell what changed without it.
    bool looked = false;
};

// One picture shown or hidden; its caption when it has one.
struct PictureChange {
    std::string name;
    bool shown = false;
    std::string caption;
};

// What a command did, told after it as a screen would have shown it: the close-ups opened and
// closed, the view moved to, the items gained and spent, the hint id, the pictures shown and
// hidden in order, "nothing happened" for a tap that changed nothing, and which commands answer
// an ad or a page that waits. One watch at a time follows the pictures.
class CommandWatch {
public:
    CommandWatch(const Player& player, const Command& command);
    ~CommandWatch();
    CommandWatch(const CommandWatch&) = delete;
    CommandWatch& operator=(const CommandWatch&) = delete;

    // The lines to print once the command has run; `heard`: it played a sound or music.
    std::string told(const Outcome& outcome, bool heard) const;

    // The commands whose effects are told: those that move the game.
    static bool tells(CommandKind kind);

private:
    const Player& player_;
    Command command_;
    Glance before_;
    int newerThan_ = 0;  // elements made after the command started (a new scene) are not told
    std::vector<PictureChange> pictures_;
    bool unbuilt_ = false;  // a tap on a stage of the select that is not built
};

// The pictures' lines: each run of changes of one kind in order, "shown: a (caption), b".
std::string pictureLines(const std::vector<PictureChange>& changes);

// The parts joined by sep.
std::string joined(const std::vector<std::string>& parts, const char* sep = ", ");
// The items of the box, first cell first.
std::vector<std::string> heldItems(const com::zelkora::adv::ui::ItemBox& box);

// A picture's caption: the text of its first child that carries one, its line breaks as spaces.
std::string captionOf(const platform::Element& picture);

// Names as a person reads them: runs of digits compare by value ("10_2" before "10_10").
bool readingLess(const std::string& a, const std::string& b);
// Members of a family (names alike but for their numbers) put in reading order among the places
// the family holds; other names keep their places.
std::vector<std::string> inReadingOrder(std::vector<std::string> names);

// What a button of the shell does, or "" for a name that is none ("the hint screen").
std::string shellButtonRole(const std::string& name);
// The roles of the shell's buttons that are tappable now, for `screen`; "" when none is.
std::string shellButtonsLine(const std::vector<std::string>& tappable);
// The shell's buttons and their roles, for `help`.
std::string shellButtonsHelp();

// A stage button of a shown stage select that takes no press yet: why ("opens after stage 1 is
// cleared"); nullopt for any other name.
std::optional<std::string> lockedStage(const platform::Engine& engine, const std::string& name);
// A stage button of a shown stage select whose stage is not built (no scene in the build list).
bool unbuiltStage(const platform::Engine& engine, const std::string& name);

}  // namespace rumowana
