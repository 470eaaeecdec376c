#include "platform/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "settings.conf";
constexpr const char* kCipherKey = "cipher_key";
constexpr const char* kCipherIv = "cipher_iv";
constexpr size_t kCipherLength = 32;

struct State {
    std::mutex mutex;
    std::map<std::string, std::string> overrides;
    std::map<std::string, std::string> fromFile;
    std::optional<fs::path> loadedFrom;  // the data folder may move (tests); the file follows it
};

State& state() {
    static State s;
    return s;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

struct Line {
    std::string raw;
    std::string key;  // empty for comments, blank and malformed lines
    std::string value;
};

// Malformed lines are reported by number only: a line may hold a secret.
std::vector<Line> parse(const std::string& text, const fs::path& file, bool report) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        Line line{raw, {}, {}};
        std::string t = trim(raw);
        if (!t.empty() && t[0] != '#') {
            auto eq = t.find('=');
            std::string key = eq == std::string::npos ? std::string() : trim(std::string_view(t).substr(0, eq));
            if (key.empty()) {
                if (report)
                    Log::warning(file.string() + ":" + std::to_string(number) +
                                 ": not a `key = value` line, skipped");
            } else {
                line.key = key;
                line.value = trim(std::string_view(t).substr(eq + 1));
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Far beyond any settings file: what is larger was not written by a person or by the game.
constexpr uintmax_t kMaxFileBytes = 1u << 20;

// The settings file as a regular file, never through a link; anything else there is moved aside
// (the link itself, never its target) and told, as an unreadable preferences file is.
std::optional<std::string> readSettingsFile(const fs::path& file) {
    OwnFile found = readOwnFile(file, kMaxFileBytes);
    if (found.status == OwnFile::Read) return std::move(found.text);
    if (found.status == OwnFile::NotRegular || found.status == OwnFile::TooLarge) {
        std::string why;
        if (auto aside = setAside(file, ".unreadable", why))
            Log::error("settings: " + file.string() + " is unreadable; moved it aside as " + aside->filename().string() +
                       ", reading no settings from it (it is " + found.why + ")");
        else
            Log::error("settings: " + file.string() + " is unreadable and could not be moved aside (" + why +
                       "); reading no settings from it (it is " + found.why + ")");
    }
    return std::nullopt;
}

void loadLocked(State& s) {
    fs::path file = Settings::file();
    s.fromFile.clear();
    s.loadedFrom = file;
    auto text = readSettingsFile(file);
    if (!text) return;
    for (auto& line : parse(*text, file, true))
        if (!line.key.empty()) s.fromFile[line.key] = line.value;
}

std::optional<std::string> fromEnvironment(const std::string& key) {
    const char* v = std::getenv(Settings::environmentName(key).c_str());
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::string getLocked(State& s, const std::string& key, const std::string& def) {
    if (auto v = fromEnvironment(key)) return *v;
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    if (!s.loadedFrom || *s.loadedFrom != Settings::file()) loadLocked(s);
    if (auto it = s.fromFile.find(key); it != s.fromFile.end()) return it->second;
    return def;
}

std::string randomText(size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string out;
    for (size_t i = 0; i < length; ++i) out += kAlphabet[pick(device)];
    return out;
}

[[noreturn]] void fail(const std::string& what, int error = errno) {
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// Another process (the player and the house server start together) may be making the pair too.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) fail("cannot open " + file.string());
        while (::flock(fd_, LOCK_EX) != 0)
            if (errno != EINTR) {
                int saved = errno;
                ::close(fd_);
                fail("cannot lock " + file.string(), saved);
            }
    }
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Temporary file, fsync, rename, fsync of the folder: a crash leaves the old file or the new one.
void writeFilePrivate(const fs::path& file, const std::string& text) {
    fs::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = createFresh(tmp, O_WRONLY, 0600);
    if (fd < 0) fail("cannot write " + tmp.string());
    if (writeAll(fd, text) != text.size()) {
        int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail("cannot write " + tmp.string(), saved);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        fail("cannot write " + tmp.string(), saved);
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        fail("cannot replace " + file.string(), saved);
    }
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

fs::path Settings::file() { return Paths::dataFolder() / kFileName; }

std::string Settings::environmentName(const std::string& key) {
    std::string name = "RUMOWANA_";
    for (unsigned char c : key) {
        if (c >= 'a' && c <= 'z')
            name += static_cast<char>(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += static_cast<char>(c);
        else
            name += '_';
    }
    return name;
}

std::string Settings::get(const std::string& key, const std::string& def) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return getLocked(s, key, def);
}

void Settings::set(const std::string& key, const std::string& value) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.overrides[key] = value;
}

void Settings::clearOverrides() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
}

void Settings::reload() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    loadLocked(s);
}

namespace {

// "settings.conf.tmp<pid>": what a writer killed between writing and renaming leaves behind.
bool isStrayTemporary(const std::string& name) {
    const std::string head = std::string(kFileName) + ".tmp";
    if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
    for (size_t i = head.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// Only under the lock: a writer holds it from its temporary file to the rename, so what is found
// then belongs to a writer that is gone. Each such file holds a key pair.
void removeStrayTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!isStrayTemporary(name)) continue;
        std::error_code removeError;
        if (fs::remove(entry.path(), removeError))
            Log::info("removed the temporary file " + entry.path().string() + " a stopped writer left behind");
        else
            Log::warning("settings: cannot remove " + entry.path().string() + ", which holds a cipher pair (" +
                         removeError.message() + ")");
    }
}

bool hasStrayTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (isStrayTemporary(entry.path().filename().string())) return true;
    return false;
}

// A file holding the pair is the player's secret: readable by its owner alone.
void keepPrivate(const State& s, const fs::path& path) {
    bool holdsPair = false;
    for (const char* key : {kCipherKey, kCipherIv}) {
        auto it = s.fromFile.find(key);
        holdsPair = holdsPair || (it != s.fromFile.end() && !it->second.empty());
    }
    if (!holdsPair) return;
    // On the file opened, never by name: a link planted there must not pass the change to its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) {
        ::close(fd);
        return;
    }
    if (::fchmod(fd, st.st_mode & 0700) == 0)
        Log::warning("settings: " + path.string() + " holds the cipher pair and was open to others; it is now "
                     "readable by its owner only");
    else
        Log::warning("settings: " + path.string() + " holds the cipher pair and is open to others (" +
                     std::strerror(errno) + "); make it private with chmod 600");
    ::close(fd);
}

}  // namespace

