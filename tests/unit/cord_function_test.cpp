// Ropes: computed ropes from character functions, the repeat cache of short
// runs, and flattening back into C strings.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// There is no bounds check: data must point to more than i characters.
char text_at(size_t i, void* data) { return static_cast<const char*>(data)[i]; }

std::string text_of(CORD x) { return std::string(CORD_to_char_star(x, 0), CORD_len(x)); }

} // namespace

TEST(CordFunction, FromFnIsFlatWhenShortAndFreeOfNul) {
    static char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(CORD_from_fn(text_at, digits, 0), nullptr);

    // 31 characters is the longest computed rope stored flat here; one more, as below, gives a
    // function node.
    CORD short_rope = CORD_from_fn(text_at, digits, 31);
    ASSERT_TRUE(CORD_is_flat(short_rope));
    EXPECT_EQ(std::string(short_rope), std::string(digits, 31));

    CORD long_rope = CORD_from_fn(text_at, digits, 32);
    ASSERT_TRUE(CORD_is_function(long_rope));
    const CORD_function_node* node = CORD_as_function(long_rope);
    EXPECT_EQ(node->header, CORD_FN_HDR);
    EXPECT_EQ(node->depth, 0);
    EXPECT_EQ(node->len, 32u);
    EXPECT_EQ(node->fn, text_at);
    // The node keeps the caller's pointer, not a copy of the data, so the array must live as long
    // as the rope. Static storage ensures that.
    EXPECT_EQ(node->client_data, digits);
    EXPECT_EQ(text_of(long_rope), std::string(digits, 32));
}

TEST(CordFunction, FromFnKeepsANodeWhenACharacterIsNul) {
    // A flat rope ends at its first NUL, so this text would shrink to "ab". Four characters are
    // short enough to be flat, yet the NUL at index 2 forces a node.
    static char with_nul[] = {'a', 'b', 0, 'c'};
    CORD x = CORD_from_fn(text_at, with_nul, 4);
    ASSERT_TRUE(CORD_is_function(x));
    EXPECT_EQ(CORD_len(x), 4u);
    EXPECT_EQ(text_of(x), std::string(with_nul, 4));
}

TEST(CordFunction, ShortRepeatsAreSharedCachedTexts) {
    CORD first = CORD_repeat_char('A', 15);
    // Equal pointers, not just equal texts: the second call returns the cached string.
    EXPECT_EQ(CORD_repeat_char('A', 15), first);
    EXPECT_EQ(std::string(first), std::string(15, 'A'));
    EXPECT_EQ(CORD_repeat_char('A', 1), CORD_repeat_char('A', 1));
    EXPECT_NE(CORD_repeat_char('A', 1), CORD_repeat_char('B', 1));
    // Where char is signed, '\xff' is negative, so this covers repeats of a character outside 0 to
    // 127.
    EXPECT_EQ(std::string(CORD_repeat_char('\xff', 2)), "\xff\xff");
}

TEST(CordFunction, LongerRepeatsAreFreshFlatTextsThenRuns) {
    CORD sixteen = CORD_repeat_char('A', 16);
    ASSERT_TRUE(CORD_is_flat(sixteen));
    // Sixteen is one past the cached lengths, so each of the two calls makes its own text.
    EXPECT_NE(CORD_repeat_char('A', 16), sixteen);
    EXPECT_EQ(std::string(sixteen), std::string(16, 'A'));
    EXPECT_TRUE(CORD_is_flat(CORD_repeat_char('A', 31)));

    CORD run = CORD_repeat_char('A', 32);
    ASSERT_TRUE(CORD_is_function(run));
    EXPECT_EQ(CORD_as_function(run)->header, CORD_FN_HDR);
    EXPECT_EQ(CORD_as_function(run)->fn, CORD_char_run_fn);
    EXPECT_EQ(text_of(run), std::string(32, 'A'));
    EXPECT_EQ(CORD_repeat_char('A', 0), nullptr);
}

TEST(CordFunction, NulRepeatsAreNeverFlat) {
    CORD one = CORD_repeat_char(0, 1);
    ASSERT_TRUE(CORD_is_function(one));
    EXPECT_EQ(CORD_len(one), 1u);
    // Unlike the single letters above, even one NUL gets a new node per call.
    EXPECT_NE(CORD_repeat_char(0, 1), one);
    EXPECT_EQ(CORD_as_function(one)->fn, CORD_char_run_fn);
    EXPECT_EQ(CORD_fetch(CORD_repeat_char(0, 5), 4), 0);
}

TEST(CordFunction, FlatteningCopiesAllOrAPrefix) {
    // 40 + 20 + 1 = 61 characters, the last of them a NUL that belongs to the text.
    CORD x = CORD_cat(CORD_repeat_char('a', 40), CORD_cat_char(CORD_repeat_char('b', 20), 0));
    char* all = CORD_to_char_star(x, 0);
    ASSERT_EQ(CORD_len(x), 61u);
    EXPECT_EQ(std::string(all, 61), std::string(40, 'a') + std::string(20, 'b') + '\0');
    // Index 60 holds the rope's own NUL; index 61 is the terminator added after it.
    EXPECT_EQ(all[61], 0);
    // A nonzero count limits the copy: 42 takes all 40 'a' and two 'b'.
    EXPECT_EQ(std::string(CORD_to_char_star(x, 42)), std::string(40, 'a') + "bb");
    EXPECT_STREQ(CORD_to_char_star(nullptr, 0), "");
}

TEST(CordFunction, ConstFlatteningSharesFlatText) {
    EXPECT_STREQ(CORD_to_const_char_star(nullptr, 0), "");
    CORD flat = CORD_repeat_char('z', 20);
    // A flat rope is already a C string, so the same pointer comes back and the result shares its
    // storage. The node below has no such text and must be written out first.
    EXPECT_EQ(CORD_to_const_char_star(flat, 0), flat);
    CORD node = CORD_repeat_char('z', 40);
    const char* text = CORD_to_const_char_star(node, 0);
    EXPECT_NE(text, node);
    EXPECT_EQ(std::string(text), std::string(40, 'z'));
}
