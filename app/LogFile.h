#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace rumowana {

// The whole log of every session, kept in the data folder and bounded: when the file would grow
// past maxBytes it becomes FILE.1 (FILE.1 becomes FILE.2 and so on; the oldest of `keep` goes).
class RotatingLogFile {
public:
    RotatingLogFile(std::filesystem::path file, uintmax_t maxBytes, int keep);

    // One record: a time stamp and the level, then the text; its further lines indented.
    void write(const platform::LogRecord& r);
    const std::filesystem::path& file() const { return file_; }

    static constexpr uintmax_t kMaxBytes = 1 << 20;
    static constexpr int kKeep = 3;

private:
    void rotate();
    std::filesystem::path file_;
    uintmax_t maxBytes_;
    int keep_;
    uintmax_t size_ = 0;
    std::ofstream out_;
};

// Where the player keeps its log: DATA/logs/rumowana.log.
std::filesystem::path logFileIn(const std::filesystem::path& dataFolder);

// What the terminal shows of a record. Everything with `all` (as it comes, the level in brackets);
// otherwise only warnings and errors, one line each, cut short; nullopt: nothing.
std::optional<std::string> terminalLine(const platform::LogRecord& r, bool all);

}  // namespace rumowana
