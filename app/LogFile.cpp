#include "app/LogFile.h"

#include <chrono>
#include <ctime>

namespace rumowana {

namespace fs = std::filesystem;

namespace {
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
    return s.substr(0, end) + " ...";
}
}  // namespace

RotatingLogFile::RotatingLogFile(fs::path file, uintmax_t maxBytes, int keep)
    : file_(std::move(file)), maxBytes_(maxBytes), keep_(keep) {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const uintmax_t size = fs::file_size(file_, ec);
    size_ = ec ? 0 : size;
    out_.open(file_, std::ios::app | std::ios::binary);
}

void RotatingLogFile::rotate() {
    out_.close();
    std::error_code ec;
    fs::remove(numbered(file_, keep_), ec);
    for (int n = keep_ - 1; n >= 1; --n) fs::rename(numbered(file_, n), numbered(file_, n + 1), ec);
    if (keep_ >= 1) fs::rename(file_, numbered(file_, 1), ec);
    else fs::remove(file_, ec);
    out_.open(file_, std::ios::trunc | std::ios::binary);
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
    if (size_ > 0 && size_ + line.size() > maxBytes_) rotate();
    // A record larger than the whole file is cut, so the folder stays bounded.
    if (line.size() > maxBytes_) line = cut(line, maxBytes_ > 5 ? static_cast<size_t>(maxBytes_) - 5 : 0) + "\n";
    if (!out_) return;  // a log that cannot be written must not stop the game
    out_ << line << std::flush;
    size_ += line.size();
}

fs::path logFileIn(const fs::path& dataFolder) { return dataFolder / "logs" / "rumowana.log"; }

std::optional<std::string> terminalLine(const platform::LogRecord& r, bool all) {
    const std::string level = "[" + std::string(platform::levelName(r.level)) + "] ";
    if (all) return level + r.text;
    if (r.level == platform::LogLevel::Info) return std::nullopt;
    std::string first = r.text.substr(0, r.text.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const bool more = first.size() < r.text.size() && r.text.find_first_not_of("\r\n", first.size()) != std::string::npos;
    std::string shown = cut(first, kTerminalWidth);
    if (more && shown == first) shown += " ...";
    return level + shown;
}

}  // namespace rumowana
