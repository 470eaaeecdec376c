/*
 * Turns one line of text into a Command value, or into an error message when the line does not
 * parse; nothing is run here. The line is split into a verb and the trimmed rest, the verb picks a
 * branch, and that branch checks the rest and fills the Command's fields; expect lines go on to a
 * table and a parser of their own. Parsing works on views into the caller's line and copies text
 * into the Command, so the result does not depend on that line afterwards. The word lists, the
 * branches and the help text describe the same grammar, so a new command touches several of them.
 */
#include "app/Command.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace rumowana {
namespace {

// The carriage return counts as blank, so a line from a file with CRLF endings parses like any
// other.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a view into the same characters, so the caller's text must outlive it. A line of nothing
// but blanks gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first word and the trimmed rest.
std::pair<std::string_view, std::string_view> firstWord(std::string_view s) {
    // The leading blanks must go first: otherwise the scan below would stop at once and the first
    // word would come out empty.
    s = trim(s);
    size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    // Blanks inside the rest are kept, which lets names hold spaces: "  tap  big door " gives
    // "tap" and "big door". When there is only one word the rest is empty, and for a blank line
    // both are.
    return {s.substr(0, end), trim(s.substr(end))};
}

// Reads a decimal number that must fill the whole text; the sign and the range are left to the
// caller.
std::optional<double> secondsOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtod reads up to a terminating null, which a string_view does not promise, so the text is
    // copied first.
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The end check refuses trailing text: "1.5s" stops at the s. The finite check refuses "inf"
    // and "nan", which strtod accepts, and "1e999", which overflows to infinity.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Reads a whole number with no rounding: from_chars stops at the dot of "2.5", so the end check
// refuses it. It also takes no leading plus sign, and a number too big for long comes back as an
// error code. "-3" does parse, so callers test for negatives themselves.
std::optional<long> wholeOf(std::string_view text) {
    long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// A long game-time step is still one command; a day is more than any walkthrough needs.
constexpr double kMostSeconds = 86400;
// Both limits are inclusive. The messages for wait and frames spell them out as text, so a change
// here must be repeated there.
constexpr long kMostFrames = 1000000;

// Ties the word typed after expect to its kind. The words are views of string literals, so they
// stay valid for the whole run.
struct ExpectName {
    std::string_view word;
    ExpectKind kind;
};
// The order here is the order of expectWords() and of the list in the error messages. The words
// must differ, because the lookup runs through the whole table and a later duplicate would win.
constexpr ExpectName kExpectNames[] = {
    {"scene", ExpectKind::Scene},
    {"view", ExpectKind::View},
    {"closeup", ExpectKind::Closeup},
    {"front", ExpectKind::Front},
    {"hint", ExpectKind::Hint},
    {"item", ExpectKind::Item},
    {"no-item", ExpectKind::NoItem},
    {"selected", ExpectKind::Selected},
    {"tappable", ExpectKind::Tappable},
    {"untappable", ExpectKind::Untappable},
    {"hidden", ExpectKind::Hidden},
    {"shown", ExpectKind::Shown},
    {"picture", ExpectKind::Picture},
    {"text", ExpectKind::Text},
    {"no-text", ExpectKind::NoText},
    {"state", ExpectKind::State},
    {"pref", ExpectKind::Pref},
    {"log", ExpectKind::Log},
    {"log-contains", ExpectKind::LogContains},
    {"no-log-contains", ExpectKind::NoLogContains},
    {"logs", ExpectKind::Logs},
    {"report", ExpectKind::Report},
    {"reports", ExpectKind::Reports},
    {"ads-shown", ExpectKind::AdsShown},
    {"sound", ExpectKind::Sound},
    {"no-sound", ExpectKind::NoSound},
    {"sounds", ExpectKind::Sounds},
    {"music", ExpectKind::Music},
    {"items", ExpectKind::Items},
};

// The kinds that expect ads-shown can match, compared by the names adKindName gives. A kind left
// out of this array cannot be written in a command.
constexpr AdKind kAdKinds[] = {AdKind::Interstitial, AdKind::Video, AdKind::Incentive};

// Lets a parser set the message and leave in one return statement. The error string is written
// only through here, so after a successful parse it still holds whatever the caller had in it.
std::optional<Command> fail(std::string& error, std::string why) {
    error = std::move(why);
    return std::nullopt;
}

// Handles what follows the word expect: the table gives the kind, then the switch reads the
// arguments in the shape that kind needs.
std::optional<Command> parseExpect(std::string_view rest, std::string& error) {
    auto [word, arg] = firstWord(rest);
    Command c;
    c.kind = CommandKind::Expect;
    bool known = false;
    for (auto& e : kExpectNames)
        if (e.word == word) {
            c.expect = e.kind;
            known = true;
        }
    // The message lists the words from the table, so a new entry shows up in it without further
    // work. A bare expect gets its own wording, as there is no word to quote.
    if (!known) {
        std::string all;
        for (auto& e : kExpectNames) all += (all.empty() ? "" : ", ") + std::string(e.word);
        return fail(error, word.empty() ? "expect what? (" + all + ")"
                                        : "unknown expectation '" + std::string(word) + "' (" + all + ")");
    }
    // A kind without a case of its own lands in the default and takes one name, so a new kind with
    // other arguments needs a case here.
    switch (c.expect) {
        case ExpectKind::State:
        case ExpectKind::Pref: {
            // The key is one word and the value is all that follows, spaces included: "expect
            // state k a b" gives key k and value "a b".
            auto [key, value] = firstWord(arg);
            if (key.empty()) return fail(error, "expect " + std::string(word) + " needs a KEY (and a VALUE)");
            c.name = std::string(key);
            c.value = std::string(value);
            // A missing value is not an error here: it asks that the key be absent. The flag
            // carries that difference, since the value string is empty in that case.
            c.hasValue = !value.empty();
            return c;
        }
        case ExpectKind::Reports:
        case ExpectKind::Logs:
        case ExpectKind::AdsShown: {
            // Three kinds share the shape of a count and then a text; these flags choose the
            // wording of the messages, and ads also turns on the check of the kind's name.
            const bool logs = c.expect == ExpectKind::Logs, ads = c.expect == ExpectKind::AdsShown;
            const std::string what = logs ? "TEXT" : ads ? "KIND" : "PATH";
            const std::string example = logs  ? "expect logs 1 GAMEENV失敗"
                                        : ads ? "expect ads-shown 1 interstitial"
                                              : "expect reports 1 /tollen/i.php";
            auto [n, rest2] = firstWord(arg);
            auto count = wholeOf(n);
            // A missing count and a malformed one both arrive as nullopt and share this message.
            // Zero is allowed: "expect logs 0 TEXT" asks that no log line be TEXT.
            if (!count || *count < 0) return fail(error, "expect " + std::string(word) + " needs a count and a " + what + ": " + example);
            if (rest2.empty()) return fail(error, "expect " + std::string(word) + " needs a " + what + " after the count");
            c.count = *count;
            c.name = std::string(rest2);
            // The text after the count must be exactly one of the kind names. It is stored as
            // adKind and also stays in name as typed.
            if (ads) {
                bool kind = false;
                for (AdKind k : kAdKinds)
                    if (rest2 == adKindName(k)) {
                        c.adKind = k;
                        kind = true;
                    }
                if (!kind) return fail(error, "expect ads-shown needs interstitial, video or incentive, not '" + c.name + "'");
            }
            return c;
        }
        case ExpectKind::Sounds:
        case ExpectKind::Items: {
            if (arg.empty()) return fail(error, "expect " + std::string(word) + " needs the NAMEs in order (or none)");
            // Each pass takes one word off the front until nothing is left, so order and
            // duplicates are kept: "a b a" gives three names. Since blanks separate the names, a
            // name holding a space cannot be listed here.
            for (auto rest2 = arg; !rest2.empty();) {
                auto [name, more] = firstWord(rest2);
                c.names.emplace_back(name);
                rest2 = more;
            }
            // Only a lone "none" means the empty list; in "none a" it is kept as an ordinary name.
            // The empty argument was refused above, so an empty list can only come from "none".
            if (c.names == std::vector<std::string>{"none"}) c.names.clear();
            // Keeps the list as it was typed, so for "none" the name is "none" while names is
            // empty.
            c.name = std::string(arg);
            return c;
        }
        case ExpectKind::Picture: {
            // Object names may hold spaces, picture paths do not: the picture is the last word.
            const size_t cut = arg.find_last_of(" \t");
            // With no blank there is only one word, so one of the two parts is missing. Since arg
            // is already trimmed, a blank found here has text on both sides, and neither part can
            // come out empty.
            if (cut == std::string_view::npos) return fail(error, "expect picture needs a NAME and a PICTURE");
            // Trimmed again because several blanks may stand before the picture: "big door
            // Images/x" is cut at the last of them, giving "big door" and "Images/x".
            c.name = std::string(trim(arg.substr(0, cut)));
            c.value = std::string(arg.substr(cut + 1));
            c.hasValue = true;
            return c;
        }
        // The remaining kinds take the whole rest as one name, spaces included, so a text fragment
        // or a log line needs no quoting.
        default:
            if (arg.empty()) return fail(error, "expect " + std::string(word) + " needs a NAME");
            c.name = std::string(arg);
            return c;
    }
}

}  // namespace

// Built on the first call and kept, so the reference and its views stay valid. This list is
// written by hand beside the verb tests in parseCommand: a verb added there is not listed until it
// is added here too. The alias "exit" is accepted there but not listed.
const std::vector<std::string_view>& commandWords() {
    static const std::vector<std::string_view> words{"screen", "tap",   "press",   "select", "wait",    "frames",
                                                     "background", "foreground", "ad", "page", "expect", "screenshot",
                                                     "help",   "quit",  "restart", "set",    "open",    "move",
                                                     "start",  "allow"};
    return words;
}

// Filled once from the table, so these words cannot drift from what parseExpect accepts.
const std::vector<std::string_view>& expectWords() {
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> out;
        for (auto& e : kExpectNames) out.push_back(e.word);
        return out;
    }();
    return words;
}

