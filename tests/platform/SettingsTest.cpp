/*
 * Runs the settings lookup and the making of the local cipher pair against a real settings.conf in
 * a throwaway folder, a new one for each test. Environment, overrides, data folder and log are
 * shared by the whole process, so the fixture clears them before a test and puts the environment
 * back afterwards. A test usually writes the file, calls reload so that it is read again, and then
 * compares what get returns, what the file now holds and what the log says. The later tests cover
 * the pair itself: its file mode, two processes racing for it, a folder that cannot keep it, and
 * links or other things standing at the paths it uses.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::Paths;
using platform::Settings;

namespace {

// SetUp and TearDown both walk this list, so a variable that a test sets has to be in it; one left
// out would keep its value for the tests that follow.
const char* const kVariables[] = {"RUMOWANA_SERVER", "RUMOWANA_CIPHER_KEY", "RUMOWANA_CIPHER_IV", "RUMOWANA_COLOUR"};

// A fresh data folder and no settings from the machine running the tests.
class SettingsTest : public ::testing::Test {
protected:
    // The log is cleared last, so that whatever the steps before it report is not counted by a
    // test that expects a certain number of records.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rumowana-settings-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place and creates the folder, so it needs the
        // string's own writable buffer, and the real name can be copied to folder only after the
        // call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        for (const char* v : kVariables) {
            // The old value is copied into a string before unsetenv, because the pointer from
            // getenv need not outlive a change of the environment. A variable that was not set
            // gets no entry.
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
        Paths::setDataFolder(folder);
        Settings::clearOverrides();
        Settings::reload();
        Log::clear();
    }
    void TearDown() override {
        // Everything is unset first: a variable that was absent before the test has no entry in
        // saved, and would otherwise keep what the test gave it.
        for (const char* v : kVariables) unsetenv(v);
        for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        Settings::clearOverrides();
        Paths::setDataFolder("");
        Settings::reload();
        // The overload with an error_code keeps a failed removal from throwing out of TearDown;
        // the result is ignored.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void writeConf(const std::string& text, const fs::path& where) {
        // The stream is a temporary, so the file is flushed and closed at the end of the statement
        // and a reload right after it sees the whole text. Truncating an existing file keeps its
        // mode, which is why tests about modes call chmod themselves.
        std::ofstream(where / "settings.conf", std::ios::binary | std::ios::trunc) << text;
    }
    void writeConf(const std::string& text) { writeConf(text, folder); }
    // A missing file reads as an empty string, just like an empty one; tests that need to tell
    // them apart ask fs::exists.
    std::string readConf() {
        std::ifstream in(folder / "settings.conf", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Takes every record that is not Info, so errors count too, and a test that expects exactly
    // one line also fails on an unexpected error.
    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto& r : Log::records())
            if (r.level != LogLevel::Info) out.push_back(r.text);
        return out;
    }
    // The loop variable is unsigned because isalnum is undefined for negative values. An empty
    // string passes, so the callers check the length separately.
    static bool lettersAndDigits(const std::string& s) {
        for (unsigned char c : s)
            if (!std::isalnum(c)) return false;
        return true;
    }

    fs::path folder;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SettingsTest, EnvironmentBeatsOverrideBeatsFileBeatsDefault) {
    struct Case {
        bool file, override, env;
        const char* expected;
    };
    // Six of the eight combinations. With {true, true, false} both the file and the override have
    // a value and the variable is unset, so the override must win; with all three false the
    // fallback given to get comes back.
    const Case cases[] = {
        {false, false, false, "default"}, {true, false, false, "from-file"},  {true, true, false, "from-override"},
        {false, true, false, "from-override"}, {true, true, true, "from-env"}, {false, false, true, "from-env"},
    };
    for (const Case& c : cases) {
        writeConf(c.file ? "server = from-file\n" : "");
        Settings::reload();
        // The cases share one process, so the override of the case before has to go, or {false,
        // false, true} would not start clean.
        Settings::clearOverrides();
        if (c.override) Settings::set("server", "from-override");
        // The variable changes after the reload, so get can only pass if the environment is not
        // captured when the file is reloaded.
        if (c.env)
            setenv("RUMOWANA_SERVER", "from-env", 1);
        else
            unsetenv("RUMOWANA_SERVER");
        EXPECT_EQ(Settings::get("server", "default"), c.expected)
            << "file " << c.file << " override " << c.override << " env " << c.env;
    }
}

// An empty variable falls through to the next source. An empty value in the file behaves
// differently: it is returned as it is, as the next test shows with the key empty.
TEST_F(SettingsTest, AnEmptyVariableCountsAsUnset) {
    writeConf("server = from-file\n");
    Settings::reload();
    setenv("RUMOWANA_SERVER", "", 1);
    EXPECT_EQ(Settings::get("server"), "from-file");
}

TEST_F(SettingsTest, FileLinesAreKeyEqualsValueWithCommentsSkipped) {
    // Each line stands for a rule: blanks and the carriage return around key and value are
    // trimmed, only the first = splits the line, # starts a comment only as the first visible
    // character, a value may be empty, and the last of two equal keys wins.
    writeConf(
        "# a comment = not a setting\n"
        "\n"
        "  server   =   http://127.0.0.1:8123/  \r\n"
        "colour=blue=green # not a comment\n"
        "   # indented comment\n"
        "empty =\n"
        "twice = first\n"
        "twice = second\n");
    Settings::reload();
    EXPECT_EQ(Settings::get("server"), "http://127.0.0.1:8123/");
    EXPECT_EQ(Settings::get("colour"), "blue=green # not a comment");
    EXPECT_EQ(Settings::get("empty", "def"), "");
    EXPECT_EQ(Settings::get("twice"), "second");
    // The comment holds an = as well, so a reader that split before looking for # would have
    // stored it under this key.
    EXPECT_EQ(Settings::get("# a comment", "none"), "none");
    EXPECT_TRUE(Log::records().empty());
}

TEST_F(SettingsTest, MalformedLinesAreReportedByNumberWithoutTheirText) {
    writeConf("server = ok\nsecret-looking-line\n= lost value\n");
    Settings::reload();
    EXPECT_EQ(Settings::get("server"), "ok");
    const std::string file = (folder / "settings.conf").string();
    EXPECT_TRUE(Log::has(LogLevel::Warning, file + ":2: not a `key = value` line, skipped"));
    EXPECT_TRUE(Log::has(LogLevel::Warning, file + ":3: not a `key = value` line, skipped"));
    EXPECT_FALSE(Log::contains("secret-looking-line"));
}

TEST_F(SettingsTest, ReloadAndAMovedDataFolderReadTheFileAgain) {
    writeConf("server = one\n");
    Settings::reload();
    EXPECT_EQ(Settings::get("server"), "one");
    writeConf("server = two\n");
    Settings::reload();
    EXPECT_EQ(Settings::get("server"), "two");

    fs::path other = folder / "other";
    fs::create_directories(other);
    writeConf("server = three\n", other);
    Paths::setDataFolder(other);
    // There is no reload here: the change of folder alone has to make get read the other file, and
    // the change back must give two again, not the three read in between.
    EXPECT_EQ(Settings::get("server"), "three");
    Paths::setDataFolder(folder);
    EXPECT_EQ(Settings::get("server"), "two");
}

TEST_F(SettingsTest, VariableNamesAreTheKeyInUpperCase) {
    EXPECT_EQ(Settings::environmentName("cipher_key"), "RUMOWANA_CIPHER_KEY");
    EXPECT_EQ(Settings::environmentName("server"), "RUMOWANA_SERVER");
    setenv("RUMOWANA_COLOUR", "red", 1);
    EXPECT_EQ(Settings::get("colour"), "red");
}

TEST_F(SettingsTest, ALocalCipherPairIsMadeOnceAndKeptPrivate) {
    writeConf("# mine\nserver = http://127.0.0.1:8123/\n");
    Settings::reload();
    // The result is true when at least one value had to be made and false when both were already
    // configured; the tests below rely on both answers.
    ASSERT_TRUE(Settings::ensureLocalCipher());
    const std::string key = Settings::get("cipher_key"), iv = Settings::get("cipher_iv");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(iv.size(), 32u);
    EXPECT_TRUE(lettersAndDigits(key)) << "not letters and digits";
    EXPECT_TRUE(lettersAndDigits(iv)) << "not letters and digits";
    EXPECT_NE(key, iv);
    // The whole file is compared: the user's comment and setting stay as they were, and the new
    // lines follow them, key first.
    EXPECT_EQ(readConf(), "# mine\nserver = http://127.0.0.1:8123/\ncipher_key = " + key + "\ncipher_iv = " + iv + "\n");

    struct stat st {};
    ASSERT_EQ(::stat((folder / "settings.conf").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions, here read and
    // write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (auto& r : Log::records()) {
        EXPECT_EQ(r.text.find(key), std::string::npos) << "the key was logged";
        EXPECT_EQ(r.text.find(iv), std::string::npos) << "the IV was logged";
    }

    // Another process reading the same folder gets the same pair; a second call makes nothing.
    Settings::reload();
    EXPECT_FALSE(Settings::ensureLocalCipher());
    EXPECT_EQ(Settings::get("cipher_key"), key);
    EXPECT_EQ(Settings::get("cipher_iv"), iv);
}

TEST_F(SettingsTest, OnlyAMissingHalfOfThePairIsMade) {
    setenv("RUMOWANA_CIPHER_KEY", "K0123456789abcdef0123456789abcde", 1);
    writeConf("cipher_iv =\n");  // present but empty: not configured
    Settings::reload();
    ASSERT_TRUE(Settings::ensureLocalCipher());
    const std::string conf = readConf();
    // The key came from the environment, so it counts as configured and must not be copied into
    // the file. The empty IV line has to be replaced, not left beside the new one.
    EXPECT_EQ(conf.find("cipher_key"), std::string::npos);
    EXPECT_EQ(conf.find("cipher_iv =\n"), std::string::npos);
    EXPECT_EQ(Settings::get("cipher_iv").size(), 32u);
    EXPECT_EQ(Settings::get("cipher_key"), "K0123456789abcdef0123456789abcde");
}

// Overrides are enough to count as configured, and their length is not checked: one letter each
// will do.
TEST_F(SettingsTest, AConfiguredPairWritesNothing) {
    Settings::set("cipher_key", "k");
    Settings::set("cipher_iv", "v");
    EXPECT_FALSE(Settings::ensureLocalCipher());
    EXPECT_FALSE(fs::exists(folder / "settings.conf"));
}

// Both children start with no settings.conf and no pair, so they race to make one; whichever comes
// second has to take over the pair of the first.
TEST_F(SettingsTest, TwoProcessesStartingTogetherShareOnePair) {
    int pipes[2][2];
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(pipe(pipes[i]), 0);
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            // The result is ignored, since either child may turn out to be the one that makes the
            // pair.
            Settings::ensureLocalCipher();
            std::string pair = Settings::get("cipher_key") + Settings::get("cipher_iv");
            ssize_t n = write(pipes[i][1], pair.data(), pair.size());
            // _exit ends the child here without returning into the test runner, so it never
            // reaches TearDown, which would delete the folder the parent and the other child still
            // use.
            _exit(n == static_cast<ssize_t>(pair.size()) ? 0 : 1);
        }
        // While the parent holds a write end, read never reports the end of the data and the loop
        // below would hang. Closing it before the next fork also keeps the second child from
        // inheriting it.
        close(pipes[i][1]);
    }
    std::string seen[2];
    for (int i = 0; i < 2; ++i) {
        char buffer[128];
        ssize_t n;
        while ((n = read(pipes[i][0], buffer, sizeof buffer)) > 0) seen[i].append(buffer, n);
        close(pipes[i][0]);
        int status = 0;
        waitpid(children[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 32 characters of key and 32 of IV. Without this check two children that both sent nothing
    // would compare as equal.
    EXPECT_EQ(seen[0].size(), 64u);
    EXPECT_EQ(seen[0], seen[1]);
    // The parent made no pair itself, so after a reload it can only know this one from the file.
    Settings::reload();
    EXPECT_EQ(Settings::get("cipher_key") + Settings::get("cipher_iv"), seen[0]);
}

// A folder the player cannot write to (as root, a lock that cannot be made stands in for it).
TEST_F(SettingsTest, APairThatCannotBeKeptIsMadeForThisRunAndSaid) {
    struct Case {
        const char* label;
        // block makes the folder unable to keep a pair and unblock undoes it, because the checks
        // and the next case use the same folder.
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"the lock cannot be made", [&] { fs::create_directory(folder / "settings.conf.lock"); },
         [&] { fs::remove(folder / "settings.conf.lock"); }},
        {"read-only folder", [&] { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
    };
    for (const Case& c : cases) {
        if (std::string(c.label) == "read-only folder" && ::geteuid() == 0) continue;  // root writes anyway
        SCOPED_TRACE(c.label);
        // Clearing and reloading drops the run-only pair of the case before; with it still in
        // place nothing would be made and the call below would return false.
        Settings::clearOverrides();
        Settings::reload();
        Log::clear();
        c.block();
        EXPECT_TRUE(Settings::ensureLocalCipher());
        // Undone before the checks, so that a failed ASSERT still leaves a folder that TearDown
        // can empty.
        c.unblock();
        EXPECT_EQ(Settings::get("cipher_key").size(), 32u);
        EXPECT_EQ(Settings::get("cipher_iv").size(), 32u);
        EXPECT_FALSE(fs::exists(folder / "settings.conf"));
        const auto told = warnings();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].starts_with("settings: using a cipher pair made for this run only: cannot keep one in " +
                                        (folder / "settings.conf").string() + " ("))
            << told[0];
        // The pair made for this run counts as configured although it is not on disk, so it stays
        // the same until the process ends or the settings are cleared.
        EXPECT_FALSE(Settings::ensureLocalCipher()) << "made twice";
    }
}

TEST_F(SettingsTest, StrayTemporaryFilesGoAndAPairOpenToOthersIsMadePrivate) {
    const std::string pair = "cipher_key = " + std::string(32, 'k') + "\ncipher_iv = " + std::string(32, 'v') + "\n";
    writeConf(pair);
    ::chmod((folder / "settings.conf").c_str(), 0644);
    // Only settings.conf.tmp followed by nothing but digits belongs to a writer: tmp4242 and tmp7
    // go, while a name without digits, one ending in x and one with another stem stay.
    for (const char* name : {"settings.conf.tmp4242", "settings.conf.tmp7", "settings.conf.tmp", "settings.conf.tmp1x",
                             "other.tmp4242"})
        std::ofstream(folder / name) << pair;
    Settings::reload();
    Log::clear();
    // Nothing has to be made, hence false, yet the call still removes the stray files and tightens
    // the mode.
    EXPECT_FALSE(Settings::ensureLocalCipher());
    EXPECT_FALSE(fs::exists(folder / "settings.conf.tmp4242"));
    EXPECT_FALSE(fs::exists(folder / "settings.conf.tmp7"));
    for (const char* kept : {"settings.conf.tmp", "settings.conf.tmp1x", "other.tmp4242"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept << " is not a writer's temporary file";
    struct stat st {};
    ASSERT_EQ(::stat((folder / "settings.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readConf(), pair);
    const auto told = warnings();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("was open to others"), std::string::npos) << told[0];
    for (auto& r : Log::records()) EXPECT_EQ(r.text.find(std::string(32, 'k')), std::string::npos) << r.text;

    // A file without the pair is nobody's secret: its mode stays.
    writeConf("server = http://127.0.0.1:8123/\n");
    ::chmod((folder / "settings.conf").c_str(), 0644);
    // The pair comes from overrides this time and outlasts the reload, so the file holds only a
    // server address and has no reason to become private.
    Settings::set("cipher_key", std::string(32, 'k'));
    Settings::set("cipher_iv", std::string(32, 'v'));
    Settings::reload();
    Log::clear();
    EXPECT_FALSE(Settings::ensureLocalCipher());
    ASSERT_EQ(::stat((folder / "settings.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(warnings().empty());
}

// What stands where settings.conf should be and is no regular file is moved aside (itself, never
// its target) and told; a link's target keeps its text and its mode, and the pair is made afresh.
TEST_F(SettingsTest, WhatIsNoRegularFileIsMovedAsideAndNoLinkIsFollowed) {
    const std::string pair = "cipher_key = " + std::string(32, 'k') + "\ncipher_iv = " + std::string(32, 'v') + "\n";
    const fs::path conf = folder / "settings.conf", outside = folder / "elsewhere.conf";
    struct Case {
        const char* label;
        std::function<void()> plant;
        // The file type expected of the thing moved aside. A link must still be a link and a FIFO
        // a FIFO, which shows that the thing itself was renamed.
        mode_t kind;
    };
    const Case cases[] = {
        {"a link to a pair open to others",
         [&] {
             std::ofstream(outside) << pair;
             ::chmod(outside.c_str(), 0644);
             fs::create_symlink(outside, conf);
         },
         S_IFLNK},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(conf.c_str(), 0600), 0); }, S_IFIFO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before leaves a new regular settings.conf, and neither a symlink nor a FIFO can
        // be created over an existing name. fs::remove takes away a link itself and does not mind
        // a missing path.
        for (const fs::path& p : {conf, fs::path(conf.string() + ".unreadable"), outside}) fs::remove(p);
        c.plant();
        Settings::clearOverrides();
        Log::clear();
        // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
        // plain open would hang the test.
        Settings::reload();  // neither blocks nor follows
        EXPECT_TRUE(Settings::ensureLocalCipher());
        EXPECT_NE(Settings::get("cipher_key"), std::string(32, 'k'));
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(::lstat((conf.string() + ".unreadable").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        ASSERT_EQ(::lstat(conf.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        bool told = false;
        for (auto& r : Log::records())
            told = told || (r.level == LogLevel::Error &&
                            r.text.starts_with("settings: " + conf.string() + " is unreadable; moved it aside as settings.conf.unreadable"));
        EXPECT_TRUE(told);
        // True in the link case only, since the loop removes this file before each case and the
        // FIFO case does not write it.
        if (fs::exists(outside)) {
            ASSERT_EQ(::stat(outside.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0644u) << "the link's target was made private";
            std::ifstream in(outside);
            std::ostringstream text;
            text << in.rdbuf();
            EXPECT_EQ(text.str(), pair);
        }
    }
}

// The lock of the pair's writers is the game's own file: a link planted there creates nothing.
TEST_F(SettingsTest, ALinkPlantedAsTheLockCreatesNothingThroughIt) {
    // The target does not exist, so a creating open that followed the link would bring it into
    // being; its absence afterwards is the proof.
    const fs::path target = folder / "made-through-the-link";
    fs::create_symlink(target, folder / "settings.conf.lock");
    Settings::ensureLocalCipher();
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Settings::get("cipher_key").size(), 32u);
}

}  // namespace
