// Ropes: the shapes concatenation builds (flat merges, nodes, depths, the
// left-length byte), the in-place append and the protection that keeps a
// shared rope from changing, character appends, and the failure exits.
#include "core/cord/cord.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Passing the length to the string constructor keeps NUL characters that a plain C string
// conversion would cut off.
std::string text_of(CORD x) { return std::string(CORD_to_char_star(x, 0), CORD_len(x)); }

// A fresh flat text in collected memory, as callers hand to the library.
CORD flat(const std::string& text) { return CORD_to_char_star(text.c_str(), text.size()); }

// Checks the shape before the cast. It uses EXPECT because ASSERT only works in functions that
// return void.
const CORD_concatenation_node* concat(CORD x) {
    EXPECT_TRUE(CORD_is_concatenation(x));
    return CORD_as_concatenation(x);
}

// An unprotected concatenation of a 20-character left leaf and a flat right
// leaf of right_len characters.
CORD node_with_right_leaf(size_t right_len) {
    // The right leaf needs at least 12 characters: 20 + 11 = 31 would still be copied into one
    // flat text without a node.
    return CORD_cat(flat(std::string(20, 'L')), flat(std::string(right_len, 'r')));
}

} // namespace

TEST(CordConcat, EmptySidesGiveTheOtherRope) {
    CORD a = flat("abc");
    // CORD is a pointer, so EXPECT_EQ compares addresses here: the very same rope comes back, not
    // a copy with equal text.
    EXPECT_EQ(CORD_cat(nullptr, a), a);
    EXPECT_EQ(CORD_cat(a, nullptr), a);
    EXPECT_EQ(CORD_cat(nullptr, nullptr), nullptr);
    EXPECT_EQ(CORD_cat_char_star(nullptr, a, 3), a);
    EXPECT_EQ(CORD_len(nullptr), 0u);
}

TEST(CordConcat, ShortResultsAreCopiedFlat) {
    CORD a = flat(std::string(16, 'a'));
    CORD b = flat(std::string(15, 'b'));
    // 16 + 15 = 31 is the longest result that is still copied flat; one more character gives the
    // node of the next test.
    CORD joined = CORD_cat(a, b);
    ASSERT_TRUE(CORD_is_flat(joined));
    EXPECT_NE(joined, a);
    EXPECT_EQ(std::string(joined), std::string(16, 'a') + std::string(15, 'b'));
}

TEST(CordConcat, LongerResultsLinkBothSides) {
    CORD a = flat(std::string(16, 'a'));
    CORD b = flat(std::string(16, 'b'));
    const CORD_concatenation_node* node = concat(CORD_cat(a, b));
    EXPECT_EQ(node->header, CORD_CONCAT_HDR);
    EXPECT_EQ(node->depth, 1);
    EXPECT_EQ(node->left_len, 16);
    EXPECT_EQ(node->len, 32u);
    EXPECT_EQ(node->left, a);
    EXPECT_EQ(node->right, b);
}

TEST(CordConcat, LeftLengthByteHoldsUpTo255) {
    struct Case {
        size_t left;
        unsigned char byte;
    };
    // The byte cannot hold 256 or more, so 0 is stored, and CORD_left_len must find the real
    // length another way.
    for (Case c : {Case{255, 255}, Case{256, 0}, Case{1000, 0}}) {
        CORD left = flat(std::string(c.left, 'x'));
        CORD right = CORD_repeat_char('y', 40);
        CORD x = CORD_cat(left, right);
        EXPECT_EQ(concat(x)->left_len, c.byte) << c.left;
        EXPECT_EQ(CORD_left_len(concat(x)), c.left);
        // These two indexes lie on either side of the seam, where a wrong left length would send
        // the lookup into the wrong child.
        EXPECT_EQ(CORD_fetch(x, c.left - 1), 'x');
        EXPECT_EQ(CORD_fetch(x, c.left), 'y');
    }
}

TEST(CordConcat, DepthIsOneMoreThanTheDeeperChild) {
    CORD run = CORD_repeat_char('a', 40);
    CORD one = CORD_cat(run, run);
    CORD two = CORD_cat(one, run);
    // Here the deeper child is on the right, so depth must come from the larger of both sides:
    // max(1, 0) + 1 = 2 for the node below, then 3.
    CORD three = CORD_cat(run, two);
    EXPECT_EQ(CORD_depth(one), 1);
    EXPECT_EQ(CORD_depth(two), 2);
    EXPECT_EQ(CORD_depth(three), 3);
    EXPECT_EQ(CORD_depth(CORD_cat(two, one)), 3);
    EXPECT_EQ(CORD_len(three), 160u);
}

