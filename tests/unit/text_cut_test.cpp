// The in-place cutters, substring search, whitespace squeezing and line-break
// normalisation.
#include "core/text_cut.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The pieces a cutter hands out until it gives null (at most 10).
template <typename Cutter> std::vector<std::string> pieces(const char* text, Cutter cutter) {
    // The cutters write into the text, so they get a copy of their own, with its NUL included.
    std::vector<char> buffer(text, text + strlen(text) + 1);
    char* cursor = buffer.data();
    std::vector<std::string> result;
    // The bound keeps a cutter that does not reach null from looping for ever; the test then fails
    // on the extra pieces.
    while (result.size() < 10) {
        // The cutter receives the address of the cursor and moves it past the piece it gives out,
        // so the next call goes on from there.
        char* piece = cutter(&cursor, '\n');
        if (!piece)
            break;
        result.push_back(piece);
    }
    return result;
}

using Pieces = std::vector<std::string>;

}  // namespace

TEST(TextCut, LsplitAndRsplitCutAtFirstAndLastCharacter) {
    char left[] = "a=b=c";
    // The cut puts a NUL over the '=' and returns the address after it, so both halves live in the
    // same buffer.
    EXPECT_STREQ(lsplit(left, '='), "b=c");
    EXPECT_STREQ(left, "a");

    char right[] = "a=b=c";
    EXPECT_STREQ(rsplit(right, '='), "c");
    EXPECT_STREQ(right, "a=b");

    char none[] = "abc";
    // When the character is missing, or the text is null, the result is null and the text is left
    // as it was.
    EXPECT_EQ(lsplit(none, '='), nullptr);
    EXPECT_EQ(rsplit(none, '='), nullptr);
    EXPECT_STREQ(none, "abc");
    EXPECT_EQ(lsplit(nullptr, '='), nullptr);
    EXPECT_EQ(rsplit(nullptr, '='), nullptr);
}

TEST(TextCut, CuttersStopAtTheNul) {
    // The '=' lies at index 3, behind the NUL at 2. Neither cutter may find it or overwrite it,
    // though it is inside the array.
    char text[] = "ab\0=c";
    EXPECT_EQ(lsplit(text, '='), nullptr);
    EXPECT_EQ(rsplit(text, '='), nullptr);
    EXPECT_EQ(text[3], '=');
}

TEST(TextCut, LsplitCursorEndsWithTheRestEvenWhenEmpty) {
    // The LF at the end leaves an empty rest, which is given as a last piece before null. An empty
    // text likewise gives one empty piece.
    EXPECT_EQ(pieces("a\nb\n", lsplit_cursor), (Pieces{"a", "b", ""}));
    EXPECT_EQ(pieces("a\nb", lsplit_cursor), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces("", lsplit_cursor), (Pieces{""}));
}

TEST(TextCut, NextTokenDropsAnEmptyLastPiece) {
    // next_token leaves out the empty rest after the final LF, so an empty text gives no piece at
    // all. Empty pieces before other text are still given, as in "\n\nc".
    EXPECT_EQ(pieces("a\nb\n", next_token), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces("a\nb", next_token), (Pieces{"a", "b"}));
    EXPECT_EQ(pieces("\n\nc", next_token), (Pieces{"", "", "c"}));
    EXPECT_EQ(pieces("", next_token), Pieces{});

    // A null cursor means that there is nothing left, so asking again after the end keeps giving
    // null.
    char* cursor = nullptr;
    EXPECT_EQ(next_token(&cursor, '\n'), nullptr);
    EXPECT_EQ(lsplit_cursor(&cursor, '\n'), nullptr);
}

TEST(TextCut, StrposGivesTheOffsetOfTheFirstOccurrence) {
    EXPECT_EQ(strpos("hello", "l"), 2);
    EXPECT_EQ(strpos("hello", "lo"), 3);
    // An empty wanted text is found at 0, while a null on either side gives -1.
    EXPECT_EQ(strpos("hello", ""), 0);
    EXPECT_EQ(strpos("hello", "x"), -1);
    EXPECT_EQ(strpos("", "a"), -1);
    EXPECT_EQ(strpos(nullptr, "a"), -1);
    EXPECT_EQ(strpos("a", nullptr), -1);
}

TEST(TextCut, SquashWhitespaceMakesEachRunOneSpace) {
    const std::string original = "a \t\r\n b  c\n!";
    std::string text = original;
    // The text is squeezed in place and the new length is returned: 12 characters become the 7 of
    // "a b c !". The caller has to use that length, since the old bytes from 7 on remain.
    size_t length = squash_whitespace(&text[0], &text[0] + text.size());
    EXPECT_EQ(text.substr(0, length), "a b c !");
    EXPECT_EQ(text.substr(length), original.substr(length)) << "the tail is left alone, no NUL";
}

TEST(TextCut, FixLineBreaksTurnsCrLfAndLoneCrIntoLf) {
    // In "a\r\r\nb" the first CR stands alone and the second joins the LF, which makes two LFs.
    // "a\n\rb" also gives two, as LF before CR is no pair. In the last case 5 bytes become 4, so
    // the length and not a NUL ends the text.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a\r\r\nb", "a\n\nb"},
        {"a\n\rb", "a\n\nb"},
        {"a\r", "a\n"},
        {"\r\n\r\n", "\n\n"},
        {"abc", "abc"},
        {"", ""},
        {std::string("a\0\r\nb", 5), std::string("a\0\nb", 4)},
    };
    for (const Case& c : cases) {
        // An LF just past the length does not join a CR at the end.
        std::string buffer = c.text + "\n";
        size_t length = c.text.size();
        fix_line_breaks(&buffer[0], &length);
        EXPECT_EQ(buffer.substr(0, length), c.expected);
        // The NUL goes one byte past the text even when nothing shrinks: for "abc" it lands at
        // index 3, over the added LF. The buffer therefore needs one writable byte beyond the
        // length passed in.
        EXPECT_EQ(buffer[length], 0) << "NUL at the new length";
    }
}
