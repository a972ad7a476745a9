// Appending to Strings: the run rule that records languages, the language
// rules of append_into (tainted text taking the language, forced, kept), the
// protection that keeps shared ropes from being extended in place under
// their other owner, NUL and empty inputs, and the rope-length limit.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/cord/cord.h"
#include "core/string.h"
#include "string_test_support.h"
#include "thrown_exception.h"

TEST(StringAppend, OneLanguageIsALetterASecondMakesARope) {
    String s;
    EXPECT_TRUE(s.langs().is_empty());
    s.append_cstr("ab", L_CLEAN);
    EXPECT_FALSE(s.langs().is_rope());
    EXPECT_EQ(s.langs().letter(), L_CLEAN);
    s.append_cstr("c", L_CLEAN);
    EXPECT_FALSE(s.langs().is_rope());

    s.append_cstr("de", L_TAINTED);
    ASSERT_TRUE(s.langs().is_rope());
    EXPECT_EQ(text_of(s), "abcde");
    EXPECT_EQ(letters_of(s), "000TT");

    s.append_cstr("f", L_TAINTED).append_text("gh", 2, L_HTML);
    EXPECT_EQ(text_of(s), "abcdefgh");
    EXPECT_EQ(letters_of(s), "000TTTHH");
}

TEST(StringAppend, ConstructionGivesOneLetterOrNothing) {
    String text("hello", L_TAINTED);
    EXPECT_EQ(text_of(text), "hello");
    EXPECT_EQ(letters_of(text), "TTTTT");
    EXPECT_EQ(String("hello world", 5, L_AS_IS).byte_length(), 5u);
    EXPECT_TRUE(String("", L_TAINTED).langs().is_empty());
    EXPECT_TRUE(String(nullptr, L_TAINTED).langs().is_empty());
    EXPECT_TRUE(String(String::Chars(), L_CLEAN).langs().is_empty());
}

TEST(StringAppend, EmptyNullAndNulInputs) {
    String s;
    s.append_text("ab", 0, L_TAINTED);
    s.append_cstr(nullptr, L_TAINTED);
    s.append_cstr("", L_TAINTED);
    s.append_cstr_copy("", 0, L_TAINTED);
    s.append_cstr_copy(nullptr, 3, L_TAINTED);
    EXPECT_TRUE(s.is_empty());
    EXPECT_TRUE(s.langs().is_empty());

    // Text with a length is cut at its first NUL; text and languages agree.
    static const char with_nul[] = "ab\0cd";
    s.append_text(with_nul, 5, L_TAINTED);
    s.append_cstr_copy(with_nul, 5, L_CLEAN);
    s.append_text("\0x", 2, L_HTML);
    EXPECT_EQ(s.byte_length(), 4u);
    EXPECT_EQ(text_of(s), "abab");
    EXPECT_EQ(letters_of(s), "TT00");
    EXPECT_EQ(String::Chars(with_nul, 5).length(), 2u);
}

TEST(StringAppend, CopyIsTakenOfTemporaryText) {
    char buffer[] = "temporary";
    String copied;
    copied.append_cstr_copy(buffer, 4, L_TAINTED);
    String linked;
    linked.append_cstr(buffer, L_TAINTED);
    strcpy(buffer, "changed!!");
    EXPECT_EQ(text_of(copied), "temp");
    EXPECT_EQ(text_of(linked), "changed!!");
}

// How append_into records the languages of each character of a source with
// the letters 0, T, J and optimized H.
TEST(StringAppend, AppendIntoLanguageRules) {
    const std::string H = optimized('H');
    const std::string O = optimized('0');
    struct Case {
        Language language;
        bool forced;
        std::string letters;  // of the source's four characters in the destination
    };
    const Case cases[] = {
        // Tainted takes the language; clean takes the bit; the rest keep theirs.
        {L_OPTIMIZED_HTML, false, O + H + "J" + H},
        {L_HTML, false, "0HJ" + H},
        {L_AS_IS, false, "0AJ" + H},
        {L_OPTIMIZED_AS_IS, false, O + optimized('A') + "J" + H},
        // Forced: every character gets the language.
        {L_OPTIMIZED_HTML, true, H + H + H + H},
        {L_URI, true, "UUUU"},
        // keep_appended: the source's own letters.
        {keep_appended, false, "0TJ" + H},
        {keep_appended, true, "0TJ" + H},
    };
    for (const Case& c : cases) {
        String& source = string_of({{"a", L_CLEAN}, {"b", L_TAINTED}, {"c", L_JS}, {"d", L_OPTIMIZED_HTML}});
        String destination("xy", L_AS_IS);
        source.append_into(destination, c.language, c.forced);
        EXPECT_EQ(text_of(destination), "xyabcd");
        EXPECT_EQ(letters_of(destination), "AA" + c.letters)
            << "language " << int(c.language) << (c.forced ? " forced" : "");
        EXPECT_EQ(letters_of(source), "0TJ" + H) << "the source is unchanged";
    }
}

