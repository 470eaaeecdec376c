/*
 * Keeps named strings and ints in memory and stores them as one XML map file. Constructing a
 * PrefsStore reads the file into entries_; getters and setters touch only that map, and nothing is
 * written until flush() calls write(). When the file cannot be used, load() starts empty after
 * putting the old content aside; if that fails too, keepFileReason_ is set and write() refuses, so
 * the old file is not overwritten. The Prefs functions forward to one process-wide store, opened
 * on first use.
 */
#include "platform/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <system_error>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StrictXml.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

int lineAt(const std::string& text, std::ptrdiff_t offset) {
    if (offset < 0) offset = 0;
    if (static_cast<size_t>(offset) > text.size()) offset = static_cast<std::ptrdiff_t>(text.size());
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset; ++i)
        if (text[static_cast<size_t>(i)] == '\n') ++line;
    return line;
}

// Whether any byte of eight may need a reference: below 0x20, or one of & < > ".
bool mayNeedEscaping(uint64_t w) {
    constexpr uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    auto hasZero = [&](uint64_t x) { return (x - ones) & ~x & high; };
    // A byte below 0x20 goes negative when 0x20 is taken off, which sets its top bit: 0x09 becomes
    // 0xE9, while 'A' (0x41) becomes 0x21. The & ~w leaves out bytes that had the top bit already,
    // such as UTF-8 ones. XOR turns a searched character into a zero byte for hasZero. A borrow
    // from a neighbouring byte can flag a plain one, which only costs the slower path; a byte that
    // needs escaping is not missed.
    return ((w - ones * 0x20) & ~w & high) | hasZero(w ^ (ones * '&')) | hasZero(w ^ (ones * '<')) |
           hasZero(w ^ (ones * '>')) | hasZero(w ^ (ones * '"'));
}

// Attribute values lose raw tabs and newlines to spaces when read back, so those become references too.
// Plain characters are copied in runs, eight at a time past the plain ones: a saved state is one
// long Base64 text with nothing to escape.
void escape(std::string& out, const std::string& s, bool attribute) {
    const char* p = s.data();
    const char* const end = p + s.size();
    // Start of the plain text not yet copied to out. For a<b the loop appends "a", then "&lt;",
    // moves run to the b, and the append after the loop adds it. A flagged window advances by one
    // byte only, and the eight-byte test is tried again from there.
    const char* run = p;
    while (p != end) {
        if (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, sizeof w);
            if (!mayNeedEscaping(w)) {
                p += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(*p);
        const bool plain = c >= 0x20 ? c != '&' && c != '<' && c != '>' && c != '"' : !attribute && (c == '\n' || c == '\t');
        if (plain) {
            ++p;
            continue;
        }
        out.append(run, static_cast<size_t>(p - run));
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:  // \r included: a reader would turn a raw one into \n
                // A decimal reference, so a tab in a key becomes &#9;. Most control characters are
                // not legal XML 1.0 even in this form; load() reads them back because it parses
                // with ControlCharacterReferences.
                out += "&#";
                out += std::to_string(c);
                out += ';';
        }
        run = ++p;
    }
    out.append(run, static_cast<size_t>(p - run));
}

std::string serialize(const std::map<std::string, PrefsValue>& entries) {
    std::string out = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n";
    if (entries.empty()) return out + "<map />\n";
    // Only an estimate to avoid regrowing a long text. The markup of an entry takes about 30
    // characters, within the 40 allowed, and an int at most 11, within the 12; escapes can still
    // make the string grow past it.
    size_t size = out.size() + 16;
    for (const auto& [key, value] : entries) {
        const auto* text = std::get_if<std::string>(&value);
        size += 40 + key.size() + (text ? text->size() : 12);
    }
    out.reserve(size);
    out += "<map>\n";
    for (const auto& [key, value] : entries) {
        if (const auto* s = std::get_if<std::string>(&value)) {
            out += "    <string name=\"";
            escape(out, key, true);
            out += "\">";
            escape(out, *s, false);
            out += "</string>\n";
        } else {
            out += "    <int name=\"";
            escape(out, key, true);
            out += "\" value=\"" + std::to_string(std::get<int>(value)) + "\" />\n";
        }
    }
    return out + "</map>\n";
}

