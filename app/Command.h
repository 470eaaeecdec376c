#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rumowana {

enum class CommandKind {
    Screen,
    Tap,
    Select,
    Wait,
    Frames,
    Background,
    Foreground,
    Ad,
    Page,
    Expect,
    Screenshot,
    Help,
    Quit,
};

enum class ExpectKind {
    Scene,          // a loaded scene, by name or path
    View,           // the wall view shown ("Views")
    Closeup,        // the top close-up ("UpViews"), or none
    Front,          // the front layer's view ("UIViews")
    Item,           // in the item box
    NoItem,         // not in the item box
    Selected,       // the selected item, or none
    Tappable,
    Hidden,
    Text,           // a shown text holding the fragment
    State,          // a saved state value; without a value: the key is absent
    Pref,           // a preference; without a value: the key is absent
    Log,            // a log line, whole
    LogContains,    // a log line holding the fragment
    NoLogContains,  // no log line holds the fragment
    Report,         // at least one house-server report of that path (or whole line)
    Reports,        // exactly N reports of that path (or whole line)
};

enum class AdAnswer { Complete, Skip, Error, None };

struct Command {
    CommandKind kind = CommandKind::Screen;
    ExpectKind expect = ExpectKind::Scene;
    AdAnswer ad = AdAnswer::Complete;
    std::string name;   // what the command is about: an object, an item, a file, a message, a key
    std::string value;  // expect state/pref: the value (empty with hasValue false: absent)
    bool hasValue = false;
    double seconds = 0;
    long count = 0;     // frames N, expect reports N
};

// True for a line a script skips: blank, or a comment starting with "#".
bool isSkippable(std::string_view line);

// One command line. On a line that is not a command, nullopt and the reason in `error`.
std::optional<Command> parseCommand(std::string_view line, std::string& error);

// What `help` prints.
const char* helpText();

}  // namespace rumowana