TEST(StringAppend, AppendIntoSingleLetterSources) {
    String tainted("ab", L_TAINTED);
    String clean("cd", L_CLEAN);
    String destination;
    tainted.append_into(destination, L_OPTIMIZED_HTML);
    EXPECT_FALSE(destination.langs().is_rope());
    EXPECT_EQ(letters_of(destination), optimized('H') + optimized('H'));
    clean.append_into(destination, L_OPTIMIZED_HTML);
    EXPECT_EQ(letters_of(destination), optimized('H') + optimized('H') + optimized('0') + optimized('0'));

    // An empty source changes nothing, not even an empty destination.
    String empty;
    String untouched;
    empty.append_into(untouched, L_HTML, true);
    EXPECT_TRUE(untouched.langs().is_empty());
}

TEST(StringAppend, AppendIntoItself) {
    String& s = string_of({{"ab", L_CLEAN}, {"cd", L_TAINTED}});
    s.append_into(s, L_HTML);
    EXPECT_EQ(text_of(s), "abcdabcd");
    EXPECT_EQ(letters_of(s), "00TT00HH");
}

// A String whose body and language rope both end in an unprotected
// concatenation with a short flat right leaf: the shape that the next short
// append would extend in place.
String& extendable_string() {
    String& s = *new String();
    s.append_cstr_copy(std::string(40, 'a').c_str(), 0, L_CLEAN);
    s.append_cstr_copy(std::string(40, 'b').c_str(), 0, L_CLEAN);
    s.append_cstr("tt", L_TAINTED);
    return s;
}

TEST(StringAppend, KeptRopeSharedIntoEmptyDestinationIsNotExtendedUnderItsOwner) {
    String& a = extendable_string();
    const std::string a_text = text_of(a);
    const std::string a_letters = letters_of(a);
    ASSERT_TRUE(a.langs().is_rope());

    String b;
    a.append_into(b, keep_appended);
    EXPECT_EQ(b.langs().rope(), a.langs().rope());
    b.append_cstr("xy", L_TAINTED);
    b.append_cstr("z", L_HTML);

    EXPECT_EQ(letters_of(a), a_letters);
    EXPECT_EQ(text_of(a), a_text);
    EXPECT_EQ(letters_of(b), a_letters + "TTH");
    EXPECT_EQ(text_of(b), a_text + "xyz");
}

TEST(StringAppend, SourceAppendedLaterDoesNotChangeItsDestination) {
    String& a = extendable_string();
    String b("head", L_AS_IS);
    a.append_into(b, keep_appended);
    const std::string b_text = text_of(b);
    const std::string b_letters = letters_of(b);
    a.append_cstr("late", L_HTML);
    EXPECT_EQ(text_of(b), b_text);
    EXPECT_EQ(letters_of(b), b_letters);
}

TEST(StringAppend, CopiesShareButDoNotExtendEachOther) {
    String& a = extendable_string();
    const std::string a_text = text_of(a);
    const std::string a_letters = letters_of(a);
    String copy(a);
    copy.append_cstr("zz", L_JS);
    EXPECT_EQ(text_of(a), a_text);
    EXPECT_EQ(letters_of(a), a_letters);
    EXPECT_EQ(letters_of(copy), a_letters + "JJ");
}

TEST(StringAppend, AppendPastTheRopeLimitIsAnError) {
    String huge(String::Chars(CORD_repeat_char('x', CORD_MAX_LEN)), L_CLEAN);
    Exception e = thrown_exception([&] { huge.append_cstr("a", L_TAINTED); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(huge.byte_length(), CORD_MAX_LEN);
    EXPECT_EQ(huge.langs().letter(), L_CLEAN);

    String small("ab", L_TAINTED);
    String nearly(String::Chars(CORD_repeat_char('x', CORD_MAX_LEN - 1)), L_CLEAN);
    e = thrown_exception([&] { small.append_into(nearly, L_HTML); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(nearly.byte_length(), CORD_MAX_LEN - 1);

    // Up to the limit itself is fine.
    String one("a", L_TAINTED);
    one.append_into(nearly, L_HTML);
    EXPECT_EQ(nearly.byte_length(), CORD_MAX_LEN);
}

TEST(StringAppend, PrefixOfLongerTextEndsAtItsLength) {
    static const char text[] = "abcdef";
    String s;
    s.append_text(text, 3, L_CLEAN);
    s.append_text(text + 1, 2, L_TAINTED);
    EXPECT_STREQ(s.flatten(), "abcbc");
    EXPECT_EQ(s.byte_length(), 5u);
    String prefix(text, 2, L_CLEAN);
    EXPECT_STREQ(prefix.flatten(), "ab");
}