// The answers the ad branch of parseCommand compares against, repeated there as literals; the two
// must change together.
const std::vector<std::string_view>& adWords() {
    static const std::vector<std::string_view> words{"complete", "skip", "error", "none"};
    return words;
}

// These names are part of the command grammar as well as labels: parseExpect matches the typed
// word against them, so renaming one changes which scripts parse.
const char* adKindName(AdKind k) {
    switch (k) {
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Video: return "video";
        case AdKind::Incentive: return "incentive";
    }
    return "?";
}

// Blanks before the # are allowed. A # further along is not a comment: "tap door # 2" names the
// object "door # 2". parseCommand does not make this test itself and reports such lines as errors,
// so a caller reading scripts asks here first.
bool isSkippable(std::string_view line) {
    line = trim(line);
    return line.empty() || line.front() == '#';
}

// Returns the filled Command, or nullopt with the reason in error. Only the form is checked:
// whether a named object, scene or item exists is not known here.
std::optional<Command> parseCommand(std::string_view line, std::string& error) {
    // Named copies, not a structured binding: clang 14 cannot capture those in the lambdas below.
    const auto words = firstWord(line);
    const std::string_view verb = words.first, rest = words.second;
    Command c;
    // For verbs whose whole rest is one name, spaces included. The return type is spelled out
    // because the two returns differ in type, an optional and a Command.
    auto needsName = [&](CommandKind kind, const char* what) -> std::optional<Command> {
        if (rest.empty()) return fail(error, std::string(verb) + " needs " + what);
        c.kind = kind;
        c.name = std::string(rest);
        return c;
    };
    // Extra text is refused rather than ignored, so "restart now" fails instead of restarting.
    auto noArgument = [&](CommandKind kind) -> std::optional<Command> {
        if (!rest.empty()) return fail(error, std::string(verb) + " takes no argument");
        c.kind = kind;
        return c;
    };

    // Verbs match exactly and by case: "Tap" is an unknown command.
    if (verb == "screen") return noArgument(CommandKind::Screen);
    if (verb == "tap") return needsName(CommandKind::Tap, "a NAME");
    if (verb == "press") return needsName(CommandKind::Press, "a NAME");
    if (verb == "select") return needsName(CommandKind::Select, "an ITEM");
    if (verb == "page") return needsName(CommandKind::Page, "a MESSAGE");
    if (verb == "screenshot") return needsName(CommandKind::Screenshot, "a FILE");
    if (verb == "background") return noArgument(CommandKind::Background);
    if (verb == "foreground") return noArgument(CommandKind::Foreground);
    if (verb == "open") return needsName(CommandKind::Open, "a SCENE");
    if (verb == "move") return needsName(CommandKind::Move, "a SCENE");
    if (verb == "restart") return noArgument(CommandKind::Restart);
    if (verb == "start") {
        // The step may be left out, and hasValue then tells that it was. "start st0 itm_wrench"
        // gives name st0, value itm_wrench and hasValue true; "start st0" gives the same name with
        // hasValue false.
        auto [room, step] = firstWord(rest);
        if (room.empty()) return fail(error, "start needs a ROOM (and a STEP)");
        c.kind = CommandKind::Start;
        c.name = std::string(room);
        c.value = std::string(step);
        c.hasValue = !step.empty();
        return c;
    }
    if (verb == "set") {
        auto [what, keyValue] = firstWord(rest);
        // Story is handled before the store check below because its two arguments are a room and a
        // step, with a message to match. Unlike start, it requires the step.
        if (what == "story") {
            auto [room, step] = firstWord(keyValue);
            if (room.empty() || step.empty()) return fail(error, "set story needs a ROOM and a STEP: set story st1 proc_Ex_8入力成功");
            c.kind = CommandKind::SetStory;
            c.name = std::string(room);
            c.value = std::string(step);
            c.hasValue = true;
            return c;
        }
        // The store's name is checked before the key and value are split, so a misspelt store is
        // reported as that and not as a missing key.
        if (what != "state" && what != "pref") return fail(error, "set needs state, pref or story: set state KEY VALUE");
        auto [key, value] = firstWord(keyValue);
        // An empty value is refused, whereas expect state and expect pref accept a key alone. A
        // value may hold spaces, as it is the rest of the line.
        if (key.empty() || value.empty()) return fail(error, "set " + std::string(what) + " needs a KEY and a VALUE");
        c.kind = what == "state" ? CommandKind::SetState : CommandKind::SetPref;
        c.name = std::string(key);
        c.value = std::string(value);
        c.hasValue = true;
        return c;
    }
    if (verb == "allow") {
        auto [what, text] = firstWord(rest);
        // The word error is a fixed part of the syntax and is not stored; only the text after it
        // goes into name.
        if (what != "error" || text.empty()) return fail(error, "allow needs error and a TEXT: allow error TEXT");
        c.kind = CommandKind::AllowError;
        c.name = std::string(text);
        return c;
    }
    if (verb == "help") return noArgument(CommandKind::Help);
    if (verb == "quit" || verb == "exit") return noArgument(CommandKind::Quit);
    if (verb == "wait") {
        auto s = secondsOf(rest);
        // The empty test comes first, since reading *s without a value would be undefined. A bare
        // wait also ends here, with empty quotes in the message. Both ends of the range are valid,
        // so "wait 0" parses.
        if (!s || *s < 0 || *s > kMostSeconds) return fail(error, "wait needs SECONDS from 0 to 86400, not '" + std::string(rest) + "'");
        c.kind = CommandKind::Wait;
        c.seconds = *s;
        return c;
    }
    if (verb == "frames") {
        auto n = wholeOf(rest);
        // Same order of tests as for wait, but fractions are refused as well: "frames 2.5" fails.
        if (!n || *n < 0 || *n > kMostFrames) return fail(error, "frames needs a whole N from 0 to 1000000, not '" + std::string(rest) + "'");
        c.kind = CommandKind::Frames;
        c.count = *n;
        return c;
    }
    if (verb == "ad") {
        c.kind = CommandKind::Ad;
        // The whole rest is compared, so "skip now" matches none of the answers and is refused.
        if (rest == "complete") c.ad = AdAnswer::Complete;
        else if (rest == "skip") c.ad = AdAnswer::Skip;
        else if (rest == "error") c.ad = AdAnswer::Error;
        else if (rest == "none") c.ad = AdAnswer::None;
        else return fail(error, "ad needs complete, skip, error or none, not '" + std::string(rest) + "'");
        return c;
    }
    if (verb == "expect") return parseExpect(rest, error);
    // Reached only by a line of nothing but blanks, as its verb is the only empty one. It comes
    // before the general message, which would quote an empty word.
    if (verb.empty()) return fail(error, "empty command");
    return fail(error, "unknown command '" + std::string(verb) + "' (help lists them)");
}

