/*
 * Keeps a queue of error lines that no script line has accounted for. collect copies new errors
 * from the log into it, claim strikes out those a script line names, and unexpected reports the
 * oldest one left without removing it. The order matters: collect after a command, claim for the
 * expectations behind it, and only then unexpected.
 */
#include "app/ScriptErrors.h"

#include <algorithm>
#include <functional>

#include "platform/Log.h"

namespace rumowana {

bool ScriptErrors::allowed(const std::string& text) const {
    return std::any_of(allowances_.begin(), allowances_.end(), [&](const std::string& a) { return text.find(a) != std::string::npos; });
}

void ScriptErrors::collect(int line, const std::string& command) {
    const auto& records = platform::Log::records();
    // With seen_ at 5 and only 2 records left, reading starts again at 0.
    if (seen_ > records.size()) seen_ = 0;  // the log was cleared without a restart
    for (size_t i = seen_; i < records.size(); ++i)
        if (records[i].level == platform::LogLevel::Error && !allowed(records[i].text))
            pending_.push_back({line, command, records[i].text});
    seen_ = records.size();
}

bool ScriptErrors::isExpectation(const Command& c) {
    return c.kind == CommandKind::Expect || c.kind == CommandKind::AllowError;
}

void ScriptErrors::claim(const Command& c) {
    std::function<bool(const std::string&)> names;
    // An allowance works both ways: it is kept for errors collected later and also strikes out
    // those already pending.
    if (c.kind == CommandKind::AllowError) {
        allowances_.push_back(c.name);
        names = [&](const std::string& t) { return t.find(c.name) != std::string::npos; };
    } else if (c.kind == CommandKind::Expect && c.expect == ExpectKind::LogContains) {
        names = [&](const std::string& t) { return t.find(c.name) != std::string::npos; };
    } else if (c.kind == CommandKind::Expect && (c.expect == ExpectKind::Log || (c.expect == ExpectKind::Logs && c.count > 0))) {
        names = [&](const std::string& t) { return t == c.name; };
    } else {
        return;
    }
    // Every match goes, so one expectation covers a repeated error.
    std::erase_if(pending_, [&](const Logged& l) { return names(l.text); });
}

std::optional<std::string> ScriptErrors::unexpected(const std::string& label) const {
    if (pending_.empty()) return std::nullopt;
    const Logged& l = pending_.front();
    const std::string where = l.line == 0 ? label + ": at start-up" : label + ":" + std::to_string(l.line) + ": " + l.command;
    std::string more;
    if (pending_.size() > 1) more = " (and " + std::to_string(pending_.size() - 1) + " more)";
    return where + ": the game logged an error" + more + ": " + l.text +
           " (a script that expects it says so: `expect log-contains TEXT` right after, or `allow error TEXT` before)";
}

}  // namespace rumowana
