#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace rumowana {

struct Options {
    std::string data;    // the data folder; empty: the per-user one
    std::string server;  // a house server to use; empty: start one on loopback
    std::string documents;  // the started house server serves the documents of this folder
    std::string scenes;  // a folder of extra scenes with its own build.xml (test stages)
    std::string script;  // commands from this file instead of the terminal
    std::optional<unsigned> seed;  // a fixed seed for the game's random draws (repeatable runs)
    std::optional<int> adDraw;     // every ad frame's network draw gives this number (0..99)
    bool log = false;    // show the game's log
    bool help = false;
    bool quiet = false;  // input that is no terminal gets no list of what can be tapped
    std::string reloadCheck;  // with a script: this room, reloaded at each saved step, must show what live play showed
    bool timing = false;  // at the end, the game time the run played (every launch's together)
};

// The program's arguments (without the program name). On a bad one, nullopt and the reason.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usageText();

// The whole player: set-up, the start scene, then the script, or the commands of `in`; with
// `terminal` (standard input is one) they are read through the line editor instead, with a prompt.
// Returns the exit status.
int runPlayer(const Options& options, std::istream& in, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace rumowana
