#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

std::string_view levelName(LogLevel level);

// At most the first kLogHead bytes of a long text (never cut inside a UTF-8 character), then how
// long it was: a huge reply must not cost its size again in the log.
inline constexpr size_t kLogHead = 1024;
std::string logHead(std::string_view text);

struct LogRecord {
    LogLevel level;
    std::string text;
};

// The engine's log. Every record is kept (tests and the player read them); a sink sees each as it comes.
class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    static const std::vector<LogRecord>& records();
    static void clear();
    // True when some record of that level (or any level) holds the text exactly.
    static bool has(std::string_view text);
    static bool has(LogLevel level, std::string_view text);
    static bool contains(std::string_view fragment);
    static size_t count(std::string_view text);

    using Sink = std::function<void(const LogRecord&)>;
    static void setSink(Sink sink);
};

}  // namespace platform
