// Searching and splitting Strings: the language limit (the same whether the
// languages are one letter or a rope, the optimize bit ignored), the restart
// after a rejected occurrence, and the pieces, positions and count limits of
// the splitters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/array.h"
#include "core/string.h"
#include "string_test_support.h"

namespace {

// Searches Strings with pos and cuts them with split_by_cstr and split_by_string, where a language
// limit decides which occurrences of the wanted text count. Texts are built from runs with
// string_of, so that a String of one letter and a rope of several must give answers by the same
// rule. The splitters fill an array passed to them and move a position that is both input and
// output, so a new call needs a position set for it. Results are compared by content through
// texts, or by pointer where the String itself must come back.
String::Chars chars(const char* text) { return String::Chars(text, 0); }

std::vector<std::string> texts(const Array<const String*>& pieces) {
    std::vector<std::string> result;
    for (const String* piece : pieces)
        result.push_back(text_of(*piece));
    return result;
}

}  // namespace

TEST(StringPos, LanguageLimitInBothStorageForms) {
    struct Case {
        const char* name;
        // A reference is enough here, because string_of allocates each String with new and the
        // table does not outlive it.
        String& text;
        Language limit;
        ptrdiff_t expected;
    };
    // With the limit L_AS_IS a tainted "a" is passed over, while Language(0) sets no limit and
    // accepts it. In "clean in rope" the text is "xaa": the clean "a" at 1 is taken, so the
    // tainted one at 2 does not matter.
    const Case cases[] = {
        // "a" only in tainted text.
        {"tainted letter, limit as-is", string_of({{"xay", L_TAINTED}}), L_AS_IS, -1},
        {"tainted letter, no limit", string_of({{"xay", L_TAINTED}}), Language(0), 1},
        {"tainted in rope, limit as-is", string_of({{"xx", L_CLEAN}, {"a", L_TAINTED}}), L_AS_IS, -1},
        {"tainted in rope, no limit", string_of({{"xx", L_CLEAN}, {"a", L_TAINTED}}), Language(0), 2},
        {"clean in rope", string_of({{"xa", L_CLEAN}, {"a", L_TAINTED}}), L_AS_IS, 1},
        {"as-is letter", string_of({{"xa", L_AS_IS}}), L_AS_IS, 1},
        // The optimize bit does not change how a letter is judged.
        {"optimized clean letter", string_of({{"xa", L_OPTIMIZED_CLEAN}}), L_AS_IS, 1},
        {"optimized clean in rope", string_of({{"x", L_TAINTED}, {"a", L_OPTIMIZED_CLEAN}}), L_AS_IS, 1},
        {"optimized html letter", string_of({{"xa", L_OPTIMIZED_HTML}}), L_AS_IS, -1},
        {"optimized html in rope", string_of({{"x", L_CLEAN}, {"a", L_OPTIMIZED_HTML}}), L_AS_IS, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text.pos(0, c.limit, chars("a")), c.expected) << c.name;
}

TEST(StringPos, OccurrenceIsJudgedOverAllItsCharacters) {
    // "ab" whose b is tainted does not count; the later clean one does.
    String& s = string_of({{"a", L_CLEAN}, {"b", L_TAINTED}, {"-ab", L_CLEAN}});
    EXPECT_EQ(s.pos(0, L_AS_IS, chars("ab")), 3);
    // Without a limit the mixed occurrence at 0 is accepted, which shows that the language alone
    // caused the rejection above.
    EXPECT_EQ(s.pos(0, Language(0), chars("ab")), 0);
}

TEST(StringPos, SearchGoesOnAfterARejectedOccurrence) {
    // Rejected at 0; the overlapping occurrence at 1 is not looked at.
    String& s = string_of({{"a", L_TAINTED}, {"aa", L_CLEAN}});
    // The search resumes after the whole rejected occurrence, at 0 + 2. In "aaa" a single "a" is
    // left there, so nothing is found.
    EXPECT_EQ(s.pos(0, L_AS_IS, chars("aa")), -1);
    String& t = string_of({{"a", L_TAINTED}, {"aaa", L_CLEAN}});
    // In "aaaa" the resumed search at 2 still has two clean letters, and they match.
    EXPECT_EQ(t.pos(0, L_AS_IS, chars("aa")), 2);
}

TEST(StringPos, EdgePositionsAndEmptyTexts) {
    String s("abcabc", L_CLEAN);
    EXPECT_EQ(s.pos(0, Language(0), chars("abc")), 0);
    // The result is counted from the start of the String and not from the start position: the
    // search from 1 finds the second "abc" at 3.
    EXPECT_EQ(s.pos(1, Language(0), chars("abc")), 3);
    EXPECT_EQ(s.pos(4, Language(0), chars("abc")), -1);
    // A start position equal to the length, 6, or far beyond it gives -1 and no error.
    EXPECT_EQ(s.pos(6, Language(0), chars("c")), -1);
    EXPECT_EQ(s.pos(100, Language(0), chars("c")), -1);
    // An empty wanted text is not found at all, unlike in strpos, which gives 0 for it.
    EXPECT_EQ(s.pos(0, Language(0), String::Chars()), -1);
    EXPECT_EQ(String().pos(0, Language(0), chars("a")), -1);
}

TEST(StringSplit, PiecesAndPositions) {
    struct Case {
        const char* text;
        int max_pieces;
        std::vector<std::string> pieces;
        size_t position;
    };
    // A delimiter at the very end adds no empty piece: "a,,b," gives "a", "" and "b", with the
    // position at the length, 5. When the count stops the split early, the position is just after
    // the last delimiter used, 2 for one piece and 3 for two, so that a later call can go on from
    // there. A count of -1 means no limit, and 0 takes nothing and leaves the position at 0.
    const Case cases[] = {
        {"a,,b,", -1, {"a", "", "b"}, 5},
        {",a", -1, {"", "a"}, 2},
        {"a,,b,", 1, {"a"}, 2},
        {"a,,b,", 2, {"a", ""}, 3},
        {"a,,b,", 0, {}, 0},
        {"abc", -1, {"abc"}, 3},
        {"a,b", 5, {"a", "b"}, 3},
    };
    for (const Case& c : cases) {
        String s(c.text, L_CLEAN);
        Array<const String*> by_cstr;
        size_t cstr_position = 0;
        s.split_by_cstr(by_cstr, cstr_position, ",", L_AS_IS, c.max_pieces);
        EXPECT_EQ(texts(by_cstr), c.pieces) << c.text << " max " << c.max_pieces;
        EXPECT_EQ(cstr_position, c.position) << c.text << " max " << c.max_pieces;

        // The second splitter gets its own array and position, since the first has already filled
        // and moved the others.
        Array<const String*> by_string;
        size_t string_position = 0;
        s.split_by_string(by_string, string_position, chars(","), L_AS_IS, c.max_pieces);
        EXPECT_EQ(texts(by_string), c.pieces) << c.text << " max " << c.max_pieces;
        EXPECT_EQ(string_position, c.position) << c.text << " max " << c.max_pieces;
    }
}

TEST(StringSplit, EmptyTextOrDelimiterGivesTheStringItself) {
    String empty;
    Array<const String*> pieces;
    size_t position = 0;
    empty.split_by_cstr(pieces, position, " ", L_AS_IS);
    ASSERT_EQ(pieces.count(), 1u);
    // The pointers are compared, not the texts: the piece must be the very String that was split,
    // not an equal copy.
    EXPECT_EQ(pieces[0], &empty);

    String s("a b", L_CLEAN);
    Array<const String*> whole;
    size_t from = 1;
    s.split_by_string(whole, from, String::Chars(), L_AS_IS);
    ASSERT_EQ(whole.count(), 1u);
    // Although the start position is 1, an empty delimiter gives back the whole String, including
    // the "a" before that position.
    EXPECT_EQ(whole[0], &s);
    EXPECT_EQ(from, 4u);
}

TEST(StringSplit, DelimitersInTaintedTextDoNotCountAndPiecesKeepLanguages) {
    // A tainted space and TAB, in a rope and as a whole letter, never split.
    String& s = string_of({{"a b", L_CLEAN}, {"c d\te", L_TAINTED}, {" f", L_CLEAN}});
    Array<const String*> pieces;
    size_t position = 0;
    s.split_by_cstr(pieces, position, " ", L_AS_IS);
    // The text is "a bc d\te f". The spaces at 1 and 8 are clean and split it; the one at 4 is
    // tainted and stays inside the middle piece.
    EXPECT_EQ(texts(pieces), (std::vector<std::string>{"a", "bc d\te", "f"}));
    ASSERT_EQ(pieces.count(), 3u);
    // The middle piece spans two runs: "b" keeps its clean letter and the five characters after it
    // stay tainted.
    EXPECT_EQ(letters_of(*pieces[1]), "0TTTTT");

    String tainted("x y", L_TAINTED);
    Array<const String*> one;
    size_t at = 0;
    tainted.split_by_cstr(one, at, " ", L_AS_IS);
    EXPECT_EQ(texts(one), (std::vector<std::string>{"x y"}));
    Array<const String*> two;
    // The position goes back to 0 because the call before has moved it.
    at = 0;
    tainted.split_by_cstr(two, at, " ", Language(0));
    EXPECT_EQ(texts(two), (std::vector<std::string>{"x", "y"}));
}

TEST(StringSplit, LongerDelimiterAndStartPosition) {
    String s("k1::k2::::k3", L_CLEAN);
    Array<const String*> pieces;
    // Position 4 is the "k" of "k2", so "k1" is left out. The delimiters at 6 and 8 touch, which
    // gives the empty piece, and the end position 12 is again counted from the start of the
    // String.
    size_t position = 4;
    s.split_by_string(pieces, position, chars("::"), Language(0));
    EXPECT_EQ(texts(pieces), (std::vector<std::string>{"k2", "", "k3"}));
    EXPECT_EQ(position, 12u);
}
