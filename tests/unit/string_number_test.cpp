// Integer texts: String::Chars::from_int and String::from_int with a format.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "string_test_support.h"

TEST(StringFromInt, DecimalChars) {
    struct Case {
        int n;
        const char* text;
    };
    // INT_MIN is the edge case: its positive value does not fit an int, so negating it before
    // conversion would overflow. It is also the longest text here, 11 characters.
    const Case cases[] = {{0, "0"}, {-42, "-42"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        String::Chars chars = String::Chars::from_int(c.n);
        EXPECT_STREQ(chars.flatten(), c.text);
        EXPECT_EQ(chars.length(), std::string(c.text).size());
    }
}

TEST(StringFromInt, FormattedCleanString) {
    String& padded = String::from_int(7, "%03d");
    EXPECT_EQ(text_of(padded), "007");
    EXPECT_EQ(letters_of(padded), "000");
    // Without a format the number comes out in plain decimal.
    EXPECT_EQ(text_of(String::from_int(-5)), "-5");
    EXPECT_EQ(text_of(String::from_int(255, "%X")), "FF");
    // Cut at 39 characters by the 40-byte buffer.
    EXPECT_EQ(String::from_int(1, "%060d").byte_length(), 39u);
    // An empty format prints nothing, so the number is lost and no language is recorded either.
    String& empty = String::from_int(1, "");
    EXPECT_TRUE(empty.is_empty());
    EXPECT_TRUE(empty.langs().is_empty());
}