TEST(CordConcat, TextAppendMergesIntoShortRightLeaf) {
    CORD x = node_with_right_leaf(16);
    CORD y = flat(std::string(15, 'y'));
    // The right leaf grows to 16 + 15 = 31 characters, still flat. The new node shares the left
    // child of x, so its depth stays 1.
    CORD result = CORD_cat_char_star(x, y, 15);
    ASSERT_NE(result, x);
    const CORD_concatenation_node* node = concat(result);
    EXPECT_EQ(node->left, concat(x)->left);
    EXPECT_TRUE(CORD_is_flat(node->right));
    EXPECT_EQ(std::string(node->right), std::string(16, 'r') + std::string(15, 'y'));
    EXPECT_EQ(node->depth, 1);
    EXPECT_EQ(node->left_len, 20);
    EXPECT_EQ(CORD_len(x), 36u) << "the plain append never changes x";
}

TEST(CordConcat, InPlaceAppendChangesOnlyAnUnprotectedTopNode) {
    CORD x = node_with_right_leaf(16);
    // Kept to show that the node gets a new right leaf; the old leaf may be shared and is not
    // extended where it is.
    CORD old_right = concat(x)->right;
    CORD result = CORD_cat_char_star_in_place(x, flat(std::string(15, 'y')), 15);
    // The same node comes back with its length raised from 36 to 51. The left side is untouched,
    // so depth and left length stay valid.
    ASSERT_EQ(result, x);
    EXPECT_NE(concat(x)->right, old_right);
    EXPECT_EQ(concat(x)->len, 51u);
    EXPECT_EQ(concat(x)->depth, 1);
    EXPECT_EQ(concat(x)->left_len, 20);
    EXPECT_EQ(text_of(x), std::string(20, 'L') + std::string(16, 'r') + std::string(15, 'y'));
}

TEST(CordConcat, InPlaceAppendLinksANewNodeBeyondTheLimits) {
    struct Case {
        size_t right_len;
        size_t append_len;
    };
    // 16 characters is more than may be merged; 17 + 15 passes the flat limit.
    for (Case c : {Case{16, 16}, Case{17, 15}}) {
        CORD x = node_with_right_leaf(c.right_len);
        // Taken before the append, so the last check can show that x kept its text while becoming
        // the left child of the new node.
        std::string expected = text_of(x);
        CORD y = flat(std::string(c.append_len, 'y'));
        CORD result = CORD_cat_char_star_in_place(x, y, c.append_len);
        ASSERT_NE(result, x) << c.right_len << "+" << c.append_len;
        EXPECT_EQ(concat(result)->left, x);
        EXPECT_EQ(concat(result)->right, y);
        EXPECT_EQ(concat(result)->depth, 2);
        EXPECT_EQ(text_of(x), expected);
    }
}

TEST(CordConcat, InPlaceAppendToFlatOrRightNodeNeverChangesX) {
    CORD short_flat = flat("abc");
    // A flat rope has no node to change, so even the in-place append has to build a new text.
    EXPECT_EQ(std::string(CORD_cat_char_star_in_place(short_flat, "de", 2)), "abcde");
    EXPECT_EQ(std::string(short_flat), "abc");

    // The right child is a computed run, not flat text, so there is no leaf to merge into and a
    // new node is linked above x.
    CORD x = CORD_cat(flat("abc"), CORD_repeat_char('z', 40));
    CORD result = CORD_cat_char_star_in_place(x, "de", 2);
    EXPECT_NE(result, x);
    EXPECT_EQ(CORD_len(x), 43u);
    EXPECT_EQ(text_of(result), "abc" + std::string(40, 'z') + "de");
}

TEST(CordConcat, ProtectingEmptyAndConcatenationMarksIt) {
    CORD y = node_with_right_leaf(16);
    std::string before = text_of(y);
    // With an empty left side the result is y itself, now reachable under two names. The changed
    // header stops a later in-place append from altering both.
    ASSERT_EQ(CORD_cat_protecting(nullptr, y), y);
    EXPECT_EQ(concat(y)->header, CORD_PROTECTED_CONCAT_HDR);
    EXPECT_TRUE(CORD_is_concatenation(y));

    // Two characters would fit into the 16-character right leaf, so only the protected header
    // forces a new node. That new node starts out unprotected.
    CORD appended = CORD_cat_char_star_in_place(y, "xy", 2);
    EXPECT_NE(appended, y);
    EXPECT_EQ(text_of(y), before);
    EXPECT_EQ(text_of(appended), before + "xy");
    EXPECT_EQ(concat(appended)->header, CORD_CONCAT_HDR);
}

