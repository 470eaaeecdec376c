#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

namespace platform {

class PrefsWriteError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// A string and an int are different kinds: asking for the other kind gives the default.
using PrefsValue = std::variant<std::string, int>;

// The player's key-value store, kept in one file in the Android shared-preferences form.
class PrefsStore {
public:
    // Loads the file if present. A file that cannot be read is copied aside to "<file>.unreadable"
    // (or "<file>.unreadable.N"), logged as an error, and the store starts empty. What is not a
    // regular file (a link, a FIFO, a device) or is larger than the setting "store_size_limit" is
    // not read: it is moved aside under that name, and logged the same way.
    explicit PrefsStore(std::filesystem::path file);

    std::string getString(const std::string& key, const std::string& def = "") const;
    int getInt(const std::string& key, int def = 0) const;
    // Setting a key with the other kind replaces it. Keys and values cannot hold a NUL
    // character (std::invalid_argument): the file could not give it back.
    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Replaces the file atomically. Throws PrefsWriteError naming the file on any failure;
    // the values in memory and the old file stay as they were. The first failure of a store is
    // also logged as an error saying that nothing will be kept (the player shows errors).
    void flush();

    const std::filesystem::path& file() const { return file_; }
    static constexpr uintmax_t kDefaultSizeLimit = 8u << 20;
    // Every entry in key order, so the player can look through them.
    const std::map<std::string, PrefsValue>& entries() const { return entries_; }

private:
    void load();
    void write();

    std::filesystem::path file_;
    std::map<std::string, PrefsValue> entries_;
    // Set when an unreadable file could not be copied aside: writing would destroy it.
    std::string keepFileReason_;
    bool saidUnsaved_ = false;
};

// The game's player prefs: a static facade over the current store.
class Prefs {
public:
    // The store file is dataFolder / "playerprefs.xml". Unsaved changes of the previous store are dropped.
    static void open(const std::filesystem::path& dataFolder);
    // Opens Paths::dataFolder() when no store is open.
    static PrefsStore& store();
    // Drops the current store without saving it.
    static void close();

    static std::string getString(const std::string& key, const std::string& def = "");
    static int getInt(const std::string& key, int def = 0);
    static void setString(const std::string& key, const std::string& value);
    static void setInt(const std::string& key, int value);
    static bool hasKey(const std::string& key);
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Throws PrefsWriteError.
    static void save();
};

}  // namespace platform
