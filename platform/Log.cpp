/*
 * Keeps log records in memory and passes each new one to an optional sink. The records and the
 * sink are function-local statics, created on first use, so logging works even during static
 * initialization. Nothing here takes a lock, so calls must not overlap between threads.
 */
#include "platform/Log.h"

namespace platform {
namespace {
std::vector<LogRecord>& store() {
    static std::vector<LogRecord> records;
    return records;
}
Log::Sink& sink() {
    static Log::Sink s;
    return s;
}
// A long session would otherwise keep every line forever.
constexpr size_t kKeep = 20000;
}  // namespace

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

std::string logHead(std::string_view text) {
    if (text.size() <= kLogHead) return std::string(text);
    // Steps back over UTF-8 continuation bytes: if a three-byte character starts at 1023, the cut
    // moves from 1024 to 1023.
    size_t cut = kLogHead;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…(" + std::to_string(text.size()) + " bytes in all)";
}

void Log::write(LogLevel level, std::string_view text) {
    auto& s = store();
    // At 20000 records the oldest 10000 go in one move, so the cost of shifting is rarely paid.
    if (s.size() >= kKeep) s.erase(s.begin(), s.begin() + kKeep / 2);
    s.push_back({level, std::string(text)});
    // The sink gets a reference into the vector, which a later write may move.
    if (sink()) sink()(s.back());
}

const std::vector<LogRecord>& Log::records() { return store(); }
void Log::clear() { store().clear(); }

bool Log::has(std::string_view text) {
    for (auto& r : store())
        if (r.text == text) return true;
    return false;
}
bool Log::has(LogLevel level, std::string_view text) {
    for (auto& r : store())
        if (r.level == level && r.text == text) return true;
    return false;
}
bool Log::contains(std::string_view fragment) {
    for (auto& r : store())
        if (r.text.find(fragment) != std::string::npos) return true;
    return false;
}
size_t Log::count(std::string_view text) {
    size_t n = 0;
    for (auto& r : store())
        if (r.text == text) ++n;
    return n;
}
void Log::setSink(Sink s) { sink() = std::move(s); }

}  // namespace platform
