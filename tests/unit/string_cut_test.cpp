// Byte substrings of Strings: clipping of both ends, languages cut over the
// same range, and results that share the source's ropes without being able
// to change them.
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "string_test_support.h"

TEST(StringMid, ClippedRanges) {
    String& s = string_of({{"ab", L_CLEAN}, {"cde", L_TAINTED}});
    struct Case {
        size_t begin;
        size_t end;
        const char* text;
        const char* letters;
    };
    const Case cases[] = {
        {0, 5, "abcde", "00TTT"}, {2, 100, "cde", "TTT"}, {1, 3, "bc", "0T"},  {5, 2, "", ""},
        {3, 3, "", ""},           {7, 9, "", ""},         {0, 1, "a", "0"},
    };
    for (const Case& c : cases) {
        String& piece = s.mid(c.begin, c.end);
        EXPECT_NE(&piece, &s);
        EXPECT_EQ(text_of(piece), c.text) << c.begin << ".." << c.end;
        EXPECT_EQ(letters_of(piece), c.letters) << c.begin << ".." << c.end;
        EXPECT_EQ(piece.langs().is_empty(), piece.is_empty());
    }

    String one("hello", L_TAINTED);
    String& tail = one.mid(2, 100);
    EXPECT_FALSE(tail.langs().is_rope());
    EXPECT_EQ(letters_of(tail), "TTT");
}

TEST(StringMid, LongStretchesAreShared) {
    std::string long_text(400, 'q');
    String s;
    s.append_cstr_copy(long_text.c_str(), 0, L_CLEAN);
    s.append_cstr("zz", L_TAINTED);
    String& piece = s.mid(1, 401);
    EXPECT_TRUE(CORD_is_node(piece.body()));
    EXPECT_EQ(text_of(piece), std::string(399, 'q') + "z");
    EXPECT_EQ(letters_of(piece), std::string(399, '0') + "T");
}

TEST(StringMid, AppendingToAPieceLeavesTheSourceAlone) {
    // The first 82 bytes are a whole child of the source's body and of its
    // language rope, both extendable in place.
    String s;
    s.append_cstr_copy(std::string(40, 'a').c_str(), 0, L_CLEAN);
    s.append_cstr_copy(std::string(40, 'b').c_str(), 0, L_CLEAN);
    s.append_cstr("tt", L_TAINTED);
    s.append_cstr_copy(std::string(40, 'c').c_str(), 0, L_CLEAN);
    const std::string text = text_of(s);
    const std::string letters = letters_of(s);

    String& piece = s.mid(0, 82);
    piece.append_cstr("xy", L_TAINTED);
    EXPECT_EQ(text_of(piece), text.substr(0, 82) + "xy");
    EXPECT_EQ(letters_of(piece), letters.substr(0, 82) + "TT");
    EXPECT_EQ(text_of(s), text);
    EXPECT_EQ(letters_of(s), letters);
}
