/*
 * Checks that GameStat, a dictionary of text values and flags, reaches the preference file with
 * each change and comes back at the next start. Adding the component loads the dictionary from the
 * key of the chosen slot; the static setters then change the current instance's list and save it
 * through Prefs. To look at the disk and not at memory, the tests read the file again through a
 * separate PrefsStore and decode the Base64 text and the dictionary inside it. Others damage the
 * stored text, block writes, or kill a process halfway to see what survives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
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

#include "framework/state/GameStat.h"
#include "platform/Base64.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Nrbf.h"
#include "platform/Prefs.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using com::zelkora::adv::GameStat;
using platform::Log;
using platform::LogLevel;
using platform::NetDictionary;
using platform::Prefs;
using platform::PrefsStore;
using ::testing::HasSubstr;

namespace {

using Items = std::vector<NetDictionary::Entry>;

using testsupport::TempFolder;

// Line ends after the text are removed, because the tests compare it with a stored preference
// character for character. A file that cannot be opened gives an empty string here.
std::string fixtureText() {
    std::ifstream in(std::string(RUMOWANA_TEST_ASSETS) + "/state/two-entries.b64", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// Builds the text that Save is expected to store: the dictionary in its binary form, then Base64.
// It is the reverse of what stored() does.
std::string encoded(const NetDictionary& d) { return platform::base64Encode(platform::nrbf::writeStringDictionary(d)); }

// Matches part of a message at one level, so a test can check the key and the reason without
// repeating the whole sentence.
bool loggedAt(LogLevel level, const std::string& fragment) {
    for (const auto& r : Log::records())
        if (r.level == level && r.text.find(fragment) != std::string::npos) return true;
    return false;
}

class GameStatTest : public ::testing::Test {
protected:
    // The log is cleared before the store is opened, so a record made by opening stays visible to
    // the tests that expect an empty log.
    void SetUp() override {
        Log::clear();
        Prefs::open(dir.path());
    }
    void TearDown() override { Prefs::close(); }

    // Adding the component loads the state at once, with no frame needed, so preferences must be
    // in place before the call. Calling it again adds another instance, which takes over as
    // GameStat::instance.
    GameStat& start() { return scene.createRoot("GameStat").addComponent<GameStat>(); }

    fs::path file() const { return dir.path() / "playerprefs.xml"; }
    // What the device holds, read from the file as a later start would.
    PrefsStore device() const { return PrefsStore(file()); }
    // An absent key gives nullopt, while a stored empty dictionary gives an empty dictionary; the
    // allclear test depends on that difference. The key is expected to hold valid Base64.
    std::optional<NetDictionary> stored(const std::string& key = "zelkoradata_0") const {
        PrefsStore s = device();
        if (!s.hasKey(key)) return std::nullopt;
        return platform::nrbf::readStringDictionary(*platform::base64Decode(s.getString(key)));
    }
    // Any flush now fails: the store cannot create its temporary file.
    void blockWrites() { fs::create_directory(dir.path() / "playerprefs.xml.tmp"); }
    // The blocking directory is empty, so a plain remove is enough, and the next flush can create
    // its temporary file again.
    void unblockWrites() { fs::remove(dir.path() / "playerprefs.xml.tmp"); }

    TempFolder dir;
    platform::Engine engine;
    // Refers into the engine, so it has to be declared after it.
    platform::Scene& scene = engine.createScene("env");
};

// --------------------------------------------------------------- reading

struct Lookup {
    const char* label;
    // No value means that the key is not set at all; an empty string is a stored value like
    // others.
    std::optional<std::string> stored;
    bool def;
    bool expected;
};

// Once a text is stored, the default no longer counts: "1" and the empty text give false even with
// a default of true, and so does "True" with its capital letter. The default decides only for a
// missing key.
TEST_F(GameStatTest, FlagsAreTrueOnlyForTheExactTextTrue) {
    const std::vector<Lookup> cases = {
        {"True", "True", false, false},   {"true", "true", false, true}, {"false", "false", true, false},
        {"1", "1", true, false},          {"empty", "", true, false},    {"missing, default true", std::nullopt, true, true},
        {"missing, default false", std::nullopt, false, false},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameStat::allclear();
        if (c.stored) GameStat::set値("k", *c.stored);
        EXPECT_EQ(GameStat::get状態("k", c.def), c.expected);
        EXPECT_EQ(GameStat::get値("k", "default"), c.stored.value_or("default"));
        // Guards against a lookup that inserts its default, as indexing a map would.
        EXPECT_EQ(GameStat::instance->状態リスト.size(), c.stored ? 1u : 0u) << "a lookup stored something";
    }
}

// --------------------------------------------------------------- writing through

struct Step {
    const char* label;
    std::function<void()> run;
    // The complete list in order, so a step is checked for the position of its entries as well as
    // for their values.
    Items expected;
};

TEST_F(GameStatTest, EveryChangeIsOnTheDeviceAtOnce) {
    start();
    ASSERT_TRUE(Log::has(LogLevel::Info, "読み込みできませんでした"));
    // The first start found no state and said so. Clearing that record lets the final check cover
    // the steps alone.
    Log::clear();
    // Each step starts from the result of the one before, so their order matters. Deleting the
    // first entry frees its place, and the next new key goes there, ahead of itm_a, as in a .NET
    // Dictionary, instead of to the end.
    const std::vector<Step> steps = {
        {"set値", [] { GameStat::set値("ステージ", "1"); }, {{"ステージ", "1"}}},
        {"set状態 true", [] { GameStat::set状態("itm_a", true); }, {{"ステージ", "1"}, {"itm_a", "true"}}},
        {"set状態 replaces in place", [] { GameStat::set状態("itm_a", false); }, {{"ステージ", "1"}, {"itm_a", "false"}}},
        {"set値 replaces in place", [] { GameStat::set値("ステージ", "2"); }, {{"ステージ", "2"}, {"itm_a", "false"}}},
        {"delete状態", [] { GameStat::delete状態("ステージ"); }, {{"itm_a", "false"}}},
        {"an add takes the freed place", [] { GameStat::set値("最終クリア", "1"); }, {{"最終クリア", "1"}, {"itm_a", "false"}}},
        {"allclear", [] { GameStat::allclear(); }, {}},
        {"after allclear", [] { GameStat::set状態("itm_b", true); }, {{"itm_b", "true"}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        s.run();
        EXPECT_EQ(GameStat::instance->状態リスト.items(), s.expected);
        // Decoded afresh from the file after each step, so a change that waited for a later flush
        // would fail here.
        auto onDevice = stored();
        ASSERT_TRUE(onDevice);
        EXPECT_EQ(onDevice->items(), s.expected);
    }
    EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
}

TEST_F(GameStatTest, LookupsAndDeletingAMissingKeyWriteNothing) {
    start();
    GameStat::set値("ステージ", "3");
    // Two signs are used to show that nothing was written. A flush goes through a temporary file
    // and would give the file a new inode number, and with writes blocked an attempt would leave a
    // log record.
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    blockWrites();  // a save now would log its failure
    Log::clear();

    GameStat::delete状態("missing");
    EXPECT_TRUE(GameStat::get状態("missing", true));
    EXPECT_EQ(GameStat::get値("missing", "x"), "x");

    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
    EXPECT_EQ(GameStat::instance->状態リスト.items(), (Items{{"ステージ", "3"}}));
}

// The key stays in the file and holds an empty dictionary, so stored() has to return a value and
// not nullopt.
TEST_F(GameStatTest, AllclearStoresAnEmptyDictionary) {
    start();
    GameStat::set値("最終クリア", "1");
    GameStat::set状態("itm_a", true);
    GameStat::allclear();
    EXPECT_EQ(GameStat::get値("最終クリア", "0"), "0");
    auto onDevice = stored();
    ASSERT_TRUE(onDevice);
    EXPECT_TRUE(onDevice->empty());
}

// The stored text must equal the fixture exactly, so a change in entry order, binary layout or
// Base64 form fails here.
TEST_F(GameStatTest, TwoEntriesPrintAndStoreAsAnEarlierInstallationDid) {
    auto& g = start();
    GameStat::set値("ステージ", "1");
    GameStat::set状態("itm_a", true);
    EXPECT_EQ(g.ToString(), "ステージ[1]\nitm_a[true]\n");
    EXPECT_EQ(device().getString("zelkoradata_0"), fixtureText());
}

// The opposite direction: the text is put in place before start(), because the load happens when
// the component is added. The empty log shows that neither the load nor the following save had
// anything to report.
TEST_F(GameStatTest, LoadsAStateStoredByAnEarlierInstallation) {
    Prefs::setString("zelkoradata_0", fixtureText());
    auto& g = start();
    EXPECT_EQ(GameStat::get値("ステージ", "0"), "1");
    EXPECT_TRUE(GameStat::get状態("itm_a", false));
    GameStat::set値("ステージ", "2");
    EXPECT_EQ(g.ToString(), "ステージ[2]\nitm_a[true]\n");
    EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
}

// The slot number is appended to the key, so 3 leads to "zelkoradata_3". Slot 0 is filled as well,
// so an instance that read the wrong key would not start empty, and one that wrote there would
// change the fixture text.
TEST_F(GameStatTest, SlotPreferenceChoosesTheKey) {
    Prefs::setInt("指定スロット", 3);
    Prefs::setString("zelkoradata_0", fixtureText());  // another slot's state stays out of it
    start();
    EXPECT_EQ(GameStat::getスロット番号(), 3);
    EXPECT_TRUE(GameStat::instance->状態リスト.empty());
    GameStat::set値("ステージ", "4");
    ASSERT_TRUE(stored("zelkoradata_3"));
    EXPECT_EQ(stored("zelkoradata_3")->items(), (Items{{"ステージ", "4"}}));
    EXPECT_EQ(device().getString("zelkoradata_0"), fixtureText());
}

TEST_F(GameStatTest, NoStoredStateIsAFirstStart) {
    struct Case {
        const char* label;
        std::optional<std::string> text;
    };
    const NetDictionary none;
    // Both cases count as an ordinary first start, with an empty list and an informational record
    // instead of an error.
    const std::vector<Case> cases = {
        {"no preference", std::nullopt},
        {"a stored null", platform::base64Encode(std::vector<uint8_t>{0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0,
                                                                      0, 0, 0, 0x0A, 0x0B})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Log::clear();
        Prefs::deleteAll();
        if (c.text) Prefs::setString("zelkoradata_0", *c.text);
        start();
        EXPECT_TRUE(Log::has(LogLevel::Info, "読み込みできませんでした"));
        // Exactly one record is allowed, so the stored null must not be reported as damage in
        // addition.
        EXPECT_EQ(Log::records().size(), 1u);
        EXPECT_TRUE(GameStat::instance->状態リスト.empty());
    }
}

// --------------------------------------------------------------- damage and refusals

struct Unreadable {
    const char* label;
    std::string text;
    // A fragment that the logged error must contain, which shows that the damage was recognised
    // for what it is.
    const char* reason;
};

TEST_F(GameStatTest, AnUnreadableStateIsKeptBeforeTheFirstWriteReplacesIt) {
    std::string fixture = fixtureText();
    auto bytes = *platform::base64Decode(fixture);
    auto wrongClass = bytes;
    // A single changed byte is enough for this case: the text still decodes, and the error has to
    // say that the class is not the expected dictionary.
    wrongClass[40] = 'X';
    // Each case is meant to fail for a reason of its own. Empty text counts as damage here, unlike
    // a missing key, which is a first start.
    const std::vector<Unreadable> cases = {
        {"not Base64", "ステージ=1", "not valid Base64"},
        {"empty text", "", "empty"},
        {"truncated", platform::base64Encode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 900)), "truncated"},
        {"another class", platform::base64Encode(wrongClass), "not System.Collections.Generic.Dictionary`2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Log::clear();
        Prefs::deleteAll();
        Prefs::setString("zelkoradata_0", c.text);
        // Written to the file now, so that device() can show after the start that the damaged text
        // is still in place.
        Prefs::save();

        start();
        // The creation step ends with an error, yet the instance is registered and its list is
        // empty, so the setter below still works.
        EXPECT_TRUE(GameStat::instance->状態リスト.empty());
        EXPECT_TRUE(loggedAt(LogLevel::Error, "\"zelkoradata_0\" cannot be read"));
        EXPECT_TRUE(loggedAt(LogLevel::Error, "kept in \"zelkoradata_0_unreadable\""));
        EXPECT_TRUE(loggedAt(LogLevel::Error, c.reason));
        EXPECT_TRUE(loggedAt(LogLevel::Error, "awake failed on GameStat"));  // the creation step stopped
        EXPECT_EQ(device().getString("zelkoradata_0"), c.text) << "replaced before any write";

        GameStat::set値("ステージ", "1");
        EXPECT_EQ(device().getString("zelkoradata_0_unreadable", "<none>"), c.text);
        ASSERT_TRUE(stored());
        EXPECT_EQ(stored()->items(), (Items{{"ステージ", "1"}}));
    }
}

// A backup key that already holds other text is not overwritten. "_unreadable" is taken, so the
// new damage goes to "_unreadable_1", and the second start must settle on that same key instead of
// moving on to "_unreadable_2".
TEST_F(GameStatTest, LaterUnreadableTextsGetTheirOwnBackup) {
    Prefs::setString("zelkoradata_0_unreadable", "older damage");
    Prefs::setString("zelkoradata_0", "new damage");
    start();
    EXPECT_TRUE(loggedAt(LogLevel::Error, "kept in \"zelkoradata_0_unreadable_1\""));
    Log::clear();
    start();  // a second instance reads the same damage: no further copy
    EXPECT_TRUE(loggedAt(LogLevel::Error, "kept in \"zelkoradata_0_unreadable_1\""));
    GameStat::set値("a", "1");

    PrefsStore d = device();
    EXPECT_EQ(d.getString("zelkoradata_0_unreadable"), "older damage");
    EXPECT_EQ(d.getString("zelkoradata_0_unreadable_1"), "new damage");
    EXPECT_FALSE(d.hasKey("zelkoradata_0_unreadable_2"));
}

// A failed save is logged and does not throw, and the change stays in memory. A save writes the
// whole dictionary, so the next one that succeeds carries the refused entry along with itm_a.
TEST_F(GameStatTest, ARefusedWriteKeepsTheChangeAndTheNextSaveWritesIt) {
    start();
    blockWrites();
    GameStat::set値("ステージ", "1");
    EXPECT_TRUE(Log::has(LogLevel::Info, "セーブで例外発生"));
    EXPECT_EQ(GameStat::get値("ステージ", "0"), "1");
    EXPECT_FALSE(fs::exists(file()));

    unblockWrites();
    GameStat::set状態("itm_a", true);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->items(), (Items{{"ステージ", "1"}, {"itm_a", "true"}}));
}

TEST_F(GameStatTest, SaveAndLoadByKey) {
    start();
    NetDictionary d;
    d.set("a", "1");
    // The explicit length of 7 keeps the null character inside the key; built from the bare
    // literal, the string would end after "bad". Save reports the refusal through its return text
    // and does not throw.
    EXPECT_EQ(GameStat::Save(std::string("bad\0key", 7), d), "false");
    EXPECT_TRUE(Log::has(LogLevel::Info, "セーブで例外発生"));
    EXPECT_EQ(GameStat::Save("other", d), "true");
    EXPECT_EQ(Prefs::getString("other"), encoded(d));
    ASSERT_TRUE(GameStat::Load("other"));
    EXPECT_EQ(GameStat::Load("other")->items(), d.items());
    EXPECT_FALSE(GameStat::Load("absent"));
    // A preference of another type is an error and throws, while an absent key only gives an empty
    // result.
    Prefs::setInt("number", 5);
    EXPECT_THROW(GameStat::Load("number"), std::runtime_error);
}

// --------------------------------------------------------------- lifecycle

TEST_F(GameStatTest, TheLatestInstanceServesAndClearsItselfOnDestruction) {
    // The second instance reads what the first one stored and takes its place. When it is
    // destroyed, the pointer becomes null and does not go back to the first, although that one was
    // never destroyed; from then on the static calls throw.
    auto& first = start();
    EXPECT_EQ(GameStat::instance, &first);
    GameStat::set値("ステージ", "5");
    auto& second = start();
    EXPECT_EQ(GameStat::instance, &second);
    EXPECT_EQ(second.ToString(), "ステージ[5]\n");

    engine.destroy(second.element());
    engine.step();
    EXPECT_EQ(GameStat::instance, nullptr);
    EXPECT_THROW(GameStat::get値("ステージ", "0"), std::logic_error);
    EXPECT_THROW(GameStat::set状態("itm_a", true), std::logic_error);
}

TEST_F(GameStatTest, AStateWrittenThenKilledComesBackAfterARestart) {
    // Closed before the fork, so the child opens the store for itself and the parent, which opens
    // it again later, reads what the child left in the file.
    Prefs::close();
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The first run: its own store and state, changes, then killed without any shutdown.
        Prefs::open(dir.path());
        // After the fork this adds to the child's own copy of the scene; the parent's scene stays
        // empty until its start() further down.
        scene.createRoot("GameStat").addComponent<GameStat>();
        // SIGKILL cannot be caught, so no destructor or exit handler gets to flush. Whatever the
        // parent finds later was written by these calls themselves.
        GameStat::set値("ステージ", "3");
        GameStat::set状態("itm_a", true);
        GameStat::set状態("itm_b", false);
        GameStat::set値("メモ", std::string(200, 'm'));
        GameStat::delete状態("itm_b");
        GameStat::set値("最終クリア", "1");
        ::kill(::getpid(), SIGKILL);
        // Reached only if the signal has not ended the child. The exit status then fails the check
        // on WIFSIGNALED, and _exit keeps the child from running the test program's own exit work.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first run did not get to the end";

    Prefs::open(dir.path());
    auto& g = start();
    // The order follows the places in the dictionary: itm_b was third and was deleted after メモ had
    // been added as fourth, so 最終クリア took the freed third place and comes before メモ.
    EXPECT_EQ(g.ToString(), "ステージ[3]\nitm_a[true]\n最終クリア[1]\nメモ[" + std::string(200, 'm') + "]\n");
    EXPECT_EQ(GameStat::get値("ステージ", "0"), "3");
    EXPECT_TRUE(GameStat::get状態("itm_a", false));
    EXPECT_FALSE(GameStat::get状態("itm_b", false));
    EXPECT_TRUE(Log::records().empty()) << Log::records().front().text;
}

}  // namespace