TEST(CordConcat, ProtectLeavesEverythingButConcatenationsAlone) {
    // Flat text whose second byte looks like a concatenation header.
    char text[] = "a\x01z";
    // The array is writable, so a check that looked at the second byte alone would overwrite it
    // and change the text.
    CORD_protect(text);
    EXPECT_EQ(CORD_cat_protecting(nullptr, text), text);
    EXPECT_EQ(text[1], '\x01');

    CORD run = CORD_repeat_char('q', 40);
    // A computed rope has no top node that an append could rewrite, and its header must stay as it
    // is to remain readable as a function.
    CORD_protect(run);
    EXPECT_EQ(CORD_as_function(run)->header, CORD_FN_HDR);
    CORD_protect(nullptr);
    EXPECT_EQ(CORD_cat_protecting(nullptr, nullptr), nullptr);

    CORD x = node_with_right_leaf(16);
    // Protecting twice has the same effect as protecting once.
    CORD_protect(x);
    CORD_protect(x);
    EXPECT_EQ(concat(x)->header, CORD_PROTECTED_CONCAT_HDR);
}

TEST(CordConcat, ProtectingAppendOfFlatTextAppendsInPlace) {
    CORD x = node_with_right_leaf(16);
    // The top node is unprotected and 16 + 3 characters fit its right leaf, so x itself is changed
    // and returned.
    EXPECT_EQ(CORD_cat_protecting(x, "abc"), x);
    EXPECT_EQ(text_of(x), std::string(20, 'L') + std::string(16, 'r') + "abc");
    EXPECT_EQ(CORD_cat_protecting(x, nullptr), x);
}

TEST(CordConcat, ProtectingAppendOfNodeLinksItUnprotected) {
    CORD x = flat("head");
    CORD y = node_with_right_leaf(16);
    // The result is a new node above y. A later in-place append rewrites at most that top node, so
    // y needs no protection here.
    CORD result = CORD_cat_protecting(x, y);
    EXPECT_EQ(concat(result)->left, x);
    EXPECT_EQ(concat(result)->right, y);
    EXPECT_EQ(concat(y)->header, CORD_CONCAT_HDR);
}

TEST(CordConcat, CharacterAppend) {
    CORD x = CORD_cat_char(nullptr, 'a');
    EXPECT_EQ(std::string(x), "a");
    x = CORD_cat_char(x, 'b');
    EXPECT_EQ(std::string(x), "ab");

    // Flat text ends at its first NUL, so the character goes into a computed leaf, although three
    // characters are well below the flat limit.
    CORD with_nul = CORD_cat_char(x, 0);
    EXPECT_EQ(CORD_len(with_nul), 3u);
    EXPECT_EQ(CORD_fetch(with_nul, 2), 0);
    EXPECT_EQ(concat(with_nul)->left, x);
    EXPECT_TRUE(CORD_is_function(concat(with_nul)->right));
}

TEST(CordConcat, AppendingNothingIsAnInternalError) {
    CORD x = flat("abc");
    // The death tests match the message as a regular expression, hence the escaped parentheses.
    EXPECT_DEATH(CORD_cat_char_star(x, nullptr, 1), "CORD_cat_char_star\\(,y,\\) y==0");
    // The length says 1 but the text is empty, so the first character is checked as well as the
    // pointer; the next line has text with length 0.
    EXPECT_DEATH(CORD_cat_char_star(x, "", 1), "CORD_cat_char_star\\(,y,\\) y==\"\"");
    EXPECT_DEATH(CORD_cat_char_star(x, "d", 0), "CORD_cat_char_star\\(,y,\\) leny==0");
    EXPECT_DEATH(CORD_cat_char_star_in_place(x, "d", 0), "leny==0");
}

namespace {
// Leaves at once without running exit handlers; status 3 tells this exit apart from an abort.
void exit_from_hook() { std::_Exit(3); }
} // namespace

TEST(CordConcat, OutOfMemoryCallsTheHookElseAborts) {
    // A computed run of 2^40 characters is cheap; flattening it is not.
    CORD huge = CORD_repeat_char('a', size_t(1) << 40);
    // Flattening needs one block of more than 2^40 bytes. With no hook set, the failed allocation
    // prints the message and ends the process.
    EXPECT_DEATH(CORD_to_char_star(huge, 0), "Out of memory");
    // The statement runs in a child process, so the hook set there does not stay in place for
    // other tests.
    EXPECT_EXIT(
        {
            CORD_oom_fn = exit_from_hook;
            CORD_to_char_star(huge, 0);
        },
        testing::ExitedWithCode(3), "");
}
