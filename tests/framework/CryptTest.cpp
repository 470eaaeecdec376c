/*
 * Tests text encryption through Crypt, the 32-byte block cipher beneath it, and preferences whose
 * names and values are stored enciphered. Text is padded with NULs to whole blocks, enciphered in
 * a chain and written as Base64; decrypting goes back and drops the NULs at the end. Encrypt and
 * Decrypt take key and IV from Settings, while encrypt and decrypt get them as arguments.
 * Settings, the environment, the data folder and the cipher path are shared by the whole process,
 * so the fixture sets them up before each test and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "framework/net/Crypt.h"
#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using com::zelkora::Crypt;
using com::zelkora::Rijndael256;
using platform::Log;
using platform::LogLevel;
using platform::Prefs;
using platform::Settings;

namespace {

// Known answers made by an independent implementation; the pair is written in their README.
const fs::path kFixtures = fs::path(RUMOWANA_TEST_ASSETS) / "cipher";

// Throws when the file is absent, so the test fails with the path instead of comparing against
// empty text.
std::string fixture(const char* name) {
    auto text = platform::readFile(kFixtures / name);
    if (!text) throw std::runtime_error("missing fixture " + (kFixtures / name).string());
    return *text;
}

// Removes the line end a fixture file may carry after its Base64. The cast matters because isspace
// is undefined for negative char values.
std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// Returns what stands between the backquotes after the label. The label goes into the regular
// expression unescaped, so it must be free of special characters.
std::string fromReadme(const char* label) {
    const std::string readme = fixture("README.md");
    std::smatch m;
    if (!std::regex_search(readme, m, std::regex(std::string(label) + R"( \(UTF-8 bytes\): `([^`]*)`)")))
        throw std::runtime_error(std::string("no ") + label + " in the fixtures' README");
    return m[1];
}

// The marker for bad Base64 is 12 bytes long, which is no multiple of 32, so the size checks fail
// on it with a clear value.
std::string decodedBytes(const std::string& b64) {
    auto bytes = platform::base64Decode(b64);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<not base64>");
}

// The generator is passed by reference, so successive calls go on with its sequence; callers seed
// it with a constant, which makes a failing case repeatable. The bytes may include NUL, so callers
// replace one at the end of a text.
std::string randomBytes(std::mt19937& g, size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(g() & 0xff);
    return s;
}

// Unset during each test, so that a pair from the shell cannot stand in for one the test leaves
// out.
const char* const kVariables[] = {"RUMOWANA_CIPHER_KEY", "RUMOWANA_CIPHER_IV"};

// Every way of working the rounds this processor offers.
std::vector<Rijndael256::Path> paths() {
    std::vector<Rijndael256::Path> out;
    for (auto p : {Rijndael256::Path::Portable, Rijndael256::Path::AesNi})
        if (Rijndael256::available(p)) out.push_back(p);
    return out;
}

class CryptTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVariables) {
            // Only variables that were set are remembered; the others need no restoring, since
            // unset is how they began.
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
        key = fromReadme("key");
        iv = fromReadme("IV");
        // A settings file of this machine's own must not supply a pair the test means to leave out.
        folder = std::filesystem::temp_directory_path() / ("crypt-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        platform::Paths::setDataFolder(folder);
        // Must follow the change of folder, so that the settings are read from the new place
        // before the overrides go in.
        Settings::reload();
        Settings::clearOverrides();
        Settings::set("cipher_key", key);
        Settings::set("cipher_iv", iv);
        Log::clear();
        // Noted before a test switches paths, so TearDown can put the same one back.
        fastest = Rijndael256::path();
    }
    void TearDown() override {
        Rijndael256::setPath(fastest);
        for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
        Settings::clearOverrides();
        platform::Paths::setDataFolder({});
        // Runs after the data folder is reset, so that later tests do not keep settings read from
        // the temporary one.
        Settings::reload();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::string key, iv;
    std::vector<std::pair<std::string, std::string>> saved;
    Rijndael256::Path fastest = Rijndael256::Path::Portable;
};

TEST_F(CryptTest, KnownAnswersBothWays) {
    // Checked first because a pair of any other length makes every call below throw.
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(iv.size(), 32u);
    struct Case {
        std::string plain;
        const char* cipherFile;
    };
    // The first text is exactly 32 bytes, one block without padding; the second is a whole
    // document read from a file.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz012345", "kat-32.b64"},
        {fixture("kat-doc.xml"), "kat-doc.b64"},
    };
    for (Rijndael256::Path path : paths()) {
        Rijndael256::setPath(path);
        for (const Case& c : cases) {
            const std::string expected = trimmed(fixture(c.cipherFile));
            const std::string label = std::string(c.cipherFile) + " on the " + Rijndael256::name(path) + " path";
            // The first two checks take the pair from Settings, the next two pass it in; both
            // routes must agree with the fixture.
            EXPECT_EQ(Crypt::Encrypt(c.plain), expected) << label;
            EXPECT_EQ(Crypt::Decrypt(expected), c.plain) << label;
            EXPECT_EQ(Crypt::encrypt(c.plain, key, iv), expected) << label;
            // The added newline shows that decrypt accepts Base64 ending in a line break.
            EXPECT_EQ(Crypt::decrypt(expected + "\n", key, iv), c.plain) << label;
        }
    }
}

// Lengths around the four blocks the fast path deciphers side by side, and the single ones after.
TEST_F(CryptTest, ThePortableAndTheProcessorsPathGiveTheSameBytes) {
    if (!Rijndael256::available(Rijndael256::Path::AesNi)) GTEST_SKIP() << "this processor has no AES instructions";
    std::mt19937 g(99);
    for (size_t blocks : {1u, 3u, 4u, 5u, 8u, 9u, 31u}) {
        const std::string k = randomBytes(g, 32), v = randomBytes(g, 32);
        // Takes 0 to 31 bytes off the full length, so padding always brings it back to exactly
        // this many blocks. With one block the length is 1 to 32, never zero, which keeps the call
        // to back() below valid.
        std::string text = randomBytes(g, blocks * 32 - g() % 32);
        // A NUL at the end would be dropped as padding and the text would not come back equal.
        if (text.back() == '\0') text.back() = 'z';
        Rijndael256::setPath(Rijndael256::Path::Portable);
        const std::string portable = Crypt::encrypt(text, k, v);
        Rijndael256::setPath(Rijndael256::Path::AesNi);
        EXPECT_EQ(Crypt::encrypt(text, k, v), portable) << blocks << " blocks";
        // Deciphers what the portable path made, so an error that the fast path makes alike in
        // both directions cannot cancel out.
        EXPECT_EQ(Crypt::decrypt(portable, k, v), text) << blocks << " blocks";
        Rijndael256::setPath(Rijndael256::Path::Portable);
        EXPECT_EQ(Crypt::decrypt(portable, k, v), text) << blocks << " blocks";
    }
}

TEST_F(CryptTest, ZeroPaddingReachesTheNextWholeBlockOnly) {
    struct Case {
        size_t plain, cipher;
    };
    // A full block gets no extra one: 32 bytes stay 32, while 33 grow to 64. Empty text gives no
    // block at all.
    for (Case c : {Case{0, 0}, Case{1, 32}, Case{31, 32}, Case{32, 32}, Case{33, 64}, Case{64, 64}, Case{65, 96}}) {
        const std::string text(c.plain, 'x');
        const std::string b64 = Crypt::Encrypt(text);
        EXPECT_EQ(decodedBytes(b64).size(), c.cipher) << c.plain << " bytes";
        EXPECT_EQ(Crypt::Decrypt(b64), text) << c.plain << " bytes";
    }
    EXPECT_EQ(Crypt::Encrypt(""), "");
    EXPECT_EQ(Crypt::Decrypt(""), "");
}

TEST_F(CryptTest, TrailingNulsGoAndOtherNulsStay) {
    struct Case {
        std::string plain, back;
    };
    // The lengths are spelled out because a std::string built from a plain literal would stop at
    // the first NUL. A block of 32 NULs comes back empty, and in the last case only the NUL goes
    // while the newline before it stays.
    const Case cases[] = {
        {std::string("abc\0\0\0", 6), "abc"},
        {std::string(32, '\0'), ""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {std::string("<config/>\n\0", 11), "<config/>\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Crypt::Decrypt(Crypt::Encrypt(c.plain)), c.back);
}

// Stored preferences depend on this: a name is enciphered again for each lookup and must give the
// key it was saved under.
TEST_F(CryptTest, TheSameTextAlwaysGivesTheSameCipherText) {
    const std::string name = "zelkoradata_slot1";
    EXPECT_EQ(Crypt::Encrypt(name), Crypt::Encrypt(name));
    EXPECT_NE(Crypt::Encrypt(name), Crypt::Encrypt("zelkoradata_slot2"));
}

TEST_F(CryptTest, RandomTextsAndPairsComeBack) {
    std::mt19937 g(20240611);
    for (int i = 0; i < 300; ++i) {
        const std::string k = randomBytes(g, 32), v = randomBytes(g, 32);
        // Lengths run from 0 to 199, so empty texts and up to seven blocks are covered.
        std::string text = randomBytes(g, g() % 200);
        if (!text.empty() && text.back() == '\0') text.back() = 'z';  // padding could not be told apart
        EXPECT_EQ(Crypt::decrypt(Crypt::encrypt(text, k, v), k, v), text) << "case " << i;
    }
}

TEST_F(CryptTest, BlocksAreChainedAcrossTheMessage) {
    const std::string same(32, 'A');
    const std::string two = decodedBytes(Crypt::Encrypt(same + same));
    EXPECT_NE(two.substr(0, 32), two.substr(32, 32));  // CBC: equal blocks do not show

    std::string text = std::string(32, 'a') + std::string(32, 'b') + std::string(32, 'c');
    const std::string before = decodedBytes(Crypt::Encrypt(text));
    // Byte 40 lies in the second block, bytes 32 to 63. The first cipher block is made before it
    // and stays the same; the second changes and passes the change on to the third.
    text[40] = 'B';
    const std::string after = decodedBytes(Crypt::Encrypt(text));
    EXPECT_EQ(before.substr(0, 32), after.substr(0, 32));
    EXPECT_NE(before.substr(32, 32), after.substr(32, 32));
    EXPECT_NE(before.substr(64, 32), after.substr(64, 32));

    std::string otherIv = iv;
    // Flips one bit and keeps the IV at 32 bytes, so the two results differ through the IV alone.
    otherIv[31] ^= 1;
    EXPECT_NE(Crypt::encrypt("x", key, iv), Crypt::encrypt("x", key, otherIv));
}

// A flipped key bit must reach about half of the 256 output bits; a missing round or a broken
// schedule shows as far fewer.
TEST_F(CryptTest, TheBlockCipherSpreadsEveryKeyAndTextBit) {
    std::mt19937 g(7);
    uint8_t block[32], out[32], flipped[32], back[32];
    for (auto& b : block) b = static_cast<uint8_t>(g());
    const std::string k = randomBytes(g, 32);
    const Rijndael256 cipher(k);
    // Calls the cipher directly, without padding, chaining or Base64, so a failure here points to
    // the rounds or the key schedule.
    cipher.encryptBlock(block, out);
    cipher.decryptBlock(out, back);
    EXPECT_EQ(std::string(back, back + 32), std::string(block, block + 32));

    // Counts the bits in which two blocks differ, from 0 to 256.
    auto distance = [](const uint8_t* a, const uint8_t* b) {
        int n = 0;
        for (int i = 0; i < 32; ++i) n += static_cast<int>(std::bitset<8>(a[i] ^ b[i]).count());
        return n;
    };
    // The first bit, one in the middle and the last: bit 77 is bit 5 of byte 9, and 255 is bit 7
    // of byte 31.
    for (int bit : {0, 77, 255}) {
        std::string k2 = k;
        k2[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        Rijndael256(k2).encryptBlock(block, flipped);
        // Independent output bits would differ in 128 places on average with a standard deviation
        // of 8, so the limits lie nearly five deviations out on either side.
        EXPECT_GT(distance(out, flipped), 90) << "key bit " << bit;
        EXPECT_LT(distance(out, flipped), 166) << "key bit " << bit;

        // A fresh copy for each round, so that only one bit ever differs from the block that gave
        // out.
        uint8_t block2[32];
        std::copy(block, block + 32, block2);
        block2[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
        cipher.encryptBlock(block2, flipped);
        EXPECT_GT(distance(out, flipped), 90) << "text bit " << bit;
        EXPECT_LT(distance(out, flipped), 166) << "text bit " << bit;
    }
}

TEST_F(CryptTest, BadCipherTextIsRefusedWithItsReason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // The first two fail while decoding. The other two are valid Base64 of 31 and 33 bytes, one
    // below and one above a block, and reach the length check.
    const Case cases[] = {
        {"<config/>", "the text is not Base64"},
        {"abc", "the text is not Base64"},
        {platform::base64Encode(std::string(31, 'x')), "31 bytes are not a whole number of 32-byte blocks"},
        {platform::base64Encode(std::string(33, 'x')), "33 bytes are not a whole number of 32-byte blocks"},
    };
    for (const Case& c : cases) {
        try {
            Crypt::Decrypt(c.text);
            ADD_FAILURE() << "no failure for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
        EXPECT_TRUE(Log::has(LogLevel::Info, c.text)) << "Decrypt logs its input first";
    }
    // A pair of the wrong length is reported as invalid_argument, unlike bad cipher text, which
    // gives runtime_error.
    EXPECT_THROW(Crypt::encrypt("x", std::string(31, 'k'), iv), std::invalid_argument);
    // The pair is checked even when there is no text to decipher.
    EXPECT_THROW(Crypt::decrypt("", key, std::string(33, 'v')), std::invalid_argument);
    // Sixteen bytes would be a valid AES key, but this class takes 32 only.
    EXPECT_THROW(Rijndael256(std::string(16, 'k')), std::invalid_argument);
}

TEST_F(CryptTest, AMissingOrMalformedPairSaysSoWithoutShowingIt) {
    struct Case {
        const char* keyValue;  // nullptr: not set at all
        const char* message;
    };
    // The last value has eleven full-width letters of three UTF-8 bytes each, which gives the 33
    // bytes in its message: length is counted in bytes, not characters.
    const Case cases[] = {
        {nullptr, "cipher_key is not set"},
        {"short-secret", "cipher_key must be 32 printable ASCII characters (it has 12 bytes)"},
        {"ａｂｃｄｅｆｇｈｉｊｋ", "cipher_key must be 32 printable ASCII characters (it has 33 bytes, not all ASCII)"},
    };
    for (const Case& c : cases) {
        // Clears the key left by the previous case, then sets a good IV so that the complaint can
        // only be about the key.
        Settings::clearOverrides();
        Settings::set("cipher_iv", iv);
        if (c.keyValue) Settings::set("cipher_key", c.keyValue);
        try {
            Crypt::Encrypt("x");
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Compares only the start of the message; whatever follows it is free to change,
            // except that the next check forbids the value itself.
            EXPECT_EQ(what.rfind(c.message, 0), 0u) << what;
            if (c.keyValue) {
                EXPECT_EQ(what.find(c.keyValue), std::string::npos) << "the key is shown";
            }
        }
    }
    // Each half is read and checked separately: an unusable IV leaves the key readable.
    Settings::set("cipher_key", key);
    Settings::set("cipher_iv", "");
    EXPECT_THROW(Crypt::sIV(), std::runtime_error);
    EXPECT_EQ(Crypt::sKy(), key);
}

// Adds an open preference store in a temporary folder of its own to the cipher setup.
class CryptPrefsTest : public CryptTest {
protected:
    void SetUp() override {
        // Runs first because it puts the pair into Settings, without which no name or value could
        // be enciphered.
        CryptTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "rumowana-crypt-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        Prefs::open(folder);
    }
    void TearDown() override {
        // The store is closed before its folder is removed, and the base fixture is taken down
        // last.
        Prefs::close();
        std::error_code ec;
        // The form with an error code does not throw, so the base TearDown still runs if the
        // folder cannot be removed.
        fs::remove_all(folder, ec);
        CryptTest::TearDown();
    }
    // Hides the base's member of the same name. The base methods go on using theirs, so each
    // TearDown removes its own folder.
    fs::path folder;
};

TEST_F(CryptPrefsTest, NamesAndValuesAreStoredEnciphered) {
    Crypt::SetString("名前", "値");
    Crypt::SetInt("回数", -42);
    EXPECT_TRUE(Prefs::hasKey(Crypt::Encrypt("名前")));
    EXPECT_FALSE(Prefs::hasKey("名前"));
    // GetRaw gives the value as stored, still enciphered, where GetString deciphers it.
    EXPECT_EQ(Crypt::GetRaw("名前"), Crypt::Encrypt("値"));
    EXPECT_EQ(Crypt::GetString("名前"), "値");
    EXPECT_EQ(Crypt::GetString("名前", "def"), "値");
    EXPECT_EQ(Crypt::GetInt("回数"), -42);
    EXPECT_EQ(Crypt::GetInt("回数", 7), -42);
    EXPECT_TRUE(Crypt::HasKey("回数"));
    EXPECT_FALSE(fs::exists(folder / "playerprefs.xml")) << "the wrappers do not flush";
}

TEST_F(CryptPrefsTest, AbsentPreferencesReadAsTheirDefaults) {
    EXPECT_FALSE(Crypt::HasKey("無い"));
    EXPECT_EQ(Crypt::GetString("無い", "def"), "def");
    EXPECT_EQ(Crypt::GetString("無い"), "");
    EXPECT_EQ(Crypt::GetRaw("無い"), "");
    EXPECT_EQ(Crypt::GetInt("無い", 7), 7);
    // Without a default GetInt throws for an absent name, while GetString above returns empty
    // text.
    EXPECT_THROW(Crypt::GetInt("無い"), std::runtime_error);
    Crypt::SetString("文字", "十二");
    EXPECT_THROW(Crypt::GetInt("文字"), std::runtime_error);
    // The default covers only an absent name; a stored value that is no number throws all the
    // same.
    EXPECT_THROW(Crypt::GetInt("文字", 0), std::runtime_error);
}

}  // namespace
