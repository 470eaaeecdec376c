#include <gtest/gtest.h>

#include "platform/Base64.h"

using namespace platform;

TEST(Base64, KnownAnswersRoundTrip) {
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
    }
}

TEST(Base64, RejectsWhatIsNotBase64) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!", "Zh==", "Zm=v", "=Zm9", "<xml/>"})
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
    EXPECT_TRUE(base64Decode("Zm9v\nYmFy").has_value());
}
