// Ropes: substrings. Short windows are copied flat, long ones become
// substring nodes that never nest, whole children of concatenations are
// reused, and the window is clipped at the end of the rope.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Reads data without a bounds check, so the array must cover every index of the rope.
char text_at(size_t i, void* data) { return static_cast<const char*>(data)[i]; }

std::string text_of(CORD x) { return std::string(CORD_to_char_star(x, 0), CORD_len(x)); }

// 400 characters cycling through the alphabet, flat.
std::string alphabet_text() {
    std::string text;
    for (int i = 0; i < 400; i++)
        text += char('a' + i % 26);
    return text;
}

// The cast is unchecked: client_data has this type only in substring nodes. The tests therefore
// assert CORD_is_substring before they call this.
const CORD_substr_args* args_of(CORD x) {
    return static_cast<const CORD_substr_args*>(CORD_as_function(x)->client_data);
}

} // namespace

TEST(CordSubstr, EmptyAndClippedWindows) {
    CORD x = "hello";
    // A start at or past the end gives the empty rope, as does a zero length.
    EXPECT_EQ(CORD_substr(x, 5, 1, 0), nullptr);
    EXPECT_EQ(CORD_substr(x, 9, 1, 0), nullptr);
    EXPECT_EQ(CORD_substr(x, 0, 0, 0), nullptr);
    EXPECT_EQ(CORD_substr(nullptr, 0, 3, 0), nullptr);
    EXPECT_EQ(std::string(CORD_substr(x, 2, 1000, 0)), "llo");
    // The last argument is the length of x when the caller knows it; the calls with 0 leave it to
    // be determined.
    EXPECT_EQ(std::string(CORD_substr(x, 1, 3, 5)), "ell");
    // 4 + size_t(-1) wraps around to 3, so clipping must not depend on that sum. The one character
    // left after index 4 is still returned.
    EXPECT_EQ(std::string(CORD_substr(x, 4, size_t(-1), 0)), "o");
}

TEST(CordSubstr, FlatWindowsUpTo310AreCopied) {
    std::string text = alphabet_text();
    CORD x = CORD_to_char_star(text.c_str(), 0);
    CORD copied = CORD_substr(x, 3, 310, 0);
    ASSERT_TRUE(CORD_is_flat(copied));
    EXPECT_EQ(std::string(copied), text.substr(3, 310));

    // One character more than the copied window above, and the result is a node that refers to x
    // by pointer and start index instead of copying.
    CORD window = CORD_substr(x, 3, 311, 0);
    ASSERT_TRUE(CORD_is_substring(window));
    EXPECT_EQ(CORD_as_function(window)->fn, CORD_index_access_fn);
    EXPECT_EQ(CORD_len(window), 311u);
    EXPECT_EQ(args_of(window)->sa_cord, x);
    EXPECT_EQ(args_of(window)->sa_index, 3u);
    EXPECT_EQ(text_of(window), text.substr(3, 311));
}

TEST(CordSubstr, SubstringOfSubstringNodeDoesNotNest) {
    std::string text = alphabet_text();
    CORD x = CORD_to_char_star(text.c_str(), 0);
    CORD outer = CORD_substr(x, 10, 390, 0);
    // The outer window starts at 10 in x and the inner at 20 in the outer, so the inner node
    // points directly at x with index 30. Reading a character thus goes through one access
    // function, however often windows are taken.
    CORD inner = CORD_substr(outer, 20, 320, 0);
    ASSERT_TRUE(CORD_is_substring(inner));
    EXPECT_EQ(CORD_as_function(inner)->fn, CORD_index_access_fn);
    EXPECT_EQ(args_of(inner)->sa_cord, x);
    EXPECT_EQ(args_of(inner)->sa_index, 30u);
    EXPECT_EQ(text_of(inner), text.substr(30, 320));

    // A short window is copied flat even when its source is itself a substring node.
    CORD short_inner = CORD_substr(outer, 20, 100, 0);
    ASSERT_TRUE(CORD_is_flat(short_inner));
    EXPECT_EQ(std::string(short_inner), text.substr(30, 100));
}