// A raw string literal, so the text prints as laid out here and the \n in it stays a backslash and
// an n. A closing parenthesis directly followed by a double quote would end the literal early.
// Nothing is generated from the tables: words, limits and examples are repeated by hand and must
// be kept in step with the parser. The pointer stays valid for the whole run and is not to be
// freed.
const char* helpText() {
    return R"(Commands (one a line; in scripts blank lines and lines starting with # are skipped):
  screen                 the scenes, the wall view, the close-up shown (and the stack leading to
                         it), the front view, the stage's hint id, what can be tapped, the items
                         (the selected one marked), the pictures shown on the wall and on the
                         close-up (by name, in draw order) and the texts shown
  tap NAME               press the object NAME (refused with the reason when a press cannot reach it)
  press NAME             the same, then one frame, without waiting for what the press started
                         (to leave a stage in the middle of a timed sequence)
  select ITEM            tap the item box cell holding ITEM (the name as the box holds it, or
                         without its "z_itm_" prefix); selecting the selected item again opens its
                         close-up, as a second tap on its cell does
  wait SECONDS           run the game clock on that far, then settle (run on until what is running
                         has ended), so it cannot stop inside a timed sequence
  frames N               run exactly N frames (no settling afterwards): the way to look at a moment
                         inside a timed sequence (the game runs 24 frames a second)
  background             the app goes to the background
  foreground             the app returns to the foreground
  ad complete|skip|error|none
                         how the next advertisement shown answers (each ad unit's next show);
                         none leaves it on the screen until a later ad command answers it
  page MESSAGE           the web view's current page sends MESSAGE, e.g. action=borvuad_close
  expect scene NAME      a scene of that name or path is loaded
  expect view NAME       the wall view shown ("Views")
  expect closeup NAME    the close-up shown ("UpViews"), stacked or not; expect closeup none: no
                         close-up stacked (one shown outright, with nothing beneath, may be shown)
  expect front NAME      the front layer's view ("UIViews"); expect front none: none shown
  expect hint ID         the stage's hint id (screen shows it); expect hint none: none
  expect item ITEM       the item box holds ITEM;  expect no-item ITEM: it does not
  expect selected ITEM   the item selected in the box; expect selected none: nothing selected
  expect tappable NAME   a press reaches NAME now
  expect untappable NAME a NAME is shown but no press reaches it (a locked button)
  expect hidden NAME     no NAME can be pressed or is seen (absent, inactive, off the canvas,
                         undrawn or covered)
  expect shown NAME      a NAME is seen (the opposite of hidden), tappable or not
  expect picture NAME PICTURE
                         the active NAME shows PICTURE (e.g. Images/Stage/ui/btn_hint_1)
  expect text FRAGMENT   a text shown holds FRAGMENT (\n in FRAGMENT stands for a line break)
  expect no-text FRAGMENT      no text shown holds FRAGMENT
  expect state KEY VALUE the saved state's value of KEY (the rest of the line is the value);
                         without VALUE: KEY is absent
  expect pref KEY VALUE  the same for the preferences store
  expect log TEXT        some log line is exactly TEXT
  expect log-contains TEXT     some log line holds TEXT
  expect no-log-contains TEXT  no log line holds TEXT
  expect logs N TEXT     exactly N log lines are TEXT
  expect report PATH     the house server this player started got at least one report of PATH
                         (a PATH with "?" is compared with the whole request line)
  expect reports N PATH  exactly N such reports
  expect ads-shown N interstitial|video|incentive
                         exactly N interstitials, rewarded videos (either network) or web
                         incentive pages were asked to show since the game (re)started
  expect sound NAME      the sound NAME played during the last command that ran the game (tap,
                         press, select, wait, frames, ad, page, ...; looking commands run nothing)
  expect no-sound NAME   it did not
  expect sounds NAME...  exactly these sounds played then, in order; expect sounds none: no sound
  expect music NAME      the one music looping now; expect music none: no music plays
  expect items NAME...   exactly these items in the box, in order; expect items none: it is empty
  screenshot FILE        write the screen as PNG
  help                   this text
  quit                   leave
  restart                tear the game down and start it again on the same data folder, as a
                         new launch: unsaved preferences are lost, the log starts empty, the
                         house server and its reports stay
Testing aids (they reach past the game to set up a case):
  set state KEY VALUE    write a saved state value (the saved game must be loaded)
  set pref KEY VALUE     write a preference as text and save the store
  open SCENE             load a scene additively, e.g. open select over the title
  move SCENE             a scene move, as the game makes them, e.g. move teststage
  start ROOM [STEP]      a new game begun in ROOM at STEP of its story: the saved state cleared,
                         the room's story flags before STEP set, then a move to the room; STEP is
                         a count of steps (0, the start, when left out) or the story flag to stop
                         before, e.g. start st0 itm_wrench; a quiz stage (st6 .. st15) has no
                         story: only its start
  set story ROOM STEP    the flags start ROOM STEP would set, set now over the saved state (the
                         rest of it kept, no move): a state play reaches, e.g. before a retry
In a script, an error line the game logs fails the script, naming the command that logged it,
unless the script says it expects it:
  expect log-contains TEXT (or expect log, expect logs N) right after the command claims its
                         errors that match (at the top of a script: those of the start-up)
  allow error TEXT       from here on, error lines holding TEXT do not fail the script
After each command that moves the game, frames run until every sequence the command started has
ended or waits on the player (an ad awaiting its answer, a page awaiting its message), for at
most 30 s of game time; a command whose sequences are still running then fails.
After each command the sounds played ("sounds: ...") and the music started or stopped
("music: ...") since the last one are listed, then what the command changed: the scenes, the view,
the close-ups opened and closed, the items gained and spent, the hint id, the pictures shown and
hidden in order (with their captions), or "nothing happened"; outside scripts what can be tapped
too (--quiet leaves it out). Tab completes commands and the names they take; the arrow keys walk
the session's history.
)";
}

}  // namespace rumowana
