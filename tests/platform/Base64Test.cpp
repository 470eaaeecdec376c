/*
 * Checks Base64 encoding and decoding once for each decoder path, which the fixture selects
 * through shared state before a test and puts back after it. Short texts are compared with fixed
 * answers, and long ones with the portable path, so the vector code is judged on the same input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Base64.h"

using namespace platform;

namespace {

// Every case runs on each decoder this processor has; the portable one is the reference.
class Base64Test : public ::testing::TestWithParam<Base64Path> {
protected:
    void SetUp() override {
        // The test framework calls TearDown even after this skip, when before_ still holds
        // Portable, so that path is then in force.
        if (!base64PathAvailable(GetParam())) GTEST_SKIP() << "no such path on this processor";
        before_ = base64Path();
        setBase64Path(GetParam());
    }
    void TearDown() override { setBase64Path(before_); }

private:
    Base64Path before_ = Base64Path::Portable;
};

// Turns a refusal into a text of its own, so that two refusals compare equal and a refusal differs
// from an empty result.
std::string decoded(const std::string& text) {
    auto v = base64Decode(text);
    return v ? std::string(v->begin(), v->end()) : std::string("(refused)");
}

}  // namespace

TEST_P(Base64Test, KnownAnswersRoundTrip) {
    struct Case {
        std::string plain, encoded;
    };
    for (auto& c : std::vector<Case>{{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
                                     {"foobar", "Zm9vYmFy"}, {"ステージ", "44K544OG44O844K4"},
                                     {std::string("\0\xff\x10", 3), "AP8Q"}}) {
        EXPECT_EQ(base64Encode(c.plain), c.encoded);
        auto back = base64Decode(c.encoded);
        ASSERT_TRUE(back.has_value()) << c.encoded;
        EXPECT_EQ(std::string(back->begin(), back->end()), c.plain);
        std::string into = "old";
        ASSERT_TRUE(base64DecodeTo(c.encoded, into)) << c.encoded;
        EXPECT_EQ(into, c.plain);
    }
}

TEST_P(Base64Test, RejectsWhatIsNotBase64) {
    // Zh== is refused for its spare bits: h is 33, binary 100001, and the low four bits belong to
    // no byte, while g in Zg== is 32 and leaves them zero.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!", "Zh==", "Zm=v", "=Zm9", "<xml/>", "Zm9v====", "Zg==Zm9v",
                            "Zg== Zg=="}) {
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
        std::string into = "old";
        EXPECT_FALSE(base64DecodeTo(bad, into)) << bad;
        EXPECT_TRUE(into.empty()) << bad;
    }
    EXPECT_EQ(decoded("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(decoded(" Zm 9v\r\n\tYm Fy \n"), "foobar");
    EXPECT_EQ(decoded("Zg=\n= "), "f");
    EXPECT_EQ(decoded(" \n"), "");
}

// Long texts go through the vector blocks: each byte value in each place of a block must be told
// apart as the portable decoder tells it, and every length must end alike.
TEST_P(Base64Test, LongTextsDecodeAsThePortableDecoderDoes) {
    std::mt19937 g(7);
    std::string bytes(3000, '\0');
    for (char& c : bytes) c = static_cast<char>(g());
    const std::string text = base64Encode(bytes);
    EXPECT_EQ(decoded(text), bytes);
    // 3000 bytes encode without padding, so a cut after n groups of 4 characters gives exactly 3n
    // bytes.
    for (size_t n = 0; n < 200; ++n) EXPECT_EQ(decoded(text.substr(0, n * 4)), bytes.substr(0, n * 3)) << n;

    const auto portable = [](const std::string& t) {
        const Base64Path was = base64Path();
        setBase64Path(Base64Path::Portable);
        std::string out = decoded(t);
        setBase64Path(was);
        return out;
    };
    for (int c = 0; c < 256; ++c) {
        std::string changed = text.substr(0, 256);
        // The places run from 37 to 100, 64 in a row; byte 255 lands on 37 + 63 = 100.
        changed[static_cast<size_t>(37 + c % 64)] = static_cast<char>(c);
        EXPECT_EQ(decoded(changed), portable(changed)) << "byte " << c;
    }
    // White space and line breaks anywhere, as a wrapped reply has them.
    std::string wrapped;
    for (size_t i = 0; i < text.size(); ++i) {
        wrapped += text[i];
        if (i % 76 == 75) wrapped += "\r\n";
        if (g() % 97 == 0) wrapped += ' ';
    }
    EXPECT_EQ(decoded(wrapped), bytes);
}

INSTANTIATE_TEST_SUITE_P(Paths, Base64Test, ::testing::Values(Base64Path::Portable, Base64Path::Avx2),
                         [](const auto& info) { return info.param == Base64Path::Avx2 ? "Avx2" : "Portable"; });
