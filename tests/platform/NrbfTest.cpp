/*
 * Checks that a string dictionary can be read from and written to the .NET binary serialization
 * form byte for byte, against a stored fixture. NetDictionary has to imitate the .NET dictionary's
 * slot order, bucket count and version, because all three end up in the stream, so these are
 * tested first. Round trips then go from dictionary to bytes and back. The last group takes the
 * good fixture, damages one place per case and expects an error that names the damage. Small byte
 * helpers build the patterns for both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Base64.h"
#include "platform/Nrbf.h"

using platform::NetDictionary;
using platform::NrbfError;
using platform::nrbf::readStringDictionary;
using platform::nrbf::writeStringDictionary;
using ::testing::HasSubstr;

namespace {

using Bytes = std::vector<uint8_t>;
using Items = std::vector<NetDictionary::Entry>;

// Line ends at the end of the file are cut off, since one test compares this text exactly with
// freshly encoded Base64. A file that cannot be opened gives an empty text, which fixtureBytes()
// turns into an exception.
std::string fixtureText() {
    std::ifstream in(std::string(RUMOWANA_TEST_ASSETS) + "/state/two-entries.b64", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

Bytes fixtureBytes() {
    auto b = platform::base64Decode(fixtureText());
    if (!b || b->empty()) throw std::runtime_error("the state fixture is missing or not Base64");
    return *b;
}

// Lowest byte first, as the stream stores its integers: 100000 is 0x186A0 and becomes A0 86 01 00.
// The cast to unsigned keeps the shifts well defined for negative values; -1 gives four FF bytes.
Bytes le32(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Moves on by one byte after a hit, not by the pattern's length, so overlapping hits count too:
// "aa" occurs twice in "aaa".
size_t occurrences(const Bytes& hay, const Bytes& needle) {
    size_t n = 0;
    for (auto it = hay.begin(); (it = std::search(it, hay.end(), needle.begin(), needle.end())) != hay.end(); ++it) ++n;
    return n;
}

// Each mutation must hit exactly one place, or the case tests something else than it says.
void replaceOnce(Bytes& b, const Bytes& from, const Bytes& to) {
    // Not an NrbfError, so errorOf() could not mistake a pattern that no longer fits the fixture
    // for the reader's own error.
    if (occurrences(b, from) != 1) throw std::logic_error("pattern does not occur exactly once");
    auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
    // Erasing and then inserting, instead of overwriting, lets the replacement be longer or
    // shorter than the pattern.
    it = b.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
    b.insert(it, to.begin(), to.end());
}

// Goes through set(), so a repeated key would replace the earlier value instead of being refused
// as by add(), and each entry raises the version by one.
NetDictionary dictOf(const Items& items) {
    NetDictionary d;
    for (const auto& e : items) d.set(e.key, e.value);
    return d;
}

// Catches only the reader's own error type; any other exception escapes and fails the test, so a
// crash in a container or allocation does not pass as a clean refusal.
std::string errorOf(const Bytes& b) {
    try {
        readStringDictionary(b);
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "<no error>";
}

// A header record of 17 bytes: the record type, root id 0, header id -1, then format version 1 and
// 0. Root id 0 stands for a null root.
const Bytes kHeaderNullRoot = cat({{0x00}, le32(0), le32(-1), le32(1), le32(0)});

// --------------------------------------------------------------- the dictionary

TEST(NetDictionaryTest, HashSizeGrowsAsThePlatformsDictionary) {
    // The counts sit on both sides of each growth step. A full table doubles and takes the next
    // prime from a table: the 4th entry needs at least 6 and gets 7, the 38th needs 74 and gets
    // 89, although 79 is a prime too.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0},    {1, 3},     {3, 3},     {4, 7},     {7, 7},      {8, 17},     {17, 17},     {18, 37},
        {38, 89},  {90, 197},  {198, 431}, {432, 919}, {920, 1931}, {1932, 4049}, {4050, 8419}, {8420, 17519}};
    for (auto [count, hashSize] : cases) {
        NetDictionary d;
        for (int i = 0; i < count; ++i) d.add("k" + std::to_string(i), "v");
        EXPECT_EQ(d.hashSize(), hashSize) << count << " entries";
        d.clear();
        EXPECT_EQ(d.hashSize(), hashSize) << "clear keeps the buckets, " << count << " entries";
    }

    NetDictionary d;
    for (const char* k : {"a", "b", "c"}) d.add(k, "1");
    // Leaves a hole in a table of 3, so "x" fits without growth; "y" is then the 4th slot in use
    // and brings the step to 7.
    d.remove("b");
    d.add("x", "1");  // takes the freed slot: no growth
    EXPECT_EQ(d.hashSize(), 3);
    d.add("y", "1");
    EXPECT_EQ(d.hashSize(), 7);

    EXPECT_EQ(NetDictionary::primeAtLeast(7199369), 7199369);
    EXPECT_EQ(NetDictionary::primeAtLeast(7199370), 7199371);  // past the table
}

// Order and version both reach the stream, so they have to follow the slots: "b" and "c" leave
// slots 1 and 2, "x" takes 2, "y" takes 1, and reading by slot gives a, y, x, d.
TEST(NetDictionaryTest, RemovedSlotsAreReusedMostRecentFirstAndVersionCountsChanges) {
    NetDictionary d;
    EXPECT_FALSE(d.remove("none"));
    d.clear();  // never filled: nothing to clear, no version step
    EXPECT_EQ(d.version(), 0);

    for (const char* k : {"a", "b", "c", "d"}) EXPECT_TRUE(d.add(k, k));
    // A refused add, like a remove that finds nothing, changes neither the contents nor the
    // version.
    EXPECT_FALSE(d.add("a", "again"));
    EXPECT_EQ(*d.find("a"), "a");
    d.remove("b");
    d.remove("c");
    EXPECT_FALSE(d.remove("c"));
    d.set("x", "1");  // into c's slot, freed last
    d.set("y", "2");  // into b's slot
    d.set("a", "3");  // replacing keeps the place
    EXPECT_EQ(d.items(), (Items{{"a", "3"}, {"y", "2"}, {"x", "1"}, {"d", "d"}}));
    EXPECT_EQ(d.size(), 4u);
    EXPECT_FALSE(d.contains("b"));
    EXPECT_EQ(d.version(), 9);  // 4 adds, 2 removes, 2 adds, 1 replace

    d.remove("a");
    d.remove("y");
    d.remove("x");
    d.remove("d");
    EXPECT_TRUE(d.empty());
    d.clear();  // all slots freed, still a clear that counts
    // 9 from before, 4 removes and the clear. A clear counts once slots have been used, even if no
    // entry is left in them.
    EXPECT_EQ(d.version(), 14);
    d.add("z", "1");
    EXPECT_EQ(d.items(), (Items{{"z", "1"}}));
}

// --------------------------------------------------------------- the stored form of earlier installations

TEST(NrbfFixtureTest, DecodesToTheTwoPairsInTheirOrder) {
    // The fixture holds a Japanese and a plain key, so reading covers texts of several bytes per
    // character as well.
    auto d = readStringDictionary(fixtureBytes());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->items(), (Items{{"ステージ", "1"}, {"itm_a", "true"}}));
    // Two entries fit into the first size, 3, and two changes make version 2; both are read from
    // the stream.
    EXPECT_EQ(d->hashSize(), 3);
    EXPECT_EQ(d->version(), 2);
    EXPECT_EQ(writeStringDictionary(*d), fixtureBytes()) << "decode then encode changes the bytes";
}

// Builds the dictionary from scratch, without the reader, so an error that reader and writer share
// cannot hide as it could in a decode and encode.
TEST(NrbfFixtureTest, TheSameDictionaryEncodesToTheExactBytes) {
    NetDictionary d;
    d.set("ステージ", "1");
    d.set("itm_a", "true");
    Bytes ours = writeStringDictionary(d);
    Bytes theirs = fixtureBytes();
    // Has to stop the test on a difference: std::mismatch below gets no end for the second range
    // and would read past it if ours were longer.
    ASSERT_EQ(ours.size(), theirs.size());
    auto diff = std::mismatch(ours.begin(), ours.end(), theirs.begin());
    EXPECT_TRUE(diff.first == ours.end()) << "first difference at byte " << (diff.first - ours.begin());
    EXPECT_EQ(platform::base64Encode(ours), fixtureText());
}

// --------------------------------------------------------------- round trips

struct RoundTrip {
    const char* label;
    // A function, so each dictionary is built inside the loop under its own trace label.
    std::function<NetDictionary()> make;
};

// Fills up to an exact number of bytes, not characters. The sign takes three bytes in UTF-8, so
// 127 bytes are 42 signs and one x.
std::string longText(size_t bytes) {
    std::string s;
    while (s.size() + 3 <= bytes) s += "鍵";
    s.append(bytes - s.size(), 'x');
    return s;
}

// Compares more than the pairs: bucket count and version must survive as well, and writing the
// result again must give the same bytes.
TEST(NrbfRoundTripTest, DictionariesComeBackWithTheirOrderSizeAndVersion) {
    const std::vector<RoundTrip> cases = {
        {"never filled", [] { return NetDictionary(); }},
        {"cleared",
         [] {
             // Not the same as a dictionary never filled: no pairs, but bucket count 3 and version
             // 2 remain and have to come back.
             NetDictionary d;
             d.set("a", "1");
             d.clear();
             return d;
         }},
        {"Japanese", [] { return dictOf({{"最終クリア", "はい"}, {"ステージ", "12"}, {"itm_鍵", "true"}}); }},
        {"empty texts", [] { return dictOf({{"", ""}, {"a", ""}}); }},
        {"texts longer than 127 bytes",
         [] {
             NetDictionary d;
             // The sizes lie around the points where the length prefix grows. The value for 127 is
             // the same text as the key for 128, so long texts are also written as references.
             for (size_t n : {127u, 128u, 129u, 300u, 16383u, 16384u, 70000u})
                 d.set(longText(n), longText(n + 1));
             return d;
         }},
        {"many entries",
         [] {
             NetDictionary d;
             for (int i = 0; i < 1000; ++i) d.set("flag" + std::to_string(i), i % 3 ? "true" : std::to_string(i));
             return d;
         }},
        {"removals and re-adds",
         [] {
             NetDictionary d;
             for (int i = 0; i < 50; ++i) d.set("k" + std::to_string(i), std::to_string(i));
             // Frees 17 slots, of which the ten new keys fill the ones freed last; seven holes
             // stay. The 43 pairs left must come back in slot order with bucket count 89, the size
             // for 50 entries.
             for (int i = 0; i < 50; i += 3) d.remove("k" + std::to_string(i));
             for (int i = 0; i < 10; ++i) d.set("new" + std::to_string(i), "n");
             d.set("k1", "changed");
             return d;
         }},
        {"a key equal to another's value", [] { return dictOf({{"1", "a"}, {"a", "1"}, {"b", "1"}}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NetDictionary in = c.make();
        Bytes bytes = writeStringDictionary(in);
        std::optional<NetDictionary> out;
        ASSERT_NO_THROW(out = readStringDictionary(bytes));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->items(), in.items());
        EXPECT_EQ(out->hashSize(), in.hashSize());
        EXPECT_EQ(out->version(), in.version());
        EXPECT_EQ(writeStringDictionary(*out), bytes);
    }
}

// A length is stored seven bits at a time, lowest group first, with the top bit set while more
// follow. 127 fits in 7F; 128 has a low group of 0 and becomes 80 01; 16384 needs a third byte.
TEST(NrbfRoundTripTest, TextLengthsUseSevenBitGroups) {
    const std::vector<std::pair<size_t, Bytes>> cases = {
        {0, {0x00}},          {1, {0x01}},          {127, {0x7F}},
        {128, {0x80, 0x01}},  {16383, {0xFF, 0x7F}}, {16384, {0x80, 0x80, 0x01}},
        {2097152, {0x80, 0x80, 0x80, 0x01}},
    };
    for (const auto& [n, prefix] : cases) {
        SCOPED_TRACE(n);
        // In a dictionary with one pair the key is object 5 and the value object 6, which is the
        // id the expected tail starts with.
        Bytes b = writeStringDictionary(dictOf({{"k", std::string(n, 'x')}}));
        // The value is the last text: its record, then its bytes, then the end record.
        Bytes tail = cat({{0x06}, le32(6), prefix, Bytes(n, 'x'), {0x0B}});
        // Stops the test if the stream is too short, since the comparison below steps back from
        // its end by the tail's length.
        ASSERT_GE(b.size(), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), b.end() - static_cast<std::ptrdiff_t>(tail.size())));
        EXPECT_EQ(readStringDictionary(b)->find("k")->size(), n);
    }
}

// The first "true" is written in full. The value of "b" and both key and value of the last pair
// then refer to it, which makes three references; a text is shared no matter whether it serves as
// key or value.
TEST(NrbfRoundTripTest, RepeatedTextsAreWrittenOnceAndReferredTo) {
    Bytes b = writeStringDictionary(dictOf({{"a", "true"}, {"b", "true"}, {"c", "false"}, {"true", "true"}}));
    // The 04 in front is the text's length, so the pattern matches the stored text with its
    // prefix.
    EXPECT_EQ(occurrences(b, cat({{0x04}, ascii("true")})), 1u);
    // "true" was object 6: the later pairs name it.
    EXPECT_EQ(occurrences(b, cat({{0x09}, le32(6)})), 3u);
    EXPECT_EQ(readStringDictionary(b)->items(),
              (Items{{"a", "true"}, {"b", "true"}, {"c", "false"}, {"true", "true"}}));
}

// Gives an empty optional, not an empty dictionary, whether a null record (0A) stands before the
// end record (0B) or not.
TEST(NrbfRoundTripTest, ANullRootReadsAsNothing) {
    EXPECT_FALSE(readStringDictionary(cat({kHeaderNullRoot, {0x0A, 0x0B}})));
    EXPECT_FALSE(readStringDictionary(cat({kHeaderNullRoot, {0x0B}})));
}

// --------------------------------------------------------------- damaged streams

TEST(NrbfMalformedTest, EveryTruncationIsAnError) {
    const Bytes full = fixtureBytes();
    int silent = 0;
    // Tries every length from nothing to one byte short. Silent successes are counted, so a broken
    // reader gives one failure instead of hundreds.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        if (errorOf(cut) == "<no error>") ++silent;
    }
    EXPECT_EQ(silent, 0);
    // Needs a fixture longer than 700 bytes. Cutting only the last byte, the end record, leaves
    // all objects whole and therefore has its own message.
    EXPECT_THAT(errorOf(Bytes(full.begin(), full.begin() + 700)), HasSubstr("truncated"));
    EXPECT_THAT(errorOf(Bytes(full.begin(), full.end() - 1)), HasSubstr("no end record"));
}

struct Damage {
    const char* label;
    // Works on a fresh copy of the fixture, so damage does not add up from case to case.
    std::function<void(Bytes&)> apply;
    // Only a part of the expected message, enough to show that the intended check refused the
    // stream and not some other one.
    const char* message;
};

// Each case breaks one rule and leaves the rest intact. Raising the array length from 2 to 3, for
// instance, makes the reader take the end record 0B for a third element, hence "record type 11" in
// the message.
TEST(NrbfMalformedTest, DamagedStreamsGiveAClearError) {
    // The record as a whole: text marker, object id 8, length 5 and the bytes. Two cases swap it
    // for a reference to the first key or for a null; they capture it by reference, so it must
    // live as long as the table.
    const Bytes string5 = cat({{0x06}, le32(8), {0x05}, ascii("itm_a")});  // the second key
    // Fixed offsets point into the header: b[1] is the low byte of the root id and b[9] that of
    // the major version, after one type byte and two ids of four bytes. In the length cases E2 01
    // is 226 (98 + 128), and FF FF FF FF 07 is 2147483647, the largest length five bytes may give.
    const std::vector<Damage> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, "empty"},
        {"not a header", [](Bytes& b) { b[0] = 0x01; }, "does not start with a header"},
        {"other format version", [](Bytes& b) { b[9] = 2; }, "format version 2.0"},
        {"wrong class name", [](Bytes& b) { replaceOnce(b, ascii("Dictionary`2"), ascii("Dictionarz`2")); },
         "not System.Collections.Generic.Dictionary`2"},
        {"root is the comparer", [](Bytes& b) { b[1] = 2; }, "the root object is the class"},
        {"root unknown", [](Bytes& b) { b[1] = 77; }, "unknown object id 77"},
        {"huge length prefix",
         [](Bytes& b) { replaceOnce(b, cat({{0x04}, le32(1), {0xE2, 0x01}}), cat({{0x04}, le32(1), {0xFF, 0xFF, 0xFF, 0xFF, 0x07}})); },
         "needs 2147483647 bytes"},
        {"length prefix of six bytes",
         [](Bytes& b) { replaceOnce(b, cat({{0x04}, le32(1), {0xE2, 0x01}}), cat({{0x04}, le32(1), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}})); },
         "malformed length"},
        {"huge member count", [](Bytes& b) { replaceOnce(b, cat({le32(4), {0x07}, ascii("Version")}), cat({le32(0x7FFFFFFF), {0x07}, ascii("Version")})); },
         "member count 2147483647 is more than"},
        {"member count beyond the bytes", [](Bytes& b) { replaceOnce(b, cat({le32(4), {0x07}, ascii("Version")}), cat({le32(100000), {0x07}, ascii("Version")})); },
         "cannot fit"},
        {"negative array length", [](Bytes& b) { replaceOnce(b, cat({{0x07}, le32(3), {0x00}, le32(1), le32(2)}), cat({{0x07}, le32(3), {0x00}, le32(1), le32(-1)})); },
         "negative array length -1"},
        {"huge array length", [](Bytes& b) { replaceOnce(b, cat({{0x07}, le32(3), {0x00}, le32(1), le32(2)}), cat({{0x07}, le32(3), {0x00}, le32(1), le32(0x7FFFFFFF)})); },
         "array length 2147483647 is more than"},
        {"array longer than its elements", [](Bytes& b) { replaceOnce(b, cat({{0x07}, le32(3), {0x00}, le32(1), le32(2)}), cat({{0x07}, le32(3), {0x00}, le32(1), le32(3)})); },
         "record type 11 cannot stand for an array element"},
        {"two-dimensional array", [](Bytes& b) { replaceOnce(b, cat({{0x07}, le32(3), {0x00}, le32(1)}), cat({{0x07}, le32(3), {0x00}, le32(2)})); },
         "array rank 2"},
        {"dangling reference", [](Bytes& b) { replaceOnce(b, cat({{0x09}, le32(2)}), cat({{0x09}, le32(99)})); },
         "comparer refers to unknown object id 99"},
        {"trailing garbage", [](Bytes& b) { b.push_back(0x00); }, "1 bytes follow the end record"},
        {"unknown record at the top", [](Bytes& b) { b.insert(b.end() - 1, 0x15); }, "record type 21 cannot stand at the top level"},
        {"unknown record for a member", [](Bytes& b) { replaceOnce(b, cat({{0x06}, le32(5)}), cat({{0xFE}, le32(5)})); },
         "record type 254 cannot stand for a member value"},
        {"object id twice", [](Bytes& b) { replaceOnce(b, cat({{0x06}, le32(6)}), cat({{0x06}, le32(5)})); },
         "object id 5 is defined twice"},
        {"unknown metadata", [](Bytes& b) { replaceOnce(b, cat({{0x01}, le32(-7), le32(-4)}), cat({{0x01}, le32(-7), le32(123)})); },
         "unknown metadata id 123"},
        {"a key twice", [&](Bytes& b) { replaceOnce(b, string5, cat({{0x09}, le32(5)})); }, "the key \"ステージ\" appears twice"},
        {"null key", [&](Bytes& b) { replaceOnce(b, string5, {0x0A}); }, "the key of pair 1 is null"},
        {"value not a text", [](Bytes& b) { replaceOnce(b, cat({{0x06}, le32(9), {0x04}, ascii("true")}), cat({{0x09}, le32(2)})); },
         "not a text"},
        {"negative HashSize", [](Bytes& b) { replaceOnce(b, cat({le32(3), {0x09}, le32(3)}), cat({le32(-3), {0x09}, le32(3)})); },
         "negative HashSize -3"},
        {"HashSize 0 with pairs", [](Bytes& b) { replaceOnce(b, cat({le32(3), {0x09}, le32(3)}), cat({le32(0), {0x09}, le32(3)})); },
         "HashSize 0 with 2 pairs"},
        {"no pairs array", [](Bytes& b) { replaceOnce(b, cat({le32(3), {0x09}, le32(3)}), cat({le32(3), {0x0A}})); },
         "HashSize 3 but no KeyValuePairs"},
        {"Version of another type", [](Bytes& b) { replaceOnce(b, {0x00, 0x03, 0x00, 0x03, 0x08, 0x92, 0x01}, {0x00, 0x03, 0x00, 0x03, 0x0B, 0x92, 0x01}); },
         "\"Version\" is not a 32-bit integer"},
        {"root null but objects follow", [](Bytes& b) { b[1] = 0; }, "the root is null but the stream holds objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes b = fixtureBytes();
        c.apply(b);
        EXPECT_THAT(errorOf(b), HasSubstr(c.message));
    }
}

// Small inputs that could cost a lot: the first would exhaust the stack in a reader that recurses
// without a limit, the second would exhaust memory.
TEST(NrbfMalformedTest, DeepNestingAndNullFloodsAreRefusedWithinBounds) {
    // Arrays of objects, each holding the next inline, far deeper than any state.
    Bytes deep = cat({{0x00}, le32(1), le32(-1), le32(1), le32(0)});
    // Each level is 15 bytes with its own object id, so a duplicate id cannot be the reason for
    // the refusal.
    for (int i = 1; i <= 20000; ++i) {
        Bytes level = cat({{0x07}, le32(i), {0x00}, le32(1), le32(1), {0x02}});
        deep.insert(deep.end(), level.begin(), level.end());
    }
    // A null for the innermost element and the end record close the stream properly, which leaves
    // the depth as the only thing wrong.
    deep.insert(deep.end(), {0x0A, 0x0B});
    EXPECT_THAT(errorOf(deep), HasSubstr("nested more than"));

    // Each array claims the most elements allowed, all nulls in five bytes; together they pass the bound.
    Bytes flood = cat({{0x00}, le32(1), le32(-1), le32(1), le32(0)});
    // One array of this length keeps to the limit for a single count. Eight of them, at 20 bytes
    // each, claim eight times that number, so only a bound on the total over all arrays can refuse
    // them.
    for (int i = 1; i <= 8; ++i)
        flood = cat({flood, {0x07}, le32(i), {0x00}, le32(1), le32(platform::nrbf::kMaxCount), {0x02}, {0x0E},
                     le32(platform::nrbf::kMaxCount)});
    flood.push_back(0x0B);
    // The message has to speak of values, that is of the total, and not of one array's length.
    EXPECT_THAT(errorOf(flood), HasSubstr("values"));
}

}  // namespace
