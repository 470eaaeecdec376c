/*
 * Checks how addresses are recorded, judged and escaped. Opening one appends it to a process-wide
 * list and passes it to a replaceable sink, so the first test clears the list and removes its sink
 * again. A table then puts each address to both the web and the mail predicate, and the last test
 * compares percent-encoded text byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/OpenUrl.h"

using platform::OpenUrl;

TEST(OpenUrl, RecordsEveryAddressInOrderAndTellsTheSink) {
    // The record is static, so entries from an earlier test in this process would otherwise show
    // up in the comparison.
    OpenUrl::clear();
    std::vector<std::string> seen;
    OpenUrl::setSink([&](const std::string& u) { seen.push_back(u); });
    OpenUrl::open("https://example.com/a");
    OpenUrl::open("mailto:a@example.com");
    OpenUrl::open("https://example.com/a");
    // The sink holds a reference to the local `seen`, so it must be gone before this function
    // returns.
    OpenUrl::setSink({});
    // The repeated address is expected twice: neither the record nor the sink drops duplicates.
    const std::vector<std::string> expected{"https://example.com/a", "mailto:a@example.com", "https://example.com/a"};
    EXPECT_EQ(OpenUrl::opened(), expected);
    EXPECT_EQ(seen, expected);
    OpenUrl::clear();
    EXPECT_TRUE(OpenUrl::opened().empty());
}

struct AddressCase {
    const char* text;
    bool web;
    bool mail;
};

// GoogleTest finds this overload by argument type and uses it to name the failing row. Going
// through PrintToString adds quotes and shows a newline as \n.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class OpenUrlAddress : public ::testing::TestWithParam<AddressCase> {};

// Both predicates run on each row, so an address that passes one is also shown to fail the other.
TEST_P(OpenUrlAddress, OnlyWebPagesAndPlainMailAddressesPass) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(OpenUrl::isWebAddress(c.text), c.web) << c.text;
    EXPECT_EQ(OpenUrl::isPlainMailAddress(c.text), c.mail) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenUrlAddress,
    ::testing::Values(
        AddressCase{"https://example.com/review", true, false}, AddressCase{"http://example.com", true, false},
        AddressCase{"HTTPS://Example.com/?q=1&r=2#top", true, false},
        AddressCase{"https://user@example.com/", true, false},
        // Schemes that would run or open something else on the device.
        AddressCase{"javascript:alert(1)", false, false}, AddressCase{"intent://scan/#Intent;end", false, false},
        AddressCase{"market://details?id=x", false, false}, AddressCase{"file:///etc/passwd", false, false},
        AddressCase{"mailto:a@example.com", false, false}, AddressCase{"httpx://example.com", false, false},
        // No host, or text that could break out of the address.
        AddressCase{"https://", false, false}, AddressCase{"https:///path", false, false},
        AddressCase{"https://@/", false, false}, AddressCase{"https://exa mple.com", false, false},
        AddressCase{"https://example.com/\nX-Header: 1", false, false}, AddressCase{"", false, false},
        AddressCase{"bugs@example.com", false, true}, AddressCase{"first.last+game@mail.example.co.jp", false, true},
        // Anything that would add recipients, headers or a body to the mail.
        AddressCase{"bugs@example.com?cc=x@evil.com", false, false},
        AddressCase{"bugs@example.com&body=hi", false, false}, AddressCase{"bu gs@example.com", false, false},
        AddressCase{"bugs@example.com ", false, false}, AddressCase{"a@b.com,c@d.com", false, false},
        AddressCase{"bugs%40example.com", false, false}, AddressCase{"a@b@c.com", false, false},
        AddressCase{"@example.com", false, false}, AddressCase{"bugs@", false, false},
        AddressCase{"bugs@.example.com", false, false}, AddressCase{"bugs@example..com", false, false}));

TEST(OpenUrl, EscapeEncodesEveryUtf8ByteButTheUnreservedOnes) {
    // Encoding works on bytes, not characters: バ is E3 83 90 in UTF-8 and becomes %E3%83%90.
    EXPECT_EQ(OpenUrl::escape("バグ報告[ルモワナ:android:100]"),
              "%E3%83%90%E3%82%B0%E5%A0%B1%E5%91%8A%5B%E3%83%AB%E3%83%A2%E3%83%AF%E3%83%8A%3Aandroid%3A100%5D");
    // A space becomes %20 rather than a plus sign, and a real plus becomes %2B, so the two stay
    // distinct.
    EXPECT_EQ(OpenUrl::escape("a-b_c.d~e f&g?h=i%j/k+"), "a-b_c.d~e%20f%26g%3Fh%3Di%25j%2Fk%2B");
    EXPECT_EQ(OpenUrl::escape(""), "");
}