// The whole text must be the number: from_chars takes no leading space or plus sign, so "12" gives
// 12, while " 12", "+12", "12x" and an empty text are refused, as is a number T cannot hold.
template <typename T>
bool parseWhole(const char* s, T& out) {
    const char* end = s + std::strlen(s);
    auto [ptr, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && ptr == end && ptr != s;
}

// Joins every text and CDATA piece, because a comment or a CDATA section inside the element splits
// its text into several nodes. Child elements add nothing.
std::string textOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return text;
}

// XML has no way to write a NUL, not even as a reference, so it is refused when the value is set
// rather than when the file is saved.
void checkNoNul(const std::string& key, const std::string& value) {
    if (key.find('\0') != std::string::npos)
        throw std::invalid_argument("prefs: a key cannot hold a NUL character");
    if (value.find('\0') != std::string::npos)
        throw std::invalid_argument("prefs: the value of \"" + key + "\" cannot hold a NUL character");
}

}  // namespace

PrefsStore::PrefsStore(fs::path file) : file_(std::move(file)) { load(); }

namespace {

constexpr const char* kSizeLimitKey = "store_size_limit";

// Unset or empty means the default without a word; zero, a negative number or other text means the
// default with a warning. The number passes through int, so the largest limit that can be set is
// INT_MAX bytes.
uintmax_t sizeLimitSetting() {
    const std::string text = Settings::get(kSizeLimitKey, "");
    if (text.empty()) return PrefsStore::kDefaultSizeLimit;
    if (auto n = parseWholeNumber(text); n && *n > 0) return static_cast<uintmax_t>(*n);
    Log::warning(std::string("prefs: the setting '") + kSizeLimitKey + "' is not a whole number of bytes above 0: '" + text +
                 "'; using the default");
    return PrefsStore::kDefaultSizeLimit;
}

// A copy of the unreadable bytes under the first free name; an existing copy is never replaced.
std::optional<fs::path> keepCopy(const fs::path& file, const std::string& text, std::error_code& error) {
    for (int n = 0; n < 1000; ++n) {
        fs::path backup = file;
        backup += n == 0 ? std::string(".unreadable") : ".unreadable." + std::to_string(n);
        // O_EXCL makes the test for a free name and the creation one step: a taken name fails with
        // EEXIST and the loop tries the next, from .unreadable and .unreadable.1 up to
        // .unreadable.999. Any other error ends the search, since another name would not help.
        const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = std::error_code(errno, std::generic_category());
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const bool whole = writeAll(fd, text) == text.size() && ::fsync(fd) == 0;
        // Saved at once, because close() may overwrite errno.
        const int err = errno;
        if (::close(fd) != 0 || !whole) {
            ::unlink(backup.c_str());
            error = std::error_code(whole ? errno : err, std::generic_category());
            return std::nullopt;
        }
        error.clear();
        return backup;
    }
    return std::nullopt;
}

}  // namespace

