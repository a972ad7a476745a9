// Ropes: comparison as unsigned bytes whatever the rope shapes, and the
// comparison of windows of two ropes.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Callback for computed ropes: data is the start of the array, and i stays in range only if the
// rope's length does not exceed the array.
char text_at(size_t i, void* data) { return static_cast<const char*>(data)[i]; }

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not its
// size.
int sign(int value) { return (value > 0) - (value < 0); }

// The text as one flat copy.
CORD flat(const std::string& text) { return CORD_to_char_star(text.c_str(), text.size()); }

// The text as a rope of flat leaves of up to 20 characters (at least 32
// characters in all, so that the leaves stay apart).
CORD leaves(const std::string& text) {
    CORD x = nullptr;
    // Two neighbouring 20-character pieces exceed the 31 characters that are merged flat. The 356
    // characters of letters give 18 leaves chained to the left.
    for (size_t i = 0; i < text.size(); i += 20)
        x = CORD_cat(x, flat(text.substr(i, 20)));
    EXPECT_TRUE(CORD_is_concatenation(x));
    return x;
}

// The text as a substring node over a longer flat text.
CORD window(const std::string& text) {
    // The leading # makes the window start at offset 1, and a comparison that strays outside the
    // window meets a # on either side.
    std::string padded = "#" + text + std::string(320, '#');
    CORD x = CORD_substr(flat(padded), 1, text.size(), 0);
    EXPECT_TRUE(CORD_is_substring(x));
    return x;
}

// The long run of m puts the first difference of most cases deep inside the ropes; the alphabet
// starts at index 330.
const std::string letters = std::string(330, 'm') + "abcdefghijklmnopqrstuvwxyz";

} // namespace

TEST(CordCmp, EmptyRopes) {
    EXPECT_EQ(CORD_cmp(nullptr, nullptr), 0);
    EXPECT_LT(CORD_cmp(nullptr, "a"), 0);
    EXPECT_GT(CORD_cmp("a", nullptr), 0);
    CORD x = leaves(letters);
    EXPECT_EQ(CORD_cmp(x, x), 0);
}

TEST(CordCmp, OrderDoesNotDependOnShape) {
    // 0x80 is negative where char is signed, yet it must sort above z, which is 122.
    const std::string high = letters + "\x80";
    const std::string low = letters + "z";
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    // The failure message calls substr(340), which throws beyond the end, so a new case needs at
    // least 340 characters on both sides.
    const Case cases[] = {
        {letters, letters, 0},
        {high, low, 1},
        {"\x80" + letters, "a" + letters, 1},
        {letters, letters + "a", -1},
        {letters + "a", letters, 1},
        {letters.substr(0, 345) + "b", letters.substr(0, 345) + "a", 1},
        {std::string(340, 'a') + "\xff", std::string(340, 'a') + "\x01", 1},
    };
    for (const Case& c : cases) {
        // Both texts are built in three shapes, which gives nine pairs for each case.
        CORD as[] = {flat(c.a), leaves(c.a), window(c.a)};
        CORD bs[] = {flat(c.b), leaves(c.b), window(c.b)};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                EXPECT_EQ(sign(CORD_cmp(as[i], bs[j])), c.expected) << "shapes " << i << "," << j << ": "
                                                                     << c.a.substr(340) << " vs " << c.b.substr(340);
    }
}

TEST(CordCmp, ComputedNulDoesNotHideALaterDifference) {
    // The arrays differ at index 3, behind a NUL at index 2. A comparison that stopped at the NUL
    // would call them equal.
    static char a[40] = {'a', 'b', 0, 'c'};
    static char b[40] = {'a', 'b', 0, 'd'};
    CORD x = CORD_from_fn(text_at, a, 40);
    CORD y = CORD_from_fn(text_at, b, 40);
    EXPECT_LT(CORD_cmp(x, y), 0);
    EXPECT_GT(CORD_cmp(y, x), 0);
    EXPECT_EQ(CORD_cmp(x, CORD_from_fn(text_at, a, 40)), 0);
    // Three characters against four: the shorter rope is a prefix of the longer and sorts first,
    // although both read as "ab" in C.
    EXPECT_LT(CORD_cmp(CORD_cat_char("ab", 0), CORD_cat_char(CORD_cat_char("ab", 0), 0)), 0);
}

TEST(CordNcmp, ComparesWindows) {
    EXPECT_EQ(CORD_ncmp("abc", 1, "bcd", 0, 2), 0);
    EXPECT_LT(CORD_ncmp("abc", 1, "bcd", 0, 3), 0) << "x ends first";
    EXPECT_GT(CORD_ncmp("abcd", 0, "abc", 0, 5), 0) << "y ends first";
    // Offset 3 is the end of both ropes, so two empty windows are compared.
    EXPECT_EQ(CORD_ncmp("abc", 3, "xyz", 3, 5), 0) << "both end";
    // A limit of 3 stops just before d meets x; a limit of 4 includes that pair.
    EXPECT_EQ(CORD_ncmp("abcdef", 0, "abcxyz", 0, 3), 0);
    EXPECT_LT(CORD_ncmp("abcdef", 0, "abcxyz", 0, 4), 0);
    EXPECT_EQ(CORD_ncmp("abc", 0, "xyz", 0, 0), 0);
    EXPECT_LT(CORD_ncmp(nullptr, 0, "a", 0, 1), 0);

    CORD x = leaves(letters);
    // The tail is five m and the alphabet, 31 characters, the same text the other ropes hold from
    // offset 325.
    CORD tail = flat(letters.substr(325));
    EXPECT_EQ(CORD_ncmp(x, 325, tail, 0, 31), 0);
    EXPECT_EQ(CORD_ncmp(window(letters), 325, x, 325, 31), 0);
    EXPECT_LT(CORD_ncmp(x, 331, tail, 0, 10), 0) << "\"bcd...\" against \"mmmmmab...\"";
}
