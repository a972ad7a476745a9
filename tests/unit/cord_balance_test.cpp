// Ropes: rebalancing. The minimum-length table, the forest that rebuilds a
// rope (balanced enough subtrees kept whole, the rest taken apart), the
// automatic rebalance at depth 48, and the length limit.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string text_of(CORD x) { return std::string(CORD_to_char_star(x, 0), CORD_len(x)); }

const CORD_concatenation_node* concat(CORD x) {
    EXPECT_TRUE(CORD_is_concatenation(x));
    return CORD_as_concatenation(x);
}

} // namespace

TEST(CordBalance, MinimumLengthsGrowAsSums) {
    CORD_balance(CORD_cat(CORD_repeat_char('a', 40), CORD_repeat_char('b', 40)));
    const size_t expected[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(CORD_min_len[i], expected[i]) << i;
    EXPECT_EQ(CORD_min_len[47], 7778742049u);
    EXPECT_EQ(CORD_MAX_LEN, CORD_min_len[47] - 1);
}

TEST(CordBalance, FlatEmptyAndFunctionRopesStayAsTheyAre) {
    CORD flat = "abc";
    CORD run = CORD_repeat_char('r', 100);
    EXPECT_EQ(CORD_balance(nullptr), nullptr);
    EXPECT_EQ(CORD_balance(flat), flat);
    EXPECT_EQ(CORD_balance(run), run);
}

TEST(CordBalance, BalancedEnoughRopeIsKeptWhole) {
    // Depth 3 and 128 characters: far above the minimum of 5 for depth 3.
    CORD x = CORD_repeat_char('a', 32);
    for (char c : {'b', 'c', 'd'})
        x = CORD_cat(x, CORD_repeat_char(c, 32));
    ASSERT_EQ(CORD_depth(x), 3);
    EXPECT_EQ(CORD_balance(x), x);
}

TEST(CordBalance, ForestRebuildsAThinChain) {
    // Five one-character leaves chained to the left: depth 4 with 5
    // characters, below the minimum of 8. The three-leaf subtree (depth 2,
    // length 3 >= 3) is kept; the last two leaves are joined on its right.
    CORD leaves[5];
    for (CORD& leaf : leaves)
        leaf = CORD_repeat_char(0, 1);
    CORD chain = leaves[0];
    CORD three = nullptr;
    for (int i = 1; i < 5; i++) {
        chain = CORD_cat(chain, leaves[i]);
        if (i == 2)
            three = chain;
    }
    ASSERT_EQ(CORD_depth(chain), 4);

    CORD balanced = CORD_balance(chain);
    EXPECT_EQ(concat(balanced)->left, three);
    CORD right = concat(balanced)->right;
    EXPECT_EQ(concat(right)->left, leaves[3]);
    EXPECT_EQ(concat(right)->right, leaves[4]);
    EXPECT_EQ(CORD_depth(balanced), 3);
    EXPECT_EQ(CORD_len(balanced), 5u);
}

TEST(CordBalance, CatRebalancesWhenDepthReaches48) {
    std::string expected;
    CORD x = nullptr;
    CORD first_thirteen = nullptr;
    for (int i = 0; i < 48; i++) {
        char c = char('A' + i % 26);
        x = CORD_cat(x, CORD_repeat_char(c, 32));
        expected += std::string(32, c);
        if (i == 12)
            first_thirteen = x;
    }
    ASSERT_EQ(CORD_depth(x), 47);
    x = CORD_cat(x, CORD_repeat_char('!', 32));
    expected += std::string(32, '!');
    EXPECT_LT(CORD_depth(x), 16);
    EXPECT_EQ(CORD_len(x), 49u * 32);
    EXPECT_EQ(text_of(x), expected);
    EXPECT_EQ(CORD_fetch(x, 49 * 32 - 1), '!');

    // The first 13 runs (depth 12, 416 >= 377 characters) are balanced
    // enough to be kept as one subtree at the left edge.
    CORD leftmost = x;
    while (CORD_is_concatenation(leftmost) && leftmost != first_thirteen)
        leftmost = CORD_as_concatenation(leftmost)->left;
    EXPECT_EQ(leftmost, first_thirteen);
}

TEST(CordBalance, InPlaceAppendsKeepDepthBounded) {
    std::string expected;
    CORD x = nullptr;
    for (int i = 0; i < 2000; i++) {
        char piece[] = {char('a' + i % 26), char('A' + i % 26), 0};
        x = CORD_cat_char_star_in_place(x, CORD_to_char_star(piece, 2), 2);
        expected += piece;
        ASSERT_LT(CORD_depth(x), CORD_MAX_DEPTH) << "after " << i + 1 << " appends";
    }
    EXPECT_EQ(text_of(x), expected);
}

TEST(CordBalance, RopesBeyondTheLimitCannotBeBalanced) {
    EXPECT_TRUE(CORD_len_fits(CORD_MAX_LEN - 5, 5));
    EXPECT_FALSE(CORD_len_fits(CORD_MAX_LEN - 5, 6));
    EXPECT_FALSE(CORD_len_fits(5, size_t(-1)));

    CORD longest = CORD_cat(CORD_repeat_char('a', CORD_MAX_LEN - 100), CORD_repeat_char('b', 100));
    EXPECT_EQ(CORD_len(CORD_balance(longest)), CORD_MAX_LEN);
    CORD too_long = CORD_cat(longest, CORD_repeat_char('c', 40));
    EXPECT_DEATH(CORD_balance(too_long), "Cord too long");
}