// Runs from the constructor, with entries_ still empty. A missing file is a normal first start,
// with no log line. Trouble with the file as a whole leaves the store empty, while trouble with
// one entry skips just that entry.
void PrefsStore::load() {
    const OwnFile found = readOwnFile(file_, sizeLimitSetting());
    if (found.status == OwnFile::Missing) return;
    const std::string& text = found.text;

    if (found.status == OwnFile::NotRegular || found.status == OwnFile::TooLarge) {
        // Not read at all (a FIFO would hold the start, a device never ends): the thing itself is
        // moved aside, a link as a link, so the store starts afresh where it stood.
        std::string why;
        if (auto aside = setAside(file_, ".unreadable", why)) {
            Log::error("prefs: " + quoted(file_) + " is unreadable; moved it aside as " + quoted(aside->filename()) +
                       ", starting empty (it is " + found.why + ")");
        } else {
            // A non-empty reason is what makes write() refuse, so the thing at this path is not
            // replaced by an almost empty store.
            keepFileReason_ = "it is " + found.why + " and could not be moved aside (" + why + ")";
            Log::error("prefs: " + quoted(file_) + " is unreadable and could not be moved aside (" + why +
                       "); starting empty and leaving it alone (it is " + found.why + ")");
        }
        return;
    }

    std::string problem;
    if (found.status == OwnFile::Failed) problem = "cannot read it: " + found.why;

    pugi::xml_document doc;
    if (problem.empty()) {
        // parse_ws_pcdata_single keeps white space that is an element's only content; without it a
        // saved value of just spaces would come back empty.
        const StrictXmlResult result = parseStrictly(doc, text, pugi::parse_default | pugi::parse_ws_pcdata_single,
                                                     pugi::encoding_auto, StrictXml::ControlCharacterReferences);
        if (!result) problem = result.description + " at line " + std::to_string(lineAt(text, result.offset));
        else if (std::strcmp(doc.document_element().name(), "map") != 0)
            problem = "the root element is <" + std::string(doc.document_element().name()) + ">, not <map>";
    }

    if (!problem.empty()) {
        // Keep the player's file before anything can overwrite it.
        std::error_code copyError = std::make_error_code(std::errc::io_error);
        std::optional<fs::path> backup;
        // Only content that was actually read can be copied. After a failed read there is none, so
        // backup stays empty and the branch below blocks saving instead.
        if (found.status == OwnFile::Read) backup = keepCopy(file_, text, copyError);
        const std::string noCopy = found.status == OwnFile::Read ? copyError.message() : found.why;
        if (!backup) {
            keepFileReason_ = "it could not be read and no copy of it could be kept (" + noCopy + ")";
            Log::error("prefs: " + quoted(file_) + " is unreadable and could not be copied aside (" + noCopy +
                       "); starting empty and leaving the file alone (" + problem + ")");
        } else {
            // What a person must read comes first: the terminal shows one line of it.
            Log::error("prefs: " + quoted(file_) + " is unreadable; kept a copy beside it as " +
                       quoted(backup->filename()) + ", starting empty (" + problem + ")");
        }
        return;
    }

    for (pugi::xml_node node : doc.document_element().children()) {
        if (node.type() != pugi::node_element) continue;
        auto warn = [&](const std::string& what) {
            Log::warning("prefs: " + quoted(file_) + " line " + std::to_string(lineAt(text, node.offset_debug())) +
                         ": " + what);
        };
        const std::string tag = node.name();
        pugi::xml_attribute nameAttr = node.attribute("name");
        if (!nameAttr) {
            warn("<" + tag + "> without a name skipped");
            continue;
        }
        const std::string key = nameAttr.value();
        PrefsValue value;
        if (tag == "string") {
            value = textOf(node);
        } else if (tag == "int" || tag == "long") {
            // Read as long long first, so a number beyond int is recognised and skipped with a
            // warning instead of being cut down: 3000000000 parses but fails the INT_MAX test. A
            // missing value attribute reads as empty text and fails in parseWhole().
            long long n = 0;
            if (!parseWhole(node.attribute("value").value(), n) || n < INT_MIN || n > INT_MAX) {
                warn("<" + tag + "> \"" + key + "\" has no usable value, skipped");
                continue;
            }
            value = static_cast<int>(n);
        } else {
            warn("<" + tag + "> \"" + key + "\" is not a kind the game keeps, skipped");
            continue;
        }
        if (entries_.count(key)) warn("\"" + key + "\" appears again, the later one wins");
        entries_[key] = std::move(value);
    }
}

// An entry of the other kind counts as absent: getString() on a stored int returns def, and so
// does getInt() on a stored string, although hasKey() is true for both.
std::string PrefsStore::getString(const std::string& key, const std::string& def) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : def;
}

int PrefsStore::getInt(const std::string& key, int def) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return def;
    const auto* n = std::get_if<int>(&it->second);
    return n ? *n : def;
}

// Changes memory only, until the next flush(). A key holds one value, so setting a string replaces
// an int of the same name, and the other way round.
void PrefsStore::setString(const std::string& key, const std::string& value) {
    checkNoNul(key, value);
    entries_[key] = value;
}

void PrefsStore::setInt(const std::string& key, int value) {
    checkNoNul(key, {});
    entries_[key] = value;
}

bool PrefsStore::hasKey(const std::string& key) const { return entries_.count(key) != 0; }
void PrefsStore::deleteKey(const std::string& key) { entries_.erase(key); }
void PrefsStore::deleteAll() { entries_.clear(); }

void PrefsStore::flush() {
    try {
        write();
    } catch (const PrefsWriteError& e) {
        // Each caller hears of every failure; the player hears it once.
        if (!saidUnsaved_) {
            std::string why = e.what();
            // The message already starts with the prefix that the new line puts in front, so it is
            // cut to avoid saying it twice.
            if (why.starts_with("prefs: ")) why.erase(0, 7);
            Log::error("prefs: the game goes on, but nothing will be kept: " + why);
        }
        saidUnsaved_ = true;
        throw;
    }
}

