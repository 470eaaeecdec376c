#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"

namespace rumowana {

// The error lines the game logs while a script runs. Each fails the script unless the script says
// it expects it: an `allow error TEXT` line lets every later error holding TEXT pass, and the
// expectations right after a command (`expect log`, `expect log-contains`, `expect logs N`) claim
// the errors of that command they match. Any other error fails the script at its next command that
// is no expectation, or at its end, naming the command that logged it.
class ScriptErrors {
public:
    // Takes the error lines logged since the last call as logged by the command on `line` (0: the
    // start-up, before the first command).
    void collect(int line, const std::string& command);
    // After a restart the log starts afresh.
    void restarted() { seen_ = 0; }
    // True for the lines that may follow a command before its errors are judged.
    static bool isExpectation(const Command& c);
    // An expectation that held, or an allowance: drops the errors it names.
    void claim(const Command& c);
    // The first error nothing expected, as the reason a script fails ("LABEL:LINE: COMMAND: ...");
    // nullopt when there is none.
    std::optional<std::string> unexpected(const std::string& label) const;

private:
    struct Logged {
        int line;
        std::string command;
        std::string text;
    };
    bool allowed(const std::string& text) const;

    size_t seen_ = 0;
    std::vector<std::string> allowances_;
    std::vector<Logged> pending_;
};

}  // namespace rumowana
