/*
 * Writes log records to a file of bounded size and shapes the same records for the terminal. The
 * constructor clears the way for the folder and opens the file; write() formats a record, rotates
 * first when it would not fit, and adds what was written to size_. An fd_ of -1 means there is no
 * file to write to, and records are then dropped without an error.
 */
#include "app/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "platform/Files.h"

namespace rumowana {

namespace fs = std::filesystem;

namespace {
// Counted in bytes of the record's text; the level in front comes on top.
constexpr size_t kTerminalWidth = 160;

std::string stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

fs::path numbered(const fs::path& file, int n) { return fs::path(file.string() + "." + std::to_string(n)); }

// Cut at a character's start, never inside a UTF-8 sequence.
std::string cut(const std::string& s, size_t most) {
    if (s.size() <= most) return s;
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    // The mark is added past the limit, so the result can be 4 bytes longer than `most`. write()
    // allows for it by taking off 5, the line break included: with a limit of 100 the cut is at
    // 95.
    return s.substr(0, end) + " ...";
}
}  // namespace

RotatingLogFile::RotatingLogFile(fs::path file, uintmax_t maxBytes, int keep)
    : file_(std::move(file)), maxBytes_(maxBytes), keep_(keep) {
    if (file_.has_parent_path()) {
        const fs::path folder = file_.parent_path();
        struct stat st {};
        // lstat looks at the link itself, so a link to a folder counts as no folder here and is
        // moved aside before the real one is created.
        if (::lstat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) keepAside(folder, platform::kindOfFile(folder));
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    open();
}

RotatingLogFile::~RotatingLogFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RotatingLogFile::keepAside(const fs::path& path, const std::string& kind) {
    std::string why;
    if (auto aside = platform::setAside(path, ".unreadable", why))
        trouble_.push_back("log: \"" + path.string() + "\" is " + kind + ", not the game's own; moved it aside as \"" +
                           aside->filename().string() + "\" and began anew");
    else
        trouble_.push_back("log: \"" + path.string() + "\" is " + kind + ", not the game's own, and could not be moved aside (" +
                           why + "); nothing is written there");
}

void RotatingLogFile::open() {
    // Not blocking: a FIFO with nobody reading would hold the start.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY;
    fd_ = ::open(file_.c_str(), kFlags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        // A log that cannot be written must not stop the game; a folder there is left as it is.
        if (::lstat(file_.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return;
        keepAside(file_, platform::kindOfFile(file_));
        fd_ = platform::createFresh(file_, kFlags, 0644);
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return;
    }
    ::fcntl(fd_, F_SETFL, O_APPEND);
    // Appending goes on after earlier sessions, so their bytes count toward the limit.
    size_ = static_cast<uintmax_t>(st.st_size);
}

void RotatingLogFile::rotate() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    fs::remove(numbered(file_, keep_), ec);
    // From the highest number down, so each target name is free. With keep 3: .3 is removed, .2
    // becomes .3, .1 becomes .2, then the file itself becomes .1.
    for (int n = keep_ - 1; n >= 1; --n) fs::rename(numbered(file_, n), numbered(file_, n + 1), ec);
    if (keep_ >= 1) fs::rename(file_, numbered(file_, 1), ec);
    else fs::remove(file_, ec);
    fd_ = platform::createFresh(file_, O_WRONLY | O_APPEND | O_NOCTTY, 0644);
    size_ = 0;
}

void RotatingLogFile::write(const platform::LogRecord& r) {
    std::string line = stamp() + " [" + std::string(platform::levelName(r.level)) + "] ";
    for (char c : r.text) {
        if (c == '\r') continue;
        line += c;
        if (c == '\n') line += "    ";
    }
    line += '\n';
    // An empty file is not rotated, however long the record, as that would only push an empty file
    // into the numbered ones.
    if (size_ > 0 && size_ + line.size() > maxBytes_) rotate();
    // A record larger than the whole file is cut, so the folder stays bounded.
    if (line.size() > maxBytes_) line = cut(line, maxBytes_ > 5 ? static_cast<size_t>(maxBytes_) - 5 : 0) + "\n";
    if (fd_ < 0) return;  // a log that cannot be written must not stop the game
    size_ += platform::writeAll(fd_, line);
}

fs::path logFileIn(const fs::path& dataFolder) { return dataFolder / "logs" / "rumowana.log"; }

std::optional<std::string> terminalLine(const platform::LogRecord& r, bool all) {
    const std::string level = "[" + std::string(platform::levelName(r.level)) + "] ";
    if (all) return level + r.text;
    if (r.level == platform::LogLevel::Info) return std::nullopt;
    std::string first = r.text.substr(0, r.text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    // Only something other than line breaks counts as more: "a\n\n" is shown as plain "a", "a\nb"
    // as "a ...".
    const bool more = first.size() < r.text.size() && r.text.find_first_not_of("\r\n", first.size()) != std::string::npos;
    std::string shown = cut(first, kTerminalWidth);
    // When cut() has shortened the line already, its own mark is enough.
    if (more && shown == first) shown += " ...";
    return level + shown;
}

}  // namespace rumowana
