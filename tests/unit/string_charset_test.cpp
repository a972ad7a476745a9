// The charset-dependent String operations: lengths, positions and
// substrings in UTF-8 characters (bytes in 8-bit charsets), case change
// through the charset's tables with the languages kept, and escaping.
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "string_test_support.h"
#include "thrown_exception.h"

namespace {

// "aé€😀b": characters of 1, 2, 3, 4 and 1 bytes.
const char mixed_widths[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                            "b";

}  // namespace

// The widths add up to 1 + 2 + 3 + 4 + 1 = 11 bytes, so the same text gives 5 in UTF-8 and 11 in
// the 8-bit charset.
TEST(StringCharset, LengthInCharactersOrBytes) {
    String s(mixed_widths, L_CLEAN);
    EXPECT_EQ(s.length(utf8_charset()), 5u);
    EXPECT_EQ(s.length(eight_bit_charset()), 11u);
    EXPECT_EQ(String().length(utf8_charset()), 0u);

    // A character whose bytes lie in two pieces of the rope counts once.
    std::string head(40, 'x');
    // Only the lead byte of é goes here; its second byte comes with the next append, in another
    // language. That makes 40 + 1 + 1 = 42 characters in 41 + 2 = 43 bytes.
    head += "\xC3";
    String split;
    split.append_cstr_copy(head.c_str(), 0, L_CLEAN);
    split.append_cstr("\xA9y", L_TAINTED);
    // Guards the setup: in a flat body the character would not cross a border between pieces.
    ASSERT_TRUE(CORD_is_concatenation(split.body()));
    EXPECT_EQ(split.length(utf8_charset()), 42u);
    EXPECT_EQ(split.length(eight_bit_charset()), 43u);
}

TEST(StringCharset, PositionsInCharacters) {
    // The characters é, a, é, b start at bytes 0, 2, 3 and 5. Start offset and result are both in
    // the charset's units, so a search from 1 finds the second é at 2 in UTF-8 but at 3 in bytes.
    // The literal is split because a hex escape would swallow a following a or b as another digit.
    String s("\xC3\xA9" "a\xC3\xA9" "b", L_CLEAN);
    String::Chars e_acute("\xC3\xA9", 0);
    EXPECT_EQ(s.pos_in_charset(utf8_charset(), String::Chars("b", 0), 0, Language(0)), 3);
    EXPECT_EQ(s.pos_in_charset(utf8_charset(), e_acute, 1, Language(0)), 2);
    EXPECT_EQ(s.pos_in_charset(utf8_charset(), e_acute, 3, Language(0)), -1);
    EXPECT_EQ(s.pos_in_charset(eight_bit_charset(), String::Chars("b", 0), 0, Language(0)), 5);
    EXPECT_EQ(s.pos_in_charset(eight_bit_charset(), e_acute, 1, Language(0)), 3);

    // The tainted x at character 1 is passed over for the asked language; the clean one is at byte
    // 3, which is character 2.
    String& tainted = string_of({{"\xC3\xA9", L_CLEAN}, {"x", L_TAINTED}, {"x", L_CLEAN}});
    EXPECT_EQ(tainted.pos_in_charset(utf8_charset(), String::Chars("x", 0), 0, L_AS_IS), 2);
}

TEST(StringCharset, SubstringsInCharacters) {
    String& s = string_of({{"a\xC3\xA9", L_CLEAN}, {"\xE2\x82\xAC" "b", L_TAINTED}});
    struct Case {
        size_t begin;
        size_t end;
        size_t length;
        const char* utf8_text;
        const char* utf8_letters;
    };
    // The end is exclusive and a length of 0 does not clip. Letters count bytes, not characters:
    // characters 1 to 3 are é and €, hence 2 + 3 = 5 letters.
    const Case cases[] = {
        {1, 3, 0, "\xC3\xA9\xE2\x82\xAC", "00TTT"},
        {2, 100, 0, "\xE2\x82\xAC" "b", "TTTT"},
        {0, 1, 0, "a", "0"},
        {3, 1, 0, "", ""},
        {4, 9, 0, "", ""},
        // A given length in characters clips the range.
        {0, 100, 2, "a\xC3\xA9", "000"},
    };
    for (const Case& c : cases) {
        String& piece = s.mid_in_charset(utf8_charset(), c.begin, c.end, c.length);
        EXPECT_EQ(text_of(piece), c.utf8_text) << c.begin << ".." << c.end;
        EXPECT_EQ(letters_of(piece), c.utf8_letters) << c.begin << ".." << c.end;
    }
    EXPECT_EQ(text_of(s.mid_in_charset(eight_bit_charset(), 1, 3)), "\xC3\xA9");
    EXPECT_TRUE(String().mid_in_charset(utf8_charset(), 0, 5).is_empty());
}

TEST(StringCharset, ChangeCaseKeepsLanguages) {
    // Each letter here takes as many bytes in either case, so the languages still line up with the
    // text. Ж is already upper case and stays as it is.
    String& s = string_of({{"\xD1\x91" "a", L_CLEAN}, {"b\xD0\x96", L_TAINTED}});  // ё a b Ж
    String& upper = s.change_case(utf8_charset(), String::CHANGE_CASE_UPPER);
    EXPECT_EQ(text_of(upper), "\xD0\x81" "AB\xD0\x96");
    EXPECT_EQ(letters_of(upper), letters_of(s));
    String& lower = s.change_case(utf8_charset(), String::CHANGE_CASE_LOWER);
    EXPECT_EQ(text_of(lower), "\xD1\x91" "ab\xD0\xB6");
    EXPECT_EQ(text_of(s), "\xD1\x91" "ab\xD0\x96");

    String eight_bit("a\xE6" "B1\xC6", L_TAINTED);
    EXPECT_EQ(text_of(eight_bit.change_case(eight_bit_charset(), String::CHANGE_CASE_UPPER)), "A\xC6" "B1\xC6");
    EXPECT_EQ(text_of(eight_bit.change_case(eight_bit_charset(), String::CHANGE_CASE_LOWER)), "a\xE6" "b1\xE6");
    EXPECT_EQ(letters_of(eight_bit.change_case(eight_bit_charset(), String::CHANGE_CASE_LOWER)), "TTTTT");
    EXPECT_TRUE(String().change_case(utf8_charset(), String::CHANGE_CASE_UPPER).is_empty());
}

TEST(StringCharset, ChangeCaseErrorsInUtf8) {
    // The lower-case ω takes two bytes where U+2126 takes three, so the result would no longer
    // match the source's length and its languages.
    String ohm("x\xE2\x84\xA6", L_CLEAN);  // U+2126 lower-cases to a shorter character
    Exception e = thrown_exception([&] { ohm.change_case(utf8_charset(), String::CHANGE_CASE_LOWER); });
    EXPECT_STREQ(e.comment(), "change_case_UTF8 error: end pointers do not match");
    // A character that needs four bytes is refused even though it has no case to change.
    String emoji("\xF0\x9F\x98\x80", L_CLEAN);
    e = thrown_exception([&] { emoji.change_case(utf8_charset(), String::CHANGE_CASE_UPPER); });
    EXPECT_STREQ(e.comment(), "change_case_UTF8 error: too big tmpVal(0x0001F600)");
}

TEST(StringCharset, EscapeGivesCleanText) {
    String s("a b/\xC3\xA9", L_TAINTED);
    // The space becomes %20, the slash stays and é becomes the six characters %u00E9: 1 + 3 + 1 +
    // 1 + 6 = 12 clean letters.
    const String& escaped = s.escape(utf8_charset());
    EXPECT_EQ(text_of(escaped), "a%20b/%u00E9");
    EXPECT_EQ(letters_of(escaped), std::string(12, '0'));
    String empty;
    // Addresses are compared: an empty String is returned itself, not as a new object.
    EXPECT_EQ(&empty.escape(utf8_charset()), &empty);
}
