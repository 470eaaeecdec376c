/*
 * Exercises a store of strings and ints kept in an XML file, from single entries to a process
 * killed while saving. Each test gets a fresh temp folder and an empty log. The usual path fills a
 * store, flushes it and loads the file into a second store, so the comparison is with what reached
 * the disk. Failure tests damage the file or its surroundings, then check exceptions, log lines,
 * bytes on disk and values in memory. Log, settings, data folder and environment are shared by the
 * process, so they are cleared or restored around tests.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::Paths;
using platform::Prefs;
using platform::PrefsStore;
using platform::PrefsWriteError;

namespace {

// Owns a uniquely named folder for the lifetime of the object and deletes it with its contents
// afterwards, also when a failed ASSERT leaves the test early.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "rumowana-prefs-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and
        // `pattern` holds the real name afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through `ec` instead of throwing from
        // the destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

// Binary mode keeps line endings as they are. A file that cannot be opened yields an empty string,
// which the failed flush test relies on when there is no earlier save.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Appends to the file name itself, where operator/ would add a path component: "playerprefs.xml"
// becomes "playerprefs.xml.tmp". The path is taken by value, so the caller's copy stays unchanged.
fs::path withSuffix(fs::path file, const char* suffix) {
    file += suffix;
    return file;
}

// Matches a fragment at one exact level, so the same text logged as a warning does not satisfy a
// check for an error.
bool loggedAt(LogLevel level, const std::string& fragment) {
    for (const auto& r : Log::records())
        if (r.level == level && r.text.find(fragment) != std::string::npos) return true;
    return false;
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::clear();
        Paths::setDataFolder(dir.path());  // its settings, none of the machine's
    }
    // Later tests must not find a store or data folder inside a deleted temp folder.
    void TearDown() override {
        Prefs::close();
        Paths::setDataFolder({});
        platform::Settings::clearOverrides();
    }
    // `file` is initialised from `dir`, so `dir` has to be declared first. It is also destroyed
    // last, after TearDown has closed the facade's store.
    TempFolder dir;
    fs::path file = dir / "playerprefs.xml";
};

// --- round trip ---

struct Tricky {
    const char* label;
    std::string key;
    std::string value;
};

TEST_F(PrefsTest, TrickyStringsSurviveTheFile) {
    // The keys must differ from one another, because the test later expects as many entries as
    // there are rows.
    const std::vector<Tricky> cases = {
        {"empty value", "empty", ""},
        {"spaces around", "padded", " a "},
        {"only spaces", "blank", "   "},
        {"only a newline", "newline", "\n"},
        {"lines", "lines", "first line\nsecond line\n"},
        {"carriage returns", "crlf", "a\r\nb\rc"},
        {"tabs", "tabs", "\tx\t"},
        {"quotes", "quotes", "say \"hi\" and 'bye'"},
        {"markup", "markup", "<map> & </string> &amp; ]]>"},
        {"control characters", "controls", std::string("\x01\x02\x1b\x1f", 4)},
        {"Japanese", "日本語のキー", "鍵は机の引き出しにある。"},
        {"long", "long", std::string(100000, 'z')},
        // Past the first eight characters, where plain runs are skipped eight at a time.
        {"markup deep in a long text", "deep", std::string(15, 'z') + "<" + std::string(7, 'y') + "&\"x>" +
                                                   std::string(9, 'w') + "\x01\r\n\t" + std::string(17, 'v') + "é]]>"},
        {"breaks deep in a long key", std::string(11, 'k') + "\t" + std::string(8, 'k') + "\n<&>", "x"},
        {"key with markup", "a\"b<c>&d'e", "v"},
        {"key with whitespace", " key\twith\nbreaks ", "w"},
        {"empty key", "", "nameless"},
    };
    {
        // The block ends the writing store before the file is loaded, so the values checked below
        // come from the disk.
        PrefsStore out(file);
        for (const auto& c : cases) out.setString(c.key, c.value);
        out.flush();
    }
    PrefsStore in(file);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
    EXPECT_EQ(in.entries().size(), cases.size());
    for (const auto& c : cases) {
        EXPECT_TRUE(in.hasKey(c.key)) << c.label;
        // The default differs from each value in the table, so a lost entry cannot be mistaken for
        // an empty string.
        EXPECT_EQ(in.getString(c.key, "<missing>"), c.value) << c.label;
    }
}

TEST_F(PrefsTest, IntsSurviveTheFile) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"zero", 0}, {"minus", -1}, {"max", INT_MAX}, {"min", INT_MIN}, {"stage", 12}};
    {
        PrefsStore out(file);
        for (const auto& [k, v] : cases) out.setInt(k, v);
        out.flush();
    }
    PrefsStore in(file);
    // 777 is not among the saved values, so an entry that fell back to the default would be
    // noticed.
    for (const auto& [k, v] : cases) EXPECT_EQ(in.getInt(k, 777), v) << k;
}

TEST_F(PrefsTest, NulCharactersAreRefusedAndNothingChanges) {
    PrefsStore s(file);
    s.setString("k", "old");
    // The explicit length keeps the NUL inside the string; built from the bare literal it would
    // end after "a". The refusal has to come before the old value is touched, as the checks below
    // show.
    EXPECT_THROW(s.setString("k", std::string("a\0b", 3)), std::invalid_argument);
    EXPECT_THROW(s.setString(std::string("k\0", 2), "x"), std::invalid_argument);
    EXPECT_THROW(s.setInt(std::string("\0", 1), 1), std::invalid_argument);
    EXPECT_EQ(s.getString("k"), "old");
    EXPECT_EQ(s.entries().size(), 1u);
}

// --- kinds and deletion ---

TEST_F(PrefsTest, StringAndIntAreSeparateKindsAlsoAfterReload) {
    PrefsStore s(file);
    s.setString("count", "5");
    s.setInt("coins", 3);
    // Reading an entry as the other kind gives the caller's default and converts nothing: the
    // string "5" does not become the int 5.
    EXPECT_EQ(s.getInt("count", -9), -9);
    EXPECT_EQ(s.getString("coins", "def"), "def");
    EXPECT_EQ(s.getString("count"), "5");
    EXPECT_EQ(s.getInt("coins"), 3);
    EXPECT_EQ(s.getInt("missing", 42), 42);
    EXPECT_EQ(s.getString("missing", "d"), "d");
    EXPECT_FALSE(s.hasKey("missing"));

    s.setInt("count", 6);  // the other kind replaces the string
    s.setString("coins", "many");
    EXPECT_EQ(s.getString("count", "gone"), "gone");
    EXPECT_EQ(s.getInt("coins", -1), -1);
    s.flush();

    PrefsStore again(file);
    EXPECT_EQ(again.getInt("count", -1), 6);
    EXPECT_EQ(again.getString("count", "gone"), "gone");
    EXPECT_EQ(again.getString("coins"), "many");
    EXPECT_EQ(again.getInt("coins", -1), -1);
    // Two entries, not four: a key has a single kind at a time, and setting the other kind
    // replaces the entry.
    EXPECT_EQ(again.entries().size(), 2u);
}

TEST_F(PrefsTest, DeletionsReachTheFile) {
    PrefsStore s(file);
    s.setString("a", "1");
    s.setInt("b", 2);
    s.setString("c", "3");
    s.flush();
    s.deleteKey("a");
    // Deleting a key that does not exist is allowed and leaves the rest alone.
    s.deleteKey("not there");
    s.flush();
    {
        PrefsStore again(file);
        EXPECT_FALSE(again.hasKey("a"));
        EXPECT_EQ(again.getInt("b"), 2);
        EXPECT_EQ(again.getString("c"), "3");
    }
    s.deleteAll();
    EXPECT_FALSE(s.hasKey("b"));
    s.flush();
    PrefsStore empty(file);
    EXPECT_TRUE(empty.entries().empty());
    // The emptied file loads without a log record, so an empty map counts as a valid store and not
    // as damage.
    EXPECT_TRUE(Log::records().empty());
}

// --- the file a person opens ---

TEST_F(PrefsTest, FileIsTheAndroidSharedPreferencesForm) {
    PrefsStore s(file);
    s.setInt("stage", 3);
    s.setString("name", "Tom & \"Jerry\" <3");
    s.setString("blank", "");
    s.flush();
    // The bytes are compared whole, so indentation and quoting are part of the format. The entries
    // come out as blank, name, stage although they were set the other way round: the order of
    // setting does not decide the order in the file.
    EXPECT_EQ(readBytes(file),
              "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n"
              "<map>\n"
              "    <string name=\"blank\"></string>\n"
              "    <string name=\"name\">Tom &amp; &quot;Jerry&quot; &lt;3</string>\n"
              "    <int name=\"stage\" value=\"3\" />\n"
              "</map>\n");
    s.deleteAll();
    s.flush();
    EXPECT_EQ(readBytes(file), "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map />\n");
}

TEST_F(PrefsTest, ReadsAHandWrittenFileKeepingWhatTheGameUnderstands) {
    writeBytes(file,
               "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n"
               "<map>\n"
               "    <string name=\"padded\"> a </string>\n"
               "    <string name=\"spaces\">   </string>\n"
               "    <string name=\"empty\" />\n"
               "    <long name=\"small\" value=\"-12\" />\n"
               "    <long name=\"huge\" value=\"9000000000\" />\n"
               "    <int name=\"word\" value=\"seven\" />\n"
               "    <int name=\"dup\" value=\"1\" />\n"
               "    <int name=\"dup\" value=\"2\" />\n"
               "    <boolean name=\"sound\" value=\"true\" />\n"
               "    <float name=\"volume\" value=\"0.5\" />\n"
               "    <string>no name</string>\n"
               "</map>\n");
    PrefsStore s(file);
    EXPECT_EQ(s.getString("padded"), " a ");
    EXPECT_EQ(s.getString("spaces"), "   ");
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getString("empty", "d"), "");
    // A long is accepted when its value fits an int, so -12 is kept while 9000000000 is skipped
    // with a warning.
    EXPECT_EQ(s.getInt("small"), -12);
    // For a repeated name the later entry wins, and the repetition is logged.
    EXPECT_EQ(s.getInt("dup"), 2);
    for (const char* skipped : {"huge", "word", "sound", "volume"}) EXPECT_FALSE(s.hasKey(skipped)) << skipped;
    // The five are padded, spaces, empty, small and dup.
    EXPECT_EQ(s.entries().size(), 5u);

    for (const char* warned : {"line 7: <long> \"huge\"", "line 8: <int> \"word\"", "line 10: \"dup\"",
                               "line 11: <boolean> \"sound\"", "line 12: <float> \"volume\"", "line 13: <string> without"})
        EXPECT_TRUE(loggedAt(LogLevel::Warning, warned)) << warned;
    // Skipping single entries does not make the file unreadable, so no copy is put aside.
    EXPECT_FALSE(fs::exists(withSuffix(file, ".unreadable")));
}

// --- failures ---

struct WriteFailure {
    const char* label;
    // Prepares the folder and returns the store file.
    std::function<fs::path(const fs::path& folder)> prepare;
    // Breaks the target after the store has been loaded.
    std::function<void(const fs::path& file)> breakIt;
    bool tmpLeftAlone;  // the temp path was something of the player's, not ours
};

TEST_F(PrefsTest, FailedFlushReportsItAndLosesNothing) {
    // Each row blocks saving in another place: the folder cannot exist, the temp file cannot be
    // created, or the finished file cannot take its final name.
    const std::vector<WriteFailure> cases = {
        {"parent is a regular file",
         [](const fs::path& folder) {
             writeBytes(folder / "blocker", "not a folder");
             return folder / "blocker" / "playerprefs.xml";
         },
         [](const fs::path&) {}, false},
        {"temp path is a folder", [](const fs::path& folder) { return folder / "playerprefs.xml"; },
         [](const fs::path& f) { fs::create_directory(withSuffix(f, ".tmp")); }, true},
        {"file became a folder", [](const fs::path& folder) { return folder / "playerprefs.xml"; },
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
             writeBytes(f / "inside", "x");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path target = c.prepare(folder.path());
        // In the first row the parent is a regular file, so there is no earlier save to make and
        // `before` stays empty.
        if (fs::is_directory(target.parent_path())) {
            PrefsStore old(target);
            old.setString("saved", "old");
            old.flush();
        }
        const std::string before = readBytes(target);

        PrefsStore s(target);
        s.setString("saved", "new");
        s.setInt("extra", 5);
        // The obstacle comes after loading and changing the store, so the failure falls on the
        // flush and not on the constructor.
        c.breakIt(target);
        Log::clear();
        try {
            s.flush();
            ADD_FAILURE() << "flush did not fail";
        } catch (const PrefsWriteError& e) {
            // The message names the file. The log line repeats it without its first seven
            // characters, the length of "prefs: ", because it has that prefix already.
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
            // The player hears of it once, with the reason.
            EXPECT_TRUE(Log::has(LogLevel::Error, "prefs: the game goes on, but nothing will be kept: " +
                                                      std::string(e.what()).substr(7)));
        }
        // The second flush must throw again, which shows that the store does not take the failed
        // save for a finished one. The log line, however, may appear once only.
        EXPECT_THROW(s.flush(), PrefsWriteError);
        size_t said = 0;
        for (const auto& r : Log::records()) said += r.text.find("nothing will be kept") != std::string::npos;
        EXPECT_EQ(said, 1u) << "said again";
        EXPECT_EQ(s.getString("saved"), "new");
        EXPECT_EQ(s.getInt("extra"), 5);
        // Holds for the row with the blocked temp path, where the old file is still in place and
        // must be unchanged. In the last row the target has become a folder by now.
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(readBytes(target), before);
        }
        if (fs::is_regular_file(folder / "blocker")) {
            EXPECT_EQ(readBytes(folder / "blocker"), "not a folder");
        }
        // A failed save cleans up its own temp file, but a folder that already had that name is
        // left alone.
        const fs::path tmp = withSuffix(target, ".tmp");
        if (c.tmpLeftAlone)
            EXPECT_TRUE(fs::is_directory(tmp));
        else
            EXPECT_FALSE(fs::exists(tmp));

        // Only the blocked temp path gets here. Its folder is empty, so a plain remove is enough,
        // and the flush then saves the changes kept in memory since the failure.
        if (fs::is_directory(tmp)) {  // once the obstacle is gone the same store saves
            fs::remove(tmp);
            s.flush();
            EXPECT_EQ(PrefsStore(target).getString("saved"), "new");
        }
    }
}

TEST_F(PrefsTest, UnreadableFileIsKeptAsideLoggedAndTheStoreStartsEmpty) {
    // Some rows are not well-formed XML, while the wrong root parses well but is not a store. Both
    // kinds must be treated alike, and the entry in a rejected file must not be taken over.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "this is not xml <<<"},
        {"cut short", "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n    <string name=\"a\">x"},
        {"wrong root", "<prefs><int name=\"a\" value=\"1\" /></prefs>"},
        {"empty file", ""},
        {"two roots", "<map><int name=\"a\" value=\"1\" /></map><map />"},
        {"attribute twice", "<map><int name=\"a\" name=\"b\" value=\"1\" /></map>"},
        {"undefined entity", "<map><string name=\"a\">&nbsp;</string></map>"},
        {"text after the root", "<map><int name=\"a\" value=\"1\" /></map>x"},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        TempFolder folder;
        const fs::path f = folder / "playerprefs.xml";
        writeBytes(f, bytes);
        Log::clear();
        {
            PrefsStore s(f);
            EXPECT_TRUE(s.entries().empty());
            EXPECT_TRUE(loggedAt(LogLevel::Error, f.string())) << "no error naming the file";
            EXPECT_TRUE(loggedAt(LogLevel::Error, "kept a copy beside it as \"playerprefs.xml.unreadable\""));
            // Loading alone leaves the original where it is; only a copy is made. That is why the
            // second store below meets the same damage again and needs another name, ending in .1,
            // for its copy.
            EXPECT_EQ(readBytes(withSuffix(f, ".unreadable")), bytes);
            EXPECT_EQ(readBytes(f), bytes);
        }
        {
            PrefsStore again(f);  // an existing copy is never overwritten
            EXPECT_TRUE(fs::exists(withSuffix(f, ".unreadable.1")));
            EXPECT_EQ(readBytes(withSuffix(f, ".unreadable.1")), bytes);
            again.setString("fresh", "start");
            // With copies in place the store may replace the damaged file, so this flush succeeds.
            again.flush();
        }
        EXPECT_EQ(PrefsStore(f).getString("fresh"), "start");
        EXPECT_EQ(readBytes(withSuffix(f, ".unreadable")), bytes);
    }
}

TEST_F(PrefsTest, UnreadableFileThatCannotBeCopiedIsNeverOverwritten) {
    writeBytes(file, "<map><string name=\"a\">cut");
    writeBytes(withSuffix(file, ".unreadable"), "older copy");
    // Takes the numbered names .1 to .999, so together with the plain .unreadable name 1000 places
    // are occupied and the store finds none for its copy.
    for (int n = 1; n < 1000; ++n) writeBytes(withSuffix(file, (".unreadable." + std::to_string(n)).c_str()), "");
    PrefsStore s(file);
    EXPECT_TRUE(loggedAt(LogLevel::Error, file.string()));
    s.setString("a", "b");
    // With no copy made, the damaged file is the sole record of the old data, so the flush refuses
    // to replace it. The new value stays readable in memory.
    EXPECT_THROW(s.flush(), PrefsWriteError);
    EXPECT_EQ(readBytes(file), "<map><string name=\"a\">cut");
    EXPECT_EQ(readBytes(withSuffix(file, ".unreadable")), "older copy");
    EXPECT_EQ(s.getString("a"), "b");
}

// --- a kill at any moment leaves a whole generation ---

constexpr int kKeys = 200;

std::string keyFor(int i) { return "key" + std::to_string(i); }

// Some values grow with every generation so the file spans many writes.
std::string valueFor(int i, int generation) {
    // The value depends on nothing but the key's index and the generation, so the parent can
    // compute what each key must hold. For i = 25 and generation 3 it is "3", the markup
    // characters, a newline and 48 times 'z'. The filler stops growing at 20000 characters,
    // reached in generation 1250.
    std::string v = std::to_string(generation);
    if (i % 25 == 0) v += "<&\"\n" + std::string(static_cast<size_t>(std::min(generation * 16, 20000)), 'a' + i % 26);
    return v;
}

// Saves one generation after another, telling `done` of each whole one by a byte.
[[noreturn]] void saveForever(const fs::path& file, int done) {
    try {
        PrefsStore s(file);
        // Continues from the generation found in the file, so the numbers keep rising from one
        // round to the next.
        for (int generation = s.getInt("generation") + 1;; ++generation) {
            for (int i = 0; i < kKeys; ++i) s.setString(keyFor(i), valueFor(i, generation));
            s.setInt("generation", generation);
            s.flush();
            // The byte is sent after flush has returned, so each byte the parent reads stands for
            // a finished save.
            if (::write(done, "s", 1) != 1) break;
        }
    } catch (...) {
    }
    // _exit skips the exit handlers and static destructors that the child inherited from the test
    // process. The parent sees a normal exit instead of a kill and fails the round.
    _exit(1);
}

// The seed of a test's draws: RUMOWANA_TEST_SEED when set (to replay a failure), else a fresh one;
// printed either way.
unsigned testSeed() {
    const char* given = std::getenv("RUMOWANA_TEST_SEED");
    // An empty variable counts as unset. A given seed is read as a decimal number.
    const unsigned seed = given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "seed " << seed << " (RUMOWANA_TEST_SEED=" << seed << " replays it)\n";
    return seed;
}

// Each kill comes after a drawn number of whole saves of that round, and a drawn pause into the
// next: the saver has always got that far, whatever the machine's load.
TEST_F(PrefsTest, KilledWhileSavingLeavesACompleteGeneration) {
    const unsigned seed = testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> saves(1, 4);
    std::uniform_int_distribution<int> pause(0, 3000);
    int last = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int wholeSaves = saves(random);
        const auto into = std::chrono::microseconds(pause(random));
        // The pipe carries one byte for each finished save from the child to the parent. Each side
        // closes the end it does not use.
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(done[0]);
            saveForever(file, done[1]);
        }
        ::close(done[1]);
        char byte = 0;
        // The parent's own write end is closed by now, so if the child dies, read returns 0 and
        // the assertion fails instead of waiting forever.
        for (int n = 0; n < wholeSaves; ++n) ASSERT_EQ(::read(done[0], &byte, 1), 1) << "the saver stopped after " << n << " saves";
        std::this_thread::sleep_for(into);
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. The read end is closed
        // afterwards, because closing it first could end the child by SIGPIPE and spoil the check
        // of the signal below.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        ::close(done[0]);
        int status = 0;
        // Waiting makes sure that the child is gone and writes no more before the file is
        // examined.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saver stopped by itself: " << status;

        Log::clear();
        PrefsStore s(file);
        // An unfinished save must not even cause a warning on loading.
        ASSERT_TRUE(Log::records().empty()) << Log::records().front().text;
        ASSERT_FALSE(fs::exists(withSuffix(file, ".unreadable")));
        const int generation = s.getInt("generation");
        // With last = 5 and three reported saves, the child has finished generations 6, 7 and 8,
        // so the file must hold at least 8. It may hold a later one if another save was completed
        // during the pause.
        EXPECT_GE(generation, last + wholeSaves);
        if (generation > 0) {
            // The extra entry is the generation number itself.
            ASSERT_EQ(s.entries().size(), static_cast<size_t>(kKeys + 1));
            // A file mixing two generations would fail here, since each value begins with the
            // number of its generation.
            for (int i = 0; i < kKeys; ++i) ASSERT_EQ(s.getString(keyFor(i)), valueFor(i, generation)) << keyFor(i);
        }
        last = generation;
    }
    EXPECT_GT(last, 0) << "the saver never finished a single save";
}

// --- what stands where the store should be ---

// A planted link, a FIFO, a device or a store past the size limit is never read through or
// written through: it is moved aside, itself, and the store starts empty and saves afresh.
TEST_F(PrefsTest, WhatIsNoRegularFileOrTooLargeIsMovedAsideUnreadAndUnwritten) {
    struct Case {
        const char* label;
        // Puts the object at `file`. `outside` is a second path for rows that need a link target,
        // and the other rows leave it unused.
        std::function<void(const fs::path& file, const fs::path& outside)> plant;
        mode_t kind;  // what is found moved aside
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, S_IFIFO,
         "it is a FIFO"},
        {"a link to an endless device", [](const fs::path& f, const fs::path&) { fs::create_symlink("/dev/zero", f); },
         S_IFLNK, "it is a symbolic link"},
        {"a link to a store elsewhere",
         [](const fs::path& f, const fs::path& outside) {
             writeBytes(outside, "<map><string name=\"a\">b</string></map>");
             fs::create_symlink(outside, f);
         },
         S_IFLNK, "it is a symbolic link"},
        {"larger than the limit",
         [](const fs::path& f, const fs::path&) {
             // The file written here has 22 + 100 + 15 = 137 bytes, well over the limit of 64.
             platform::Settings::set("store_size_limit", "64");
             writeBytes(f, "<map><string name=\"a\">" + std::string(100, 'x') + "</string></map>");
         },
         S_IFREG, "it is larger than the limit of 64 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path f = folder / "playerprefs.xml", outside = folder / "elsewhere.xml";
        c.plant(f, outside);
        // An empty string means that the row made no outside file, and the comparison at the end
        // is then skipped.
        const std::string outsideBefore = fs::exists(outside) ? readBytes(outside) : "";
        Log::clear();
        {
            PrefsStore s(f);  // neither blocks nor reads without end
            EXPECT_TRUE(s.entries().empty());
            EXPECT_TRUE(loggedAt(LogLevel::Error, "prefs: \"" + f.string() +
                                                      "\" is unreadable; moved it aside as \"playerprefs.xml.unreadable\""));
            EXPECT_TRUE(loggedAt(LogLevel::Error, c.why));
            struct stat st {};
            // lstat describes the link itself. stat would follow it and report the kind of its
            // target.
            ASSERT_EQ(::lstat(withSuffix(f, ".unreadable").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
            s.setString("fresh", "start");
            s.flush();
        }
        // The override has to go before the file is loaded again: the fresh save, with its XML
        // declaration and one entry, is itself longer than 64 bytes.
        platform::Settings::clearOverrides();
        // symlink_status does not follow links, so this shows a real file at the path and not a
        // link that leads to one.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(f)));
        EXPECT_EQ(PrefsStore(f).getString("fresh"), "start");
        if (!outsideBefore.empty()) {
            EXPECT_EQ(readBytes(outside), outsideBefore);
        }
    }
}

TEST_F(PrefsTest, ALinkPlantedAsTheTemporaryFileIsNeverWrittenThrough) {
    const fs::path target = dir / "target";
    writeBytes(target, "someone else's");
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        // Without its target the link dangles. Writing through it would create the target, which
        // is why the second round checks that none has appeared.
        if (dangling) fs::remove(target);
        fs::remove(withSuffix(file, ".tmp"));
        fs::create_symlink(target, withSuffix(file, ".tmp"));
        PrefsStore s(file);
        // Each round saves another value, so the second cannot pass on what the first left in the
        // file.
        s.setString("saved", dangling ? "2" : "1");
        s.flush();
        EXPECT_EQ(PrefsStore(file).getString("saved"), dangling ? "2" : "1");
        if (dangling)
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        else
            EXPECT_EQ(readBytes(target), "someone else's");
    }
}

TEST_F(PrefsTest, ASizeLimitThatIsNoWholeNumberKeepsTheDefault) {
    writeBytes(file, "<map><int name=\"a\" value=\"1\" /></map>");
    platform::Settings::set("store_size_limit", "big");
    // The file still loads after the bad setting, so the limit has not become zero, and the
    // warning quotes the rejected text.
    EXPECT_EQ(PrefsStore(file).getInt("a"), 1);
    EXPECT_TRUE(loggedAt(LogLevel::Warning, "prefs: the setting 'store_size_limit' is not a whole number of bytes above 0: 'big'"));
}

// --- facade and folders ---

class EnvGuard {
public:
    // Copies the values, because the pointer from getenv may become invalid once the environment
    // changes. An empty optional marks a variable that was not set, which is different from one
    // set to an empty string.
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs on early returns too, so later tests see the environment as it was. A variable that was
    // unset before is removed and not left empty.
    ~EnvGuard() {
        for (const auto& [n, v] : saved_) {
            if (v)
                setenv(n.c_str(), v->c_str(), 1);
            else
                unsetenv(n.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PrefsTest, FacadeOpensTheDataFolderLazilyAndSaves) {
    EnvGuard env({"RUMOWANA_DATA"});
    const fs::path data = dir / "nested";
    // Setting the folder creates it together with its missing parent.
    Paths::setDataFolder(data / "deeper");
    EXPECT_TRUE(fs::is_directory(data / "deeper"));
    Paths::setDataFolder(data);
    Prefs::close();
    // Nothing has opened the store explicitly since the close, so this call has to open it in the
    // current data folder.
    EXPECT_EQ(Prefs::store().file(), data / "playerprefs.xml");

    Prefs::setString("name", "Rumo");
    Prefs::setInt("stage", 4);
    EXPECT_TRUE(Prefs::hasKey("name"));
    Prefs::save();
    Prefs::deleteKey("name");
    Prefs::close();  // drops the unsaved delete
    // Reading after the close loads the file again, where the name still stands because its
    // deletion was never saved.
    EXPECT_EQ(Prefs::getString("name"), "Rumo");
    EXPECT_EQ(Prefs::getInt("stage"), 4);

    Prefs::open(dir.path());
    EXPECT_EQ(Prefs::store().file(), dir / "playerprefs.xml");
    // Each folder has its own store: "stage" was saved in the nested folder and is unknown here.
    EXPECT_FALSE(Prefs::hasKey("stage"));
    Prefs::open(data);
    Prefs::deleteAll();
    Prefs::save();
    Prefs::close();
    EXPECT_FALSE(Prefs::hasKey("stage"));
}

TEST_F(PrefsTest, DataFolderDefaultFollowsTheEnvironment) {
    EnvGuard env({"RUMOWANA_DATA", "XDG_DATA_HOME", "HOME"});
    struct Case {
        const char* data;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // RUMOWANA_DATA comes first and is used as it stands. XDG_DATA_HOME follows with "rumowana"
    // appended, and then HOME with ".local/share/rumowana". An empty variable counts as unset, as
    // the third and fifth rows show.
    const std::vector<Case> cases = {
        {"/saves/here", "/xdg", "/home/p", "/saves/here"},
        {nullptr, "/xdg", "/home/p", "/xdg/rumowana"},
        {"", "/xdg", "/home/p", "/xdg/rumowana"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/rumowana"},
        {nullptr, "", "/home/p", "/home/p/.local/share/rumowana"},
    };
    auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        put("RUMOWANA_DATA", c.data);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // An empty path drops the folder the fixture had set, so the next call works out the
        // default from the variables just changed.
        Paths::setDataFolder({});
        EXPECT_EQ(Paths::dataFolder(), c.expected);
    }
    EXPECT_FALSE(fs::exists("/saves/here")) << "the default must not be created just by asking";

    writeBytes(dir / "file", "x");
    // A regular file stands where a parent folder is needed, so the folder cannot be created and
    // the error reaches the caller.
    EXPECT_THROW(Paths::setDataFolder(dir / "file" / "sub"), fs::filesystem_error);
}

}  // namespace
