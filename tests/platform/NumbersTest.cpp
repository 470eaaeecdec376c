/*
 * Checks two conversions to int against tables of inputs and expected results. Text may carry one
 * sign, surrounding ASCII whitespace and leading zeros; the other forms listed, and values one
 * past either end of int, must give an empty optional. Doubles drop their fraction and are held at
 * the ends of int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/Numbers.h"

using platform::parseWholeNumber;
using platform::truncateToInt;

TEST(NumbersTest, AWholeNumberHasOneRuleForEveryReader) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"+3", 3},
        {"-7", -7},
        {" 12 ", 12},
        {"\t\r\n 5\v\f", 5},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"1 2", std::nullopt},
        {"+ 1", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"三", std::nullopt},
        {"１２", std::nullopt},  // full-width digits are not decimal digits here
        {std::string("1\0", 2), std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make blank and empty inputs visible in a failure message.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(parseWholeNumber(c.text), c.value);
    }
}

TEST(NumbersTest, TruncationGoesTowardZeroAndStaysInsideInt) {
    struct Case {
        double v;
        int expected;
    };
    // 2147483647.9 still fits once its fraction is dropped, while 1e12 has to be clamped to
    // INT_MAX. A plain cast of such a value, or of NaN, would be undefined behaviour.
    const Case cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {168.75, 168},
        {-0.5, 0},
        {2147483647.9, INT_MAX},
        {1e12, INT_MAX},
        {-1e12, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(truncateToInt(c.v), c.expected);
    }
}
