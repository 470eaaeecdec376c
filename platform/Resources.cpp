/*
 * Serves game data from the assets folder in two separate ways. Texts are looked up and read from
 * disk on every call and touch no shared state. Picture sizes come from a catalogue that is read
 * at the first lookup for each assets folder and then cached, together with any error found in it.
 * The cache is guarded by one mutex, which the public picture methods take before they reach it.
 * Clearing the cache makes the next lookup read the file again.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/StrictXml.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

int lineAt(const std::string& text, std::ptrdiff_t offset) {
    offset = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The error_code form makes a path that cannot be examined count as not regular instead of
// throwing.
bool isRegular(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> findText(const fs::path& wanted) {
    for (const char* ext : {".xml", ".txt"}) {
        // The extension is appended, not substituted: "a.b" is tried as "a.b.xml", then "a.b.txt".
        fs::path candidate = wanted;
        candidate += ext;
        if (isRegular(candidate)) return candidate;
    }
    if (isRegular(wanted)) return wanted;
    // Any other extension; sorted so the same file wins every time.
    std::vector<fs::path> others;
    std::error_code ec;
    // A folder that is absent or cannot be opened sets ec, so the loop never starts and the result
    // is nullopt.
    for (fs::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().stem() == wanted.filename() && isRegular(it->path())) others.push_back(it->path());
    if (others.empty()) return std::nullopt;
    return *std::min_element(others.begin(), others.end());
}

struct Catalogue {
    std::unordered_map<std::string, PictureInfo> pictures;
    std::string error;  // set when the file is malformed; every use throws it
};

// Accepts only a value that is a number from end to end: "12" and "0" pass, while "12px", "+5",
// "-1", a value too large for int and an absent attribute (read as an empty string) fail.
bool readSize(pugi::xml_node node, const char* name, int& out) {
    const char* s = node.attribute(name).value();
    const char* end = s + std::strlen(s);
    auto [ptr, ec] = std::from_chars(s, end, out);
    return ec == std::errc() && ptr == end && ptr != s && out >= 0;
}

// Walks one level and recurses into each <dir> with a longer prefix, so <p name="b"> in <dir
// path="a"> is stored as "a/b". All levels share `lines`, which lets a duplicate be found across
// different <dir> elements. The first fault throws and ends the whole walk.
void readEntries(pugi::xml_node parent, const std::string& prefix, const std::string& where, const std::string& text,
                 Catalogue& cat, std::unordered_map<std::string, int>& lines) {
    for (pugi::xml_node node : parent.children()) {
        if (node.type() != pugi::node_element) continue;
        const int line = lineAt(text, node.offset_debug());
        auto fail = [&](const std::string& what) {
            throw ResourceError(where + " line " + std::to_string(line) + ": " + what);
        };
        const std::string tag = node.name();
        if (tag == "dir") {
            std::string dir = node.attribute("path").value();
            if (dir.empty()) fail("<dir> without a path");
            if (dir.back() != '/') dir += '/';
            readEntries(node, prefix + dir, where, text, cat, lines);
        } else if (tag == "p") {
            std::string path;
            // An empty prefix means the top level, because every <dir> adds at least a character
            // and a slash.
            if (prefix.empty()) {
                path = node.attribute("path").value();
                if (path.empty()) fail("<p> outside a <dir> needs a path");
            } else {
                path = node.attribute("name").value();
                if (path.empty()) fail("<p> in a <dir> needs a name");
                path = prefix + path;
            }
            PictureInfo info{path, 0, 0};
            if (!readSize(node, "w", info.width) || !readSize(node, "h", info.height))
                fail("picture \"" + path + "\" needs whole, non-negative w and h");
            // Must come before the emplace calls, which would silently keep the first entry.
            if (auto it = lines.find(path); it != lines.end())
                fail("picture \"" + path + "\" is listed twice (first at line " + std::to_string(it->second) + ")");
            lines.emplace(path, line);
            cat.pictures.emplace(path, std::move(info));
        } else {
            fail("unknown element <" + tag + ">");
        }
    }
}

// Reports faults through the error field instead of throwing, so that the caller can cache a bad
// catalogue like a good one.
Catalogue readCatalogue(const fs::path& file) {
    Catalogue cat;
    std::error_code ec;
    // A missing file is no error: the catalogue is just empty, and lookups find nothing in it.
    if (fs::status(file, ec).type() == fs::file_type::not_found) return cat;
    const std::string where = "picture catalogue \"" + file.string() + "\"";
    auto text = readFile(file);
    if (!text) {
        cat.error = where + ": cannot read it";
        return cat;
    }
    pugi::xml_document doc;
    const StrictXmlResult result = parseStrictly(doc, *text);
    if (!result) {
        cat.error = where + " line " + std::to_string(lineAt(*text, result.offset)) + ": " + result.description;
        return cat;
    }
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "pictures") != 0) {
        cat.error = where + " line " + std::to_string(lineAt(*text, root.offset_debug())) +
                    ": the root element must be <pictures>";
        return cat;
    }
    std::unordered_map<std::string, int> lines;
    try {
        readEntries(root, "", where, *text, cat, lines);
    } catch (const ResourceError& e) {
        // Drops the entries read before the fault, so a malformed file never counts as partly
        // loaded.
        cat.pictures.clear();
        cat.error = e.what();
    }
    return cat;
}

struct State {
    std::mutex mutex;
    // One per assets folder, so switching folders never leaves stale pictures or dangling references.
    std::map<fs::path, Catalogue> catalogues;
};

State& state() {
    static State s;
    return s;
}

// The caller must hold the state mutex: this may insert into the map and does not lock, and
// locking again here would deadlock. Map nodes stay put, so reading another folder's catalogue
// leaves earlier references valid.
const Catalogue& catalogue() {
    State& s = state();
    const fs::path& folder = Paths::assetsFolder();
    auto it = s.catalogues.find(folder);
    if (it == s.catalogues.end()) {
        it = s.catalogues.emplace(folder, readCatalogue(folder / "pictures.xml")).first;
        // Logged only when the file has just been read, while the throw below repeats on every
        // use.
        if (!it->second.error.empty()) Log::error(it->second.error);
    }
    if (!it->second.error.empty()) throw ResourceError(it->second.error);
    return it->second;
}

}  // namespace

std::optional<std::string> Resources::loadText(const std::string& path) {
    const fs::path relative(path);
    bool refused = path.empty() || relative.is_absolute() || relative.has_root_path();
    // Compares whole components, so "a/../b" is refused but "a..b" is not.
    for (const auto& part : relative)
        if (part == "..") refused = true;
    if (refused) {
        Log::warning("resources: refused text path \"" + path + "\"");
        return std::nullopt;
    }
    auto file = findText(Paths::assetsFolder() / relative);
    if (!file) return std::nullopt;
    auto text = readFile(*file);
    if (!text) {
        Log::warning("resources: cannot read \"" + file->string() + "\"");
        return std::nullopt;
    }
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

// The returned reference outlives the lock. It stays good because a stored catalogue is not
// changed, only dropped by reload().
const PictureInfo& Resources::picture(const std::string& path) {
    std::lock_guard lock(state().mutex);
    const Catalogue& cat = catalogue();
    auto it = cat.pictures.find(path);
    if (it == cat.pictures.end()) throw ResourceError("no picture: " + path);
    return it->second;
}

// False means the catalogue has no such entry; a malformed catalogue throws here too.
bool Resources::hasPicture(const std::string& path) {
    std::lock_guard lock(state().mutex);
    return catalogue().pictures.count(path) != 0;
}

// Destroys every PictureInfo handed out by reference, so callers must look theirs up again. It
// also lets a corrected catalogue replace a cached error.
void Resources::reload() {
    std::lock_guard lock(state().mutex);
    state().catalogues.clear();
}

}  // namespace platform
