// Trimming Strings and their text: which ends are trimmed, the default and
// given character sets, identity when nothing is removed, languages cut
// alike, ropes walked from both ends, and whole UTF-8 characters.
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "string_test_support.h"

// Checks trimming at two levels: String::trim, which cuts the languages together with the text,
// and String::Chars::trim, which can also report the start and length of what is left. Tables pair
// a kind and a character set with the expected text, a null set standing for the default one.
// Bodies are tried flat and as ropes, and the same bytes are trimmed under UTF-8 and under an
// 8-bit charset, because the charset decides whether the set is matched by character or by byte.
TEST(StringTrim, KindsAndCharacterSets) {
    struct Case {
        const char* text;
        String::Trim_kind kind;
        const char* chars;
        const char* result;
    };
    // The default set takes space, TAB and LF but not CR, so "\rx\r" stays whole. An empty set is
    // not the same as a null one: it removes nothing.
    const Case cases[] = {
        {"  x  ", String::TRIM_START, nullptr, "x  "},
        {"  x  ", String::TRIM_END, nullptr, "  x"},
        {"  x  ", String::TRIM_BOTH, nullptr, "x"},
        {" \t\nx\n\t ", String::TRIM_BOTH, nullptr, "x"},
        {"\rx\r", String::TRIM_BOTH, nullptr, "\rx\r"},
        {"   ", String::TRIM_START, nullptr, ""},
        {"   ", String::TRIM_END, nullptr, ""},
        {"   ", String::TRIM_BOTH, nullptr, ""},
        {"xyaxyx", String::TRIM_BOTH, "xy", "a"},
        {"x y", String::TRIM_BOTH, "", "x y"},
    };
    for (const Case& c : cases) {
        String s(c.text, L_CLEAN);
        const String& trimmed = s.trim(c.kind, c.chars, utf8_charset());
        EXPECT_EQ(text_of(trimmed), c.result) << '"' << c.text << "\" kind " << c.kind;
        // When the whole text is trimmed away, the languages must be empty too, or their runs
        // would cover characters that no longer exist.
        EXPECT_EQ(trimmed.langs().is_empty(), trimmed.is_empty());
    }
}

TEST(StringTrim, NothingRemovedGivesTheSameString) {
    String x("x", L_CLEAN);
    EXPECT_EQ(&x.trim(String::TRIM_START, nullptr, utf8_charset()), &x);
    String trailing("x ", L_CLEAN);
    EXPECT_EQ(&trailing.trim(String::TRIM_START, nullptr, utf8_charset()), &trailing);
    // The trailing space is not touched by TRIM_START, which gives back the same object, but
    // TRIM_END removes it and so has to give another String.
    EXPECT_NE(&trailing.trim(String::TRIM_END, nullptr, utf8_charset()), &trailing);
    String empty;
    EXPECT_EQ(&empty.trim(String::TRIM_BOTH, nullptr, utf8_charset()), &empty);
    String spaces("   ", L_CLEAN);
    // Removing everything also counts as a change, so the result is an empty String other than the
    // source.
    EXPECT_NE(&spaces.trim(String::TRIM_BOTH, nullptr, utf8_charset()), &spaces);
}

TEST(StringTrim, LanguagesAreCutAlike) {
    // The text is "  abc  ". The two spaces cut at the end lie in different runs, one tainted and
    // one clean, so the cut has to drop the last run and shorten the one before it.
    String& s = string_of({{"  a", L_CLEAN}, {"bc ", L_TAINTED}, {" ", L_CLEAN}});
    const String& trimmed = s.trim(String::TRIM_BOTH, nullptr, utf8_charset());
    EXPECT_EQ(text_of(trimmed), "abc");
    EXPECT_EQ(letters_of(trimmed), "0TT");
}

TEST(StringTrim, RopeBodiesAndReportedRange) {
    std::string spaces(40, ' ');
    String s;
    s.append_cstr_copy(spaces.c_str(), 0, L_CLEAN);
    s.append_cstr("mid", L_CLEAN);
    s.append_cstr_copy((spaces + "\n").c_str(), 0, L_TAINTED);
    // The test is about walking a rope, so it stops here if the appended pieces were stored as
    // flat text.
    ASSERT_TRUE(CORD_is_node(s.body()));

    String::Chars body = s.chars();
    // Both start from 99, a value that no trim below should report, so a result that was not
    // written would show.
    size_t start = 99;
    size_t length = 99;
    String::Chars rest = body.trim(String::TRIM_BOTH, nullptr, utf8_charset(), &start, &length);
    EXPECT_STREQ(rest.flatten(), "mid");
    EXPECT_EQ(start, 40u);
    EXPECT_EQ(length, 3u);

    rest = body.trim(String::TRIM_END, " \n", utf8_charset(), &start, &length);
    EXPECT_EQ(std::string(rest.flatten()), spaces + "mid");
    EXPECT_EQ(start, 0u);
    // The end trim removes the 40 spaces and the LF after "mid" and keeps the 40 spaces before it:
    // 40 + 3 = 43.
    EXPECT_EQ(length, 43u);

    rest = body.trim(String::TRIM_START, "x", utf8_charset(), &start, &length);
    // No "x" stands at the start, so the very same body comes back, with its full length of 40 + 3
    // + 41 = 84.
    EXPECT_EQ(rest.body(), body.body());
    EXPECT_EQ(length, s.byte_length());
}

TEST(StringTrim, WholeCharactersInUtf8) {
    struct Case {
        const char* text;
        const char* chars;
        String::Trim_kind kind;
        const char* utf8_result;
        const char* byte_result;  // in an 8-bit charset
    };
    const Case cases[] = {
        // "é" is C3 A9, "è" C3 A8: in UTF-8 they are different characters;
        // byte by byte, C3 of "è" is in the set.
        {"\xC3\xA9\xC3\xA9x\xC3\xA9", "\xC3\xA9", String::TRIM_BOTH, "x", "x"},
        {"\xC3\xA8x", "\xC3\xA9", String::TRIM_BOTH, "\xC3\xA8x", "\xA8x"},
        {"x\xC3\xA8", "\xC3\xA9", String::TRIM_END, "x\xC3\xA8", "x\xC3\xA8"},
        {"\xC3\xA9 x \xC3\xA9", " \xC3\xA9", String::TRIM_START, "x \xC3\xA9", "x \xC3\xA9"},
        {"\xC3\xA9 x \xC3\xA9", " \xC3\xA9", String::TRIM_END, "\xC3\xA9 x", "\xC3\xA9 x"},
        {"\xC3\xA9\xC3\xA9", "\xC3\xA9", String::TRIM_END, "", ""},
        // A set without bytes from 0x80 up trims bytes, also in UTF-8.
        {"\xC3\xA9 ", " ", String::TRIM_BOTH, "\xC3\xA9", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        String s(c.text, L_TAINTED);
        // The same String is trimmed twice, so the first trim must not change its source.
        EXPECT_EQ(text_of(s.trim(c.kind, c.chars, utf8_charset())), c.utf8_result) << c.text;
        // By bytes, a start trim of C3 A8 removes C3, which is in the set, and stops at A8. An end
        // trim meets A8 first and removes nothing, so "x" with C3 A8 after it stays whole.
        EXPECT_EQ(text_of(s.trim(c.kind, c.chars, eight_bit_charset())), c.byte_result) << c.text;
    }
}
