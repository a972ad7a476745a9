// The bounded formatter and the formatting of numbers with script formats.
#include "core/text_format.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/thrown_exception.h"

// Checks three layers of number formatting: the bounded print, the classifier that sorts a format
// by its single conversion, and the printing of a double through such a format. The classifier
// answers 1 for signed, 2 for unsigned and 3 for floating-point conversions, and 0 for a refused
// format. Refusals by format_double arrive as exceptions, so those tests run the call inside
// thrown_exception and compare type and message.
TEST(ZvSnprintf, CutsAtTheBufferAndCountsWhatWasStored) {
    char buffer[16];
    EXPECT_EQ(zv_snprintf(buffer, 8, "%s", "abcdefghij"), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(zv_snprintf(buffer, 1, "%s", "abc"), 0);
    EXPECT_STREQ(buffer, "");

    // Size 0 leaves no room even for the terminator, so known content goes in first to show that
    // nothing is written.
    strcpy(buffer, "kept");
    EXPECT_EQ(zv_snprintf(buffer, 0, "%s", "abc"), 0);
    EXPECT_STREQ(buffer, "kept");
}

TEST(FormatConversionKind, AcceptsExactlyOneConversion) {
    struct Case {
        const char* format;
        int kind;
    } cases[] = {
        {"%d", 1},     {"%i", 1},     {"%-+ #05.3d", 1}, {"%.d", 1},    {"%u", 2},    {"%o", 2},
        {"%x", 2},     {"%X", 2},     {"%f", 3},         {"%.2e", 3},   {"%E", 3},    {"%10g", 3},
        {"%G", 3},     {nullptr, 0},  {"", 0},           {"%", 0},      {"%%", 0},    {"%ld", 0},
        {"%*d", 0},    {"%.*f", 0},   {"a%d", 0},        {"%d ", 0},    {"%d%%", 0},  {"%s", 0},
        {"%n", 0},     {"%p", 0},     {"%c", 0},         {"%5.2.1f", 0}, {"%5", 0},   {"d", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_conversion_kind(c.format), c.kind) << (c.format ? c.format : "null");
}

// The number is cut toward zero before an integer conversion, so 255.9 prints as ff. Signed
// conversions give the lowest int for NaN and for values out of range, while unsigned ones wrap
// modulo 2^32: 4294967297 becomes 1. A null or empty format prints the cut integer.
TEST(FormatDouble, ConvertsTheNumberToWhatTheFormatTakes) {
    struct Case {
        const char* format;
        double number;
        const char* expected;
    } cases[] = {
        {"%.2f", 3.14159, "3.14"},
        {"%05d", 3.14159, "00003"},
        {"%x", 255.9, "ff"},
        {nullptr, 3.9, "3"},
        {"", -3.9, "-3"},
        {"%d", 3e9, "-2147483648"},
        {"%d", -3e9, "-2147483648"},
        {"%d", NAN, "-2147483648"},
        {"%d", 2147483647.5, "2147483647"},
        {"%u", -1, "4294967295"},
        {"%u", 4294967297.0, "1"},
        {"%X", -1.5, "FFFFFFFF"},
        {"%o", 8, "10"},
        {"%g", 1e20, "1e+20"},
        {"%.0d", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(format_double(c.format, c.number), c.expected) << (c.format ? c.format : "null");
}

TEST(FormatDouble, RefusesFormatsWithoutExactlyOneAllowedConversion) {
    for (const char* format : {"%s", "abc%d", "%d%%", "%ld", "%n", "%*d"}) {
        Exception e = thrown_exception([&] { format_double(format, 1); });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_EQ(Exception_source_peek::raw_source(e), nullptr);
        EXPECT_EQ(std::string(e.comment()), "Incorrect format string '" + std::string(format) + "' was specified.");
    }
}

TEST(FormatDouble, RefusesOutputOf39CharactersOrMore) {
    // The longest accepted output is 38 characters; one more is refused below.
    EXPECT_EQ(strlen(format_double("%038d", 1)), 38u);
    for (const char* format : {"%039d", "%0100d", "%.40f"}) {
        Exception e = thrown_exception([&] { format_double(format, 1); });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_EQ(std::string(e.comment()),
                  "Error occure white executing snprintf with format string '" + std::string(format) + "'.");
    }
}
