// Ropes: searching for a rope inside another and for single characters,
// forward and back, including matches at the very edges.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// A flat text is itself a rope, so c_str() can be passed as one. The result is a copy, which
// matters because leaves() passes temporaries that are gone after the call.
CORD flat(const std::string& text) { return CORD_to_char_star(text.c_str(), text.size()); }

// The text as a rope of flat leaves of up to 20 characters.
CORD leaves(const std::string& text) {
    // nullptr is the empty rope, so an empty text gives nullptr and the first piece is joined to
    // nothing.
    CORD x = nullptr;
    for (size_t i = 0; i < text.size(); i += 20)
        x = CORD_cat(x, flat(text.substr(i, 20)));
    return x;
}

} // namespace

TEST(CordStr, FindsTheFirstMatchFromStart) {
    struct Case {
        std::string x;
        size_t start;
        std::string s;
        size_t expected;
    };
    const size_t none = CORD_NOT_FOUND;
    // Start positions are absolute, and so are the results: "o" from 5 is found at 7, not 2. In
    // the last case every alignment before 9 agrees until the pattern's final 'b', so the search
    // must go on to the last possible place.
    const Case cases[] = {
        {"hello world", 0, "world", 6},
        {"hello world", 0, "o", 4},
        {"hello world", 5, "o", 7},
        {"hello world", 8, "o", none},
        {"hello", 3, "lo!", none},
        {"abcdef", 0, "def", 3},
        {"abcdef", 3, "def", 3},
        {"abcdef", 0, "abcdef", 0},
        {"abcdef", 7, "f", none},
        {"abcdef", 0, "xyz", none},
        {"xx\xff\xfe", 0, "\xff\xfe", 2},
        {"abcdefghXabcdefghYabcdefghZ", 0, "abcdefghZ", 18},
        {"abcdefghXabcdefghYabcdefghZ", 1, "abcdefgh", 9},
        {"aaaaaaaaaaaaaaaaaaab", 0, "aaaaaaaaaab", 9},
    };
    for (const Case& c : cases) {
        CORD s = flat(c.s);
        EXPECT_EQ(CORD_str(flat(c.x), c.start, s, c.x.size()), c.expected) << c.x << " / " << c.s;
        // The same behind 40 characters, as a rope of several leaves.
        std::string shifted = std::string(40, '.') + c.x;
        // Start and expected position both move by the 40 dots in front, while a failed search
        // stays CORD_NOT_FOUND.
        EXPECT_EQ(CORD_str(leaves(shifted), c.start + 40, s, shifted.size()), c.expected == none ? none : c.expected + 40)
            << "as leaves: " << c.x << " / " << c.s;
    }
}

TEST(CordStr, EmptyPatternGivesStart) {
    EXPECT_EQ(CORD_str("abc", 1, nullptr, 3), 1u);
    // The start is returned unchecked for an empty pattern, even though 10 lies beyond the 3
    // characters.
    EXPECT_EQ(CORD_str("abc", 10, nullptr, 3), 10u);
    EXPECT_EQ(CORD_str(nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(CORD_str(nullptr, 0, "a", 0), CORD_NOT_FOUND);
}

TEST(CordStr, MatchesAcrossLeavesAndComputedText) {
    // The 'a' fill 0 to 49, the phrase 50 to 71 and the 'b' 72 to 121. In the rope the 'b' are
    // split between two leaves, 20 and 30.
    std::string text = std::string(50, 'a') + "needle in the haystack" + std::string(50, 'b');
    CORD x = CORD_cat(CORD_cat(CORD_repeat_char('a', 50), leaves("needle in the haystack" + std::string(20, 'b'))),
                      CORD_repeat_char('b', 30));
    ASSERT_EQ(CORD_len(x), text.size());
    EXPECT_EQ(CORD_str(x, 0, "needle in the haystack", text.size()), 50u);
    // Starts on the last 'a' of the computed run and continues into the flat leaves.
    EXPECT_EQ(CORD_str(x, 0, "aneedle", text.size()), 49u);
    EXPECT_EQ(CORD_str(x, 0, CORD_repeat_char('b', 50), text.size()), 72u);
    // From 73 only 49 'b' remain, one too few for the pattern.
    EXPECT_EQ(CORD_str(x, 73, CORD_repeat_char('b', 50), text.size()), CORD_NOT_FOUND);
    EXPECT_EQ(CORD_str(x, 0, "kb", text.size()), 71u);
}

TEST(CordChr, FindsCharactersForward) {
    CORD x = CORD_cat(leaves("abcdefghijklmnopqrstuvwxyz0123456789"), CORD_repeat_char('Z', 40));
    EXPECT_EQ(CORD_chr(x, 0, 'a'), 0u);
    // 26 letters come first, so the digit '5' is at 26 + 5 = 31; the 'Z' run follows at 36.
    EXPECT_EQ(CORD_chr(x, 0, '5'), 31u);
    EXPECT_EQ(CORD_chr(x, 0, 'Z'), 36u);
    // The start position itself takes part in the search.
    EXPECT_EQ(CORD_chr(x, 50, 'Z'), 50u);
    EXPECT_EQ(CORD_chr(x, 1, 'a'), CORD_NOT_FOUND);
    EXPECT_EQ(CORD_chr(x, 0, '!'), CORD_NOT_FOUND);
    EXPECT_EQ(CORD_chr(nullptr, 0, 'a'), CORD_NOT_FOUND);
}

TEST(CordChr, NulIsFoundOnlyWhereItIsACharacter) {
    CORD text = leaves("abcdefghijklmnopqrstuvwxyz0123456789");
    // Each flat leaf ends with a terminator in memory, but that is not a character of the rope and
    // must not match.
    EXPECT_EQ(CORD_chr(text, 0, 0), CORD_NOT_FOUND);
    EXPECT_EQ(CORD_chr(text, 5, 0), CORD_NOT_FOUND);
    CORD with_nul = CORD_cat(CORD_cat_char(text, 0), "tail");
    // The appended NUL is a real character, right behind the 36 of text.
    EXPECT_EQ(CORD_chr(with_nul, 0, 0), 36u);
    EXPECT_EQ(CORD_chr(with_nul, 36, 0), 36u);
}

TEST(CordRchr, FindsCharactersBackward) {
    // The letters fill 0 to 28, the run of 'Z' 29 to 68, and "xa" 69 and 70, so last is 70.
    CORD x = CORD_cat(CORD_cat(leaves("abcdefghijklmnopqrstuvwxyzabc"), CORD_repeat_char('Z', 40)), "xa");
    size_t last = CORD_len(x) - 1;
    EXPECT_EQ(CORD_rchr(x, last, 'a'), last);
    // Starting one earlier misses the final 'a'; the next one back is in the repeated "abc" at 26.
    EXPECT_EQ(CORD_rchr(x, last - 1, 'a'), 26u);
    EXPECT_EQ(CORD_rchr(x, 25, 'a'), 0u);
    EXPECT_EQ(CORD_rchr(x, last, 'Z'), 68u);
    EXPECT_EQ(CORD_rchr(x, last, 'c'), 28u);
    EXPECT_EQ(CORD_rchr(x, last, '!'), CORD_NOT_FOUND);
    // A start equal to the length gives not found, not a fatal error.
    EXPECT_EQ(CORD_rchr(x, last + 1, 'a'), CORD_NOT_FOUND);
    EXPECT_EQ(CORD_rchr(nullptr, 0, 'a'), CORD_NOT_FOUND);
}