// Writes a complete temporary file, syncs and closes it, then renames it over the real one. The
// order matters: rename swaps the name in one step, so a crash leaves either the old content or
// the new, and syncing first keeps the new name from pointing at data that never reached the disk.
// Until the rename, each failure leaves the saved file as it was.
void PrefsStore::write() {
    const std::string head = "prefs: cannot save " + quoted(file_) + ": ";
    if (!keepFileReason_.empty()) throw PrefsWriteError(head + keepFileReason_);

    const std::string text = serialize(entries_);
    fs::path tmp = file_;
    tmp += ".tmp";
    // A bare file name has an empty parent path, which could be neither created nor opened; "."
    // stands for the same folder.
    const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw PrefsWriteError(head + "cannot create the folder " + quoted(folder) + ": " + ec.message());

    // A fresh file: whatever stands at the temporary name (a planted link above all) is never written through.
    int fd = createFresh(tmp, O_WRONLY, 0644);
    if (fd < 0) throw PrefsWriteError(head + "cannot create " + quoted(tmp) + ": " + std::strerror(errno));

    // Always throws, so the code after a call to it does not run. err is handed in because close()
    // and unlink() can change errno. open is false once close() has been tried, since a second
    // close could hit a descriptor number already reused.
    auto failTmp = [&](const std::string& what, int err, bool open) {
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        throw PrefsWriteError(head + what + ": " + std::strerror(err));
    };

    size_t done = 0;
    // write() may take only part of the text, so done moves on by what was accepted and the rest
    // is offered again. A signal is simply retried, and a result of 0 is reported as a full disk,
    // since errno says nothing then.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failTmp("writing " + quoted(tmp) + " failed", n < 0 ? errno : ENOSPC, true);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) failTmp("syncing " + quoted(tmp) + " failed", errno, true);
    if (::close(fd) != 0) failTmp("closing " + quoted(tmp) + " failed", errno, false);
    // The temporary file stands in the same folder, as rename cannot cross file systems. A link at
    // file_ is itself replaced, not followed.
    if (::rename(tmp.c_str(), file_.c_str()) != 0)
        failTmp("cannot replace it with " + quoted(tmp), errno, false);

    // Without this the rename itself may not survive a power cut.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here on the new content is already in place under its real name; the error only says
    // that it may not last through a power cut.
    if (dir < 0) throw PrefsWriteError(head + "written, but cannot open its folder to sync it: " + std::strerror(errno));
    int syncResult = ::fsync(dir);
    int err = errno;
    ::close(dir);
    // EINVAL means the file system cannot sync a folder at all, which is not counted as a failed
    // save.
    if (syncResult != 0 && err != EINVAL)
        throw PrefsWriteError(head + "written, but syncing its folder failed: " + std::strerror(err));
}

namespace {
std::unique_ptr<PrefsStore>& current() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
}  // namespace

void Prefs::open(const fs::path& dataFolder) {
    // The new store is built, and its file read, before the old one is destroyed, so if
    // construction throws the old one stays. References from an earlier store() call dangle
    // afterwards.
    current() = std::make_unique<PrefsStore>(dataFolder / "playerprefs.xml");
}

PrefsStore& Prefs::store() {
    // After close(), the next call of any Prefs function lands here and reads the file again, from
    // Paths::dataFolder() even if open() had been given another folder.
    if (!current()) open(Paths::dataFolder());
    return *current();
}

void Prefs::close() { current().reset(); }

std::string Prefs::getString(const std::string& key, const std::string& def) { return store().getString(key, def); }
int Prefs::getInt(const std::string& key, int def) { return store().getInt(key, def); }
void Prefs::setString(const std::string& key, const std::string& value) { store().setString(key, value); }
void Prefs::setInt(const std::string& key, int value) { store().setInt(key, value); }
bool Prefs::hasKey(const std::string& key) { return store().hasKey(key); }
void Prefs::deleteKey(const std::string& key) { store().deleteKey(key); }
void Prefs::deleteAll() { store().deleteAll(); }
void Prefs::save() { store().flush(); }

}  // namespace platform
