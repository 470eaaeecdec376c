#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumowana {

enum class CommandKind {
    Screen,
    Tap,
    Press,  // a tap that does not wait for what it starts
    Select,
    Wait,
    Frames,
    Background,
    Foreground,
    Ad,
    Page,
    Expect,
    Screenshot,
    // Testing aids: they reach past the game to set up a case.
    SetState,  // set state KEY VALUE: a saved state value, written through
    SetPref,   // set pref KEY VALUE: a preference (text), saved at once
    Open,      // open SCENE: an additive scene load
    Move,      // move SCENE: a scene move, as the game makes them
    Start,     // start ROOM [STEP]: a fresh save with the room's story done up to STEP, then the room
    Restart,   // the game torn down and started again on the same data folder
    Help,
    Quit,
    AllowError,  // allow error TEXT: a script's later error lines holding TEXT do not fail it
    SetStory,    // set story ROOM STEP: the room's story flags before STEP set, the rest of the state kept
};

enum class ExpectKind {
    Scene,          // a loaded scene, by name or path
    View,           // the wall view shown ("Views")
    Closeup,        // the top close-up ("UpViews"), or none
    Front,          // the front layer's view ("UIViews")
    Hint,           // the stage's hint id, or none
    Item,           // in the item box
    NoItem,         // not in the item box
    Selected,       // the selected item, or none
    Tappable,
    Untappable,     // shown, but no press reaches it
    Hidden,
    Shown,          // seen: on the canvas, drawn, not covered (tappable or not)
    Picture,        // the picture an object shows
    Text,           // a shown text holding the fragment
    NoText,         // no shown text holds the fragment
    State,          // a saved state value; without a value: the key is absent
    Pref,           // a preference; without a value: the key is absent
    Log,            // a log line, whole
    LogContains,    // a log line holding the fragment
    NoLogContains,  // no log line holds the fragment
    Logs,           // exactly N log lines are the text
    Report,         // at least one house-server report of that path (or whole line)
    Reports,        // exactly N reports of that path (or whole line)
    AdsShown,       // exactly N ads of a kind were asked to show
    Sound,          // a sound played during the last command that ran the game
    NoSound,        // no such sound played then
    Sounds,         // exactly these sounds played then, in order ("none": no sound)
    Music,          // the music looping now, or none
    Items,          // exactly these items in the box, in order ("none": an empty box)
};

// The ads `expect ads-shown` counts: interstitials and rewarded videos of either network, and the
// web incentive page.
enum class AdKind { Interstitial, Video, Incentive };
const char* adKindName(AdKind k);  // "interstitial", "video", "incentive"

enum class AdAnswer { Complete, Skip, Error, None };

struct Command {
    CommandKind kind = CommandKind::Screen;
    ExpectKind expect = ExpectKind::Scene;
    AdAnswer ad = AdAnswer::Complete;
    AdKind adKind = AdKind::Interstitial;
    std::string name;   // what the command is about: an object, an item, a file, a message, a key
    std::string value;  // expect state/pref, set: the value (expect: empty with hasValue false: absent);
                        // expect picture: the picture
    bool hasValue = false;
    double seconds = 0;
    long count = 0;     // frames N, expect logs/reports/ads-shown N
    std::vector<std::string> names;  // expect sounds: the sounds in order
};

// True for a line a script skips: blank, or a comment starting with "#".
bool isSkippable(std::string_view line);

// One command line. On a line that is not a command, nullopt and the reason in `error`.
std::optional<Command> parseCommand(std::string_view line, std::string& error);

// What `help` prints.
const char* helpText();

// The first words of the commands, and the words after `expect`, in help's order (for completion).
const std::vector<std::string_view>& commandWords();
const std::vector<std::string_view>& expectWords();
// The words that may follow `ad`.
const std::vector<std::string_view>& adWords();

}  // namespace rumowana
