#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rumowana {

class Player;

// Where the terminal's command lines come from.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line, or nullopt at the end of input.
    virtual std::optional<std::string> read(const std::string& prompt) = 0;
    // The game the lines are for, kept current across restarts (completion asks it).
    const Player* player = nullptr;
};

// Plain lines of a stream, the prompt written to `out` when asked for (stdin that is no terminal).
class StreamLines : public LineSource {
public:
    StreamLines(std::istream& in, std::ostream& out, bool prompt) : in_(in), out_(out), prompt_(prompt) {}
    std::optional<std::string> read(const std::string& prompt) override;

private:
    std::istream& in_;
    std::ostream& out_;
    bool prompt_;
};

// A terminal through the system's line-editing library: editing, the session's history, and tab
// completion of the commands and of the names they take. One at a time.
class EditedLines : public LineSource {
public:
    EditedLines();
    ~EditedLines() override;
    EditedLines(const EditedLines&) = delete;
    EditedLines& operator=(const EditedLines&) = delete;
    std::optional<std::string> read(const std::string& prompt) override;
};

// The words that may complete `word`, the line before it being `before`: a command's first
// word, the words after expect, ad and set, or the names a command takes (what can be tapped now,
// the items held). Sorted, each once.
std::vector<std::string> completions(std::string_view before, std::string_view word, const std::vector<std::string>& tappable,
                                     const std::vector<std::string>& items);

// The longest start that all the words share, in whole UTF-8 characters ("移動_bg01_" of
// "移動_bg01_右" and "移動_bg01_左"): what Tab puts in place of the word.
std::string commonStart(const std::vector<std::string>& words);

}  // namespace rumowana
