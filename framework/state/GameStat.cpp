/*
 * Keeps the player's progress as one dictionary in memory and mirrors it to the preferences store.
 * On awake the instance registers itself, takes its slot number from the preferences and loads
 * that slot. A change then goes through save, which encodes the whole dictionary under the slot's
 * key and flushes the store. Loading runs the same path backwards, and sets a copy of an
 * unreadable text aside before reporting the failure.
 */
#include "framework/state/GameStat.h"

#include <stdexcept>
#include <variant>

#include "platform/Base64.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

namespace com::zelkora::adv {

using platform::Log;
using platform::NetDictionary;
using platform::Prefs;

GameStat* GameStat::instance = nullptr;

namespace {

// Copies the unreadable preference under key aside before a save can replace it. Returns the key
// that now holds the copy.
std::string keepUnreadable(const std::string& key, int slot) {
    const auto& entries = Prefs::store().entries();
    auto it = entries.find(key);
    if (it == entries.end()) return {};
    // A copy, because storing the candidate below changes the same store the entry lives in.
    const platform::PrefsValue value = it->second;
    const std::string base = GameStat::unreadableKey(slot);
    for (int n = 0;; ++n) {
        std::string candidate = n == 0 ? base : base + "_" + std::to_string(n);
        auto b = entries.find(candidate);
        if (b == entries.end()) {
            if (const auto* s = std::get_if<std::string>(&value))
                Prefs::setString(candidate, *s);
            else
                Prefs::setInt(candidate, std::get<int>(value));
            return candidate;
        }
        // Loading the same broken text again ends here, so repeated failures do not pile up
        // copies.
        if (b->second == value) return candidate;  // this very text was kept before
    }
}

}  // namespace

// XmlLoader::isGamePreference tests for this same prefix, which keeps a downloaded configuration
// from overwriting states and their unreadable copies; change both together.
std::string GameStat::stateKey(int slot) { return "zelkoradata_" + std::to_string(slot); }
std::string GameStat::unreadableKey(int slot) { return stateKey(slot) + "_unreadable"; }

GameStat& GameStat::current() {
    if (!instance) throw std::logic_error("GameStat: used before its instance exists (load the scene that carries it first)");
    return *instance;
}

void GameStat::awake() {
    // Must come first: setスロット and load reach the object through current(), which throws while
    // instance is null.
    instance = this;
    setスロット(Prefs::getInt("指定スロット", 0));
    load();
}

void GameStat::onDestroy() {
    // If another instance has registered since, it stays the current one.
    if (instance == this) instance = nullptr;
}

void GameStat::set状態(const std::string& key, bool b) {
    current().状態リスト.set(key, b ? "true" : "false");
    save();
}

void GameStat::set値(const std::string& key, const std::string& value) {
    current().状態リスト.set(key, value);
    save();
}

bool GameStat::get状態(const std::string& key, bool b) {
    const std::string* v = current().状態リスト.find(key);
    // Only the exact text "true" counts as true; "True" or "1" reads as false. The default b is
    // used only when the key is absent.
    return v ? *v == "true" : b;
}

std::string GameStat::get値(const std::string& key, const std::string& value) {
    const std::string* v = current().状態リスト.find(key);
    return v ? *v : value;
}

void GameStat::delete状態(const std::string& key) {
    // Removing a key that is not there changes nothing, so nothing is written.
    if (!current().状態リスト.remove(key)) return;
    save();
}

void GameStat::allclear() {
    current().状態リスト.clear();
    save();
}

void GameStat::save() {
    GameStat& g = current();
    // The returned "false" is not looked at: Save has logged the cause already, and the flush
    // below still runs.
    Save(stateKey(g.スロット番号), g.状態リスト);
    // The change stays in memory either way, and the next save writes the whole state again.
    try {
        Prefs::save();
    } catch (const platform::PrefsWriteError& e) {
        Log::info("セーブで例外発生");
        Log::error(std::string("GameStat: ") + e.what());
    }
}

void GameStat::load() {
    GameStat& g = current();
    const std::string key = stateKey(g.スロット番号);
    std::optional<NetDictionary> loaded;
    try {
        loaded = Load(key);
    } catch (const std::exception& e) {
        // Done before rethrowing, since a later save would write over this key.
        const std::string kept = keepUnreadable(key, g.スロット番号);
        Log::error("GameStat: the saved state \"" + key + "\" cannot be read (" + e.what() + "); its text is kept in \"" +
                   kept + "\"");
        throw;
    }
    // Nothing stored, or a stored null object, is a fresh start with an empty dictionary, not an
    // error.
    if (!loaded) {
        Log::info("読み込みできませんでした");
        loaded.emplace();
    }
    // The state is replaced only here, after reading succeeded, so a throw above leaves the old
    // one whole.
    g.状態リスト = std::move(*loaded);
}

// Changes the number only. Call load() next, or the following save writes the entries in memory
// under the new slot's key.
void GameStat::setスロット(int i) { current().スロット番号 = i; }
int GameStat::getスロット番号() { return current().スロット番号; }

std::string GameStat::ToString() const {
    std::string out;
    for (const auto& e : 状態リスト) out += e.key + "[" + e.value + "]\n";
    return out;
}

std::string GameStat::Save(const std::string& prefKey, const NetDictionary& dict) {
    try {
        Prefs::setString(prefKey, platform::base64Encode(platform::nrbf::writeStringDictionary(dict)));
    } catch (const std::exception& e) {
        Log::info("セーブで例外発生");
        Log::error("GameStat: cannot store \"" + prefKey + "\": " + e.what());
        return "false";
    }
    return "true";
}

std::optional<NetDictionary> GameStat::Load(const std::string& prefKey) {
    const auto& entries = Prefs::store().entries();
    auto it = entries.find(prefKey);
    if (it == entries.end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&it->second);
    if (!text) throw std::runtime_error("\"" + prefKey + "\" holds an integer, not a saved state");
    auto bytes = platform::base64Decode(*text);
    if (!bytes) throw std::runtime_error("\"" + prefKey + "\" is not valid Base64");
    return platform::nrbf::readStringDictionary(*bytes);
}

}  // namespace com::zelkora::adv