bool Settings::ensureLocalCipher() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const fs::path path = file();
    fs::path lockPath = path;
    lockPath += ".lock";
    if (!s.loadedFrom || *s.loadedFrom != path) loadLocked(s);
    keepPrivate(s, path);
    if (hasStrayTemporaries(path.parent_path())) {
        try {
            FileLock fileLock(lockPath);
            removeStrayTemporaries(path.parent_path());
        } catch (const std::exception& e) {
            Log::warning(std::string("settings: temporary files holding a cipher pair stay behind: ") + e.what());
        }
    }

    auto configured = [&](const char* key) { return !getLocked(s, key, "").empty(); };
    auto missing = [&] {
        std::vector<std::string> out;
        for (const char* key : {kCipherKey, kCipherIv})
            if (!configured(key)) out.push_back(key);
        return out;
    };
    if (missing().empty()) return false;

    try {
        fs::create_directories(path.parent_path());
        FileLock fileLock(lockPath);
        loadLocked(s);  // the other process may have written the pair meanwhile
        const std::vector<std::string> making = missing();
        if (making.empty()) return false;

        // Keep every other line; an empty entry of a key being made is replaced.
        std::string text;
        if (auto old = readSettingsFile(path))
            for (auto& line : parse(*old, path, false)) {
                bool replaced = false;
                for (auto& key : making) replaced = replaced || line.key == key;
                if (!replaced) text += line.raw + "\n";
            }
        if (text.empty()) text = "# This machine's settings (key = value).\n";
        for (auto& key : making) text += key + " = " + randomText(kCipherLength) + "\n";
        writeFilePrivate(path, text);
        loadLocked(s);
        Log::info("made a new local cipher pair in " + path.string());
    } catch (const std::exception& e) {
        // A folder the player cannot write to still plays: the pair lives as long as this run.
        for (auto& key : missing()) s.overrides[key] = randomText(kCipherLength);
        Log::warning("settings: using a cipher pair made for this run only: cannot keep one in " + path.string() +
                     " (" + e.what() + ")");
    }
    return true;
}

}  // namespace platform
