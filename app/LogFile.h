#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // What was found where the log or its folder should be and moved aside (a link, a FIFO...),
    // one text each, for the game's log once it reaches this file.
    const std::vector<std::string>& trouble() const { return trouble_; }
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    static constexpr uintmax_t kMaxBytes = 1 << 20;
    static constexpr int kKeep = 3;

private:
    void rotate();
    // The log as a regular file of its own, opened without following a link.
    void open();
    void keepAside(const std::filesystem::path& path, const std::string& kind);
    std::filesystem::path file_;
    uintmax_t maxBytes_;
    int keep_;
    uintmax_t size_ = 0;
    int fd_ = -1;
    std::vector<std::string> trouble_;
};

// Where the player keeps its log: DATA/logs/rumowana.log.
std::filesystem::path logFileIn(const std::filesystem::path& dataFolder);

// What the terminal shows of a record. Everything with `all` (as it comes, the level in brackets);
// otherwise only warnings and errors, one line each, cut short; nullopt: nothing.
std::optional<std::string> terminalLine(const platform::LogRecord& r, bool all);

}  // namespace rumowana
