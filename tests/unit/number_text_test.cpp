// Reading numbers from text: signs, hexadecimal, skipped zeros, 32-bit
// wrapping and the "number.format" errors.
#include "core/number_text.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/thrown_exception.h"

namespace {

// Stands for the string a caller names as the problem source; the readers only
// pass it on, so it is never dereferenced.
const char source_marker = 0;
const String* const problem_source = reinterpret_cast<const String*>(&source_marker);

}  // namespace

// Results are cut to their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, 2147483648 turns into
// the lowest int. Longer values stop at 2^63 - 1 first, whose low bits are all ones, so the long
// hexadecimal gives -1 and -99999999999999999999, negated, gives 1. A second minus cancels the
// first, and null, blank or a lone "-" read as 0.
TEST(TextToInt, ReadsDecimalAndHexadecimalButNeverOctal) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"  42  ", 42},       {"\t12\n", 12},      {"0x1F", 31},     {"0X1f", 31},
        {"010", 10},          {"-007", -7},        {"-0x10", -16},   {"+7", 7},
        {"--5", 5},           {"- 5", -5},         {nullptr, 0},     {"", 0},
        {"   ", 0},           {"0", 0},            {"000", 0},       {"-", 0},
        {"4294967297", 1},    {"2147483648", -2147483647 - 1},       {"-2147483648", -2147483647 - 1},
        {"0xFFFFFFFF", -1},   {"0x7FFFFFFFFFFFFFFFFFFF", -1},        {"-99999999999999999999", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_to_int(c.text, nullptr), c.expected) << (c.text ? c.text : "null");
}

// Leading zeros are skipped here as well, and hexadecimal is read as an integer with the same
// upper stop, so the long value gives 2^63 - 1 and not its true size.
TEST(TextToDouble, ReadsDecimalFractionsHexadecimalAndSpecialWords) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"1e3", 1000},    {"-.5", -0.5},    {" 2.5 ", 2.5},  {"007.25", 7.25}, {"0x10", 16},
        {"-0x10", -16},   {"", 0},          {nullptr, 0},    {"+1.5e-1", 0.15},
        {"0x7FFFFFFFFFFFFFFFFFFF", 9223372036854775807.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(text_to_double(c.text, nullptr), c.expected) << (c.text ? c.text : "null");
    EXPECT_TRUE(std::isinf(text_to_double("-inf", nullptr)));
    // Checked apart from the table because nan is unequal even to itself.
    EXPECT_TRUE(std::isnan(text_to_double("nan", nullptr)));
}

// The quoted text starts after the sign and leading zeros, so "-007x" is reported as '7x', but
// "0x" keeps its zero as part of the prefix. The int reader refuses a fraction, and the double
// reader refuses a hexadecimal exponent as in "0x1p3".
TEST(NumberText, TrailingGarbageQuotesTheTextAfterSignAndZeros) {
    struct Case {
        bool as_int;
        const char* text;
        const char* comment;
    } cases[] = {
        {true, "12abc", "'12abc' is invalid number (int)"},
        {true, "-007x", "'7x' is invalid number (int)"},
        {true, "1.5", "'1.5' is invalid number (int)"},
        {true, "0x", "'0x' is invalid number (int)"},
        {true, "12 3", "'12 3' is invalid number (int)"},
        {false, "1,5", "'1,5' is invalid number (double)"},
        {false, "+00abc", "'abc' is invalid number (double)"},
        {false, "0x1p3", "'0x1p3' is invalid number (double)"},
    };
    for (const Case& c : cases) {
        Exception e = thrown_exception([&] {
            if (c.as_int)
                text_to_int(c.text, nullptr);
            else
                text_to_double(c.text, nullptr);
        });
        EXPECT_STREQ(e.type(), "number.format") << c.text;
        // With a null source the exception has none either, which is why the message itself has to
        // quote the text.
        EXPECT_EQ(Exception_source_peek::raw_source(e), nullptr) << c.text;
        EXPECT_STREQ(e.comment(), c.comment);
    }
}

// Given a source, the readers hand over that same pointer and leave the quoted text out of the
// message, for int and double alike.
TEST(NumberText, TrailingGarbageNamesTheProblemSourceWhenGiven) {
    Exception as_int = thrown_exception([] { text_to_int("12abc", problem_source); });
    EXPECT_STREQ(as_int.type(), "number.format");
    EXPECT_EQ(Exception_source_peek::raw_source(as_int), problem_source);
    EXPECT_STREQ(as_int.comment(), "invalid number (int)");

    Exception as_double = thrown_exception([] { text_to_double("1,5", problem_source); });
    EXPECT_STREQ(as_double.type(), "number.format");
    EXPECT_EQ(Exception_source_peek::raw_source(as_double), problem_source);
    EXPECT_STREQ(as_double.comment(), "invalid number (double)");
}
