#include "app/LineEditor.h"

#include <editline/readline.h>
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "app/Changes.h"
#include "app/Command.h"
#include "app/Player.h"

namespace rumowana {

namespace {

std::vector<std::string_view> wordsOf(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t from = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > from) out.push_back(s.substr(from, i - from));
    }
    return out;
}

// The expectations whose NAME is an object, and those whose NAME is an item.
constexpr std::string_view kObjectExpects[] = {"tappable", "untappable", "hidden", "shown", "picture"};
constexpr std::string_view kItemExpects[] = {"item", "no-item", "selected"};

template <class Range>
bool holds(const Range& r, std::string_view w) {
    return std::find(std::begin(r), std::end(r), w) != std::end(r);
}

EditedLines* g_active = nullptr;
std::vector<std::string> g_matches;

// The list the library takes: the common start that replaces the word, then every match. The
// library's own common start is cut at a byte, which halves a Japanese character and leaves the
// library nothing to insert: the start is made here, whole characters only.
char** matchList(const std::vector<std::string>& matches) {
    auto** list = static_cast<char**>(std::calloc(matches.size() + 2, sizeof(char*)));
    if (!list) return nullptr;
    list[0] = ::strdup(commonStart(matches).c_str());
    if (matches.size() > 1)
        for (size_t i = 0; i < matches.size(); ++i) list[i + 1] = ::strdup(matches[i].c_str());
    return list;
}

char** completeLine(const char* text, int, int) {
    rl_attempted_completion_over = 1;  // no file names
    const std::string line = rl_line_buffer ? rl_line_buffer : "";
    // The word being completed ends the line's text before the cursor; the library's offsets
    // count characters, not bytes, so the cut is found by the word itself.
    const size_t cut = std::strlen(text) == 0 ? line.size() : line.rfind(text);
    const std::string before = line.substr(0, cut == std::string::npos ? line.size() : cut);
    const Player* p = g_active ? g_active->player : nullptr;
    g_matches = completions(before, text, p ? p->tappableNames() : std::vector<std::string>{},
                            p ? p->itemNames() : std::vector<std::string>{});
    return g_matches.empty() ? nullptr : matchList(g_matches);
}

}  // namespace

std::optional<std::string> StreamLines::read(const std::string& prompt) {
    if (prompt_) out_ << prompt << std::flush;
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    return line;
}

EditedLines::EditedLines() {
    if (g_active) throw std::logic_error("one edited terminal at a time");
    g_active = this;
    // The library reads UTF-8 by the character type of the user's locale; numbers keep the C form.
    std::setlocale(LC_CTYPE, "");
    // The game's names are UTF-8: under a locale of another code set (C, POSIX) the library would
    // take each byte for a character and break every Japanese name.
    if (std::string(nl_langinfo(CODESET)) != "UTF-8")
        for (const char* utf8 : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (std::setlocale(LC_CTYPE, utf8)) break;
    rl_readline_name = "rumowana";
    static char breaks[] = " \t";
    rl_completer_word_break_characters = breaks;
    rl_attempted_completion_function = completeLine;
    using_history();
    stifle_history(1000);
}

EditedLines::~EditedLines() {
    rl_attempted_completion_function = nullptr;
    g_active = nullptr;
}

std::optional<std::string> EditedLines::read(const std::string& prompt) {
    char* raw = ::readline(prompt.c_str());
    if (!raw) return std::nullopt;
    std::string line(raw);
    std::free(raw);
    if (line.find_first_not_of(" \t") != std::string::npos) add_history(line.c_str());
    return line;
}

std::vector<std::string> completions(std::string_view before, std::string_view word, const std::vector<std::string>& tappable,
                                     const std::vector<std::string>& items) {
    const auto words = wordsOf(before);
    std::vector<std::string> pool;
    auto add = [&](const auto& range) {
        for (const auto& w : range) pool.emplace_back(w);
    };
    if (words.empty()) {
        add(commandWords());
    } else if (words.size() == 1) {
        const std::string_view verb = words[0];
        if (verb == "tap" || verb == "press") add(tappable);
        else if (verb == "select") add(items);
        else if (verb == "expect") add(expectWords());
        else if (verb == "ad") add(adWords());
        else if (verb == "set") pool = {"state", "pref", "story"};
    } else if (words.size() == 2 && words[0] == "expect") {
        if (holds(kObjectExpects, words[1])) add(tappable);
        else if (holds(kItemExpects, words[1])) add(items);
    }
    std::vector<std::string> out;
    for (auto& w : pool)
        if (w.starts_with(word)) out.push_back(w);
    std::sort(out.begin(), out.end(), readingLess);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string commonStart(const std::vector<std::string>& words) {
    if (words.empty()) return "";
    size_t n = words.front().size();
    for (const std::string& w : words) {
        size_t k = 0;
        while (k < n && k < w.size() && w[k] == words.front()[k]) ++k;
        n = k;
    }
    // Back to the start of a character: a UTF-8 continuation byte is 10xxxxxx.
    const std::string& first = words.front();
    while (n > 0 && n < first.size() && (static_cast<unsigned char>(first[n]) & 0xC0) == 0x80) --n;
    return first.substr(0, n);
}

}  // namespace rumowana