TEST(CordSubstr, FunctionNodeWindows) {
    CORD run = CORD_repeat_char('r', 1000);
    CORD long_window = CORD_substr(run, 5, 311, 0);
    ASSERT_TRUE(CORD_is_substring(long_window));
    // The source has no stored characters, so the node uses the access function that calls the
    // source's own function.
    EXPECT_EQ(CORD_as_function(long_window)->fn, CORD_apply_access_fn);
    EXPECT_EQ(args_of(long_window)->sa_cord, run);
    EXPECT_EQ(args_of(long_window)->sa_index, 5u);
    EXPECT_EQ(text_of(long_window), std::string(311, 'r'));

    // The offsets add up here as well: 5 + 1 = 6, and the node refers to the run, not to the
    // window between.
    CORD nested = CORD_substr(CORD_substr(run, 5, 400, 0), 1, 311, 0);
    ASSERT_TRUE(CORD_is_substring(nested));
    EXPECT_EQ(args_of(nested)->sa_cord, run);
    EXPECT_EQ(args_of(nested)->sa_index, 6u);
    EXPECT_EQ(CORD_as_function(nested)->fn, CORD_apply_access_fn);

    CORD short_window = CORD_substr(run, 5, 310, 0);
    ASSERT_TRUE(CORD_is_flat(short_window));
    EXPECT_EQ(std::string(short_window), std::string(310, 'r'));
}

TEST(CordSubstr, ShortFunctionWindowWithNulStaysANode) {
    // The initializer sets ten digits; the other 30 characters are zero.
    static char with_nul[40] = "0123456789";
    CORD x = CORD_from_fn(text_at, with_nul, 40);
    // Takes indexes 8 to 12, that is "89" and three NULs. Five characters would normally be copied
    // flat, but a flat text would end after "89".
    CORD window = CORD_substr(x, 8, 5, 0);
    ASSERT_TRUE(CORD_is_substring(window));
    EXPECT_EQ(CORD_as_function(window)->fn, CORD_apply_access_fn);
    EXPECT_EQ(args_of(window)->sa_cord, x);
    EXPECT_EQ(args_of(window)->sa_index, 8u);
    EXPECT_EQ(text_of(window), std::string("89\0\0\0", 5));
}

TEST(CordSubstr, ConcatenationReusesWholeChildren) {
    CORD left = CORD_repeat_char('a', 40);
    CORD right = CORD_repeat_char('b', 50);
    CORD x = CORD_cat(left, right);
    EXPECT_EQ(CORD_substr(x, 0, 40, 0), left);
    EXPECT_EQ(CORD_substr(x, 40, 50, 0), right);
    // The length 500 is clipped to the 50 characters left, so this still counts as the whole right
    // child.
    EXPECT_EQ(CORD_substr(x, 40, 500, 0), right);
    CORD whole = CORD_substr(x, 0, 90, 0);
    EXPECT_NE(whole, x) << "the whole rope is joined again from its children";
    EXPECT_EQ(CORD_as_concatenation(whole)->left, left);
    EXPECT_EQ(CORD_as_concatenation(whole)->right, right);

    // All of left is reused by pointer, and the 20 characters needed from right become a new flat
    // text.
    CORD spanning = CORD_substr(x, 0, 60, 0);
    ASSERT_TRUE(CORD_is_concatenation(spanning));
    EXPECT_EQ(CORD_as_concatenation(spanning)->left, left);
    EXPECT_TRUE(CORD_is_flat(CORD_as_concatenation(spanning)->right));
    EXPECT_EQ(text_of(spanning), std::string(40, 'a') + std::string(20, 'b'));

    // The mirrored case: ten characters of left are cut out, and right is reused whole.
    CORD tail = CORD_substr(x, 30, 60, 0);
    ASSERT_TRUE(CORD_is_concatenation(tail));
    EXPECT_EQ(CORD_as_concatenation(tail)->right, right);

    // Takes 35 to 44, five characters from each side of the boundary at 40.
    CORD middle = CORD_substr(x, 35, 10, 0);
    ASSERT_TRUE(CORD_is_flat(middle)) << "two short parts merge flat";
    EXPECT_EQ(std::string(middle), "aaaaabbbbb");
}
