// String::Chars: the key hash (signed bytes, ropes hashed like their flat
// text), the cached byte length and flattening.
#include "core/string.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(StringChars, HashOfTexts) {
    struct Case {
        const char* text;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 1650},
        {"aQ", 1633},
        {"bA", 1633},
        // Bytes from 0x80 up count as negative.
        {"\x80", 0x0FFFFF70u},
        {"\xff\xfe", 0x0FFFF01Eu},
        // Long enough to fold the top bits back in.
        {"abcdefgh", 0x089ABAA8u},
        {"abcdefghijklmnopqrstuvwxyz", 0x08D1E00Au},
    };
    for (const Case& c : cases) {
        String::Chars chars(c.text, 0);
        EXPECT_EQ(chars.hash(), c.hash) << '"' << c.text << '"';
        EXPECT_EQ(chars.hash(), c.hash) << "again: \"" << c.text << '"';
    }
}

TEST(StringChars, RopesHashLikeTheirText) {
    const char* flat = "abcdefghijklmnopqrstuvwxyz\x80\x81\x82\x83\x84\x85\x86";
    CORD rope = CORD_cat(CORD_substr(flat, 0, 17, 0), CORD_substr(flat, 17, 100, 0));
    ASSERT_TRUE(CORD_is_concatenation(rope));
    EXPECT_EQ(String::Chars(rope).hash(), String::Chars(flat, 0).hash());

    CORD run = CORD_repeat_char('x', 40);
    ASSERT_TRUE(CORD_is_function(run));
    EXPECT_EQ(String::Chars(run).hash(), 0x7FFF8u);

    // A computed NUL is hashed as a 0 byte: "a", NUL, "b" gives (97 * 16) * 16 + 98.
    CORD with_nul = CORD_cat(CORD_cat_char("a", 0), "b");
    ASSERT_EQ(CORD_len(with_nul), 3u);
    EXPECT_EQ(String::Chars(with_nul).hash(), 24930u);
}

TEST(StringChars, LengthOfFlatTextRopesAndEmpty) {
    EXPECT_EQ(String::Chars().length(), 0u);
    EXPECT_TRUE(String::Chars("", 0).is_empty());
    EXPECT_TRUE(String::Chars(nullptr, 0).is_empty());
    EXPECT_EQ(String::Chars("hello", 0).length(), 5u);
    // A known length is taken as given: only the first three bytes count.
    String::Chars known("abc", 3);
    EXPECT_EQ(known.length(), 3u);
    EXPECT_EQ(String::Chars(CORD("plain")).length(), 5u);
    EXPECT_EQ(String::Chars(CORD_repeat_char('y', 100)).length(), 100u);
}

TEST(StringChars, FlattenStoresTheFlatTextBack) {
    std::string text(50, 'q');
    text += "tail";
    CORD rope = CORD_cat(CORD_repeat_char('q', 50), "tail");
    String::Chars chars(rope);
    const char* flat = chars.flatten();
    EXPECT_EQ(std::string(flat), text);
    EXPECT_EQ(chars.body(), flat);
    EXPECT_EQ(chars.length(), text.size());
    EXPECT_EQ(chars.flatten(), flat);

    String::Chars empty;
    EXPECT_STREQ(empty.flatten(), "");
    EXPECT_TRUE(empty.is_empty());
}

TEST(StringChars, FlattenLeavesARopeWithAComputedNul) {
    CORD rope = CORD_cat_char(CORD_repeat_char('n', 40), 0);
    String::Chars chars(rope);
    chars.flatten();
    EXPECT_EQ(chars.body(), rope);
    EXPECT_EQ(chars.length(), 41u);
}

TEST(StringChars, StringIsEmptyUntilItHasText) {
    String string;
    EXPECT_TRUE(string.is_empty());
    EXPECT_TRUE(string.chars().is_empty());
}
