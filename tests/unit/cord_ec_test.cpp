// Ropes: the extensible buffer, which gathers single characters into flat
// pieces of up to 128 and appends them to the rope it builds.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Flattens the whole rope and passes its length on, so characters behind an embedded NUL stay in
// the result.
std::string text_of(CORD x) { return std::string(CORD_to_char_star(x, 0), CORD_len(x)); }

void append_text(CORD_ec& e, const std::string& text) {
    for (char c : text)
        CORD_ec_append(e, c);
}

} // namespace

TEST(CordEc, EmptyBufferGivesTheEmptyRope) {
    CORD_ec e;
    CORD_ec_init(e);
    EXPECT_EQ(CORD_ec_to_cord(e), nullptr);
    // With no characters pending, a flush must add nothing: the rope stays nullptr, not a node
    // over an empty text.
    CORD_ec_flush_buf(e);
    EXPECT_EQ(CORD_ec_to_cord(e), nullptr);
}

TEST(CordEc, FullBuffersBecomeFlatPieces) {
    std::string text;
    for (int i = 0; i < 300; i++)
        text += char('a' + i % 26);
    CORD_ec e;
    CORD_ec_init(e);
    append_text(e, text);
    CORD x = CORD_ec_to_cord(e);
    EXPECT_EQ(text_of(x), text);

    // 128 + 128 joined at depth 1, then the last 44 on the right.
    ASSERT_EQ(CORD_depth(x), 2);
    // The fatal depth check above guarantees that the root is a concatenation before it is read as
    // one.
    const CORD_concatenation_node* top = CORD_as_concatenation(x);
    EXPECT_TRUE(CORD_is_flat(top->right));
    EXPECT_EQ(CORD_len(top->right), 44u);
    const CORD_concatenation_node* first = CORD_as_concatenation(top->left);
    EXPECT_EQ(CORD_len(first->left), 128u);
    EXPECT_EQ(CORD_len(first->right), 128u);
    EXPECT_TRUE(CORD_is_flat(first->left));
}

TEST(CordEc, ShortFlushesMergeAndRopesAreLinked) {
    CORD_ec e;
    CORD_ec_init(e);
    append_text(e, "abc");
    // The flush ends the first piece after "abc", so "de" is gathered separately. Reading the
    // result directly as a C string below works because the two short pieces merge into one flat
    // text.
    CORD_ec_flush_buf(e);
    append_text(e, "de");
    EXPECT_EQ(std::string(CORD_ec_to_cord(e)), "abcde");

    CORD run = CORD_repeat_char('r', 40);
    CORD_ec_append_cord(e, run);
    append_text(e, "fg");
    CORD x = CORD_ec_to_cord(e);
    EXPECT_EQ(text_of(x), "abcde" + std::string(40, 'r') + "fg");
    ASSERT_TRUE(CORD_is_concatenation(x));
    EXPECT_EQ(std::string(CORD_as_concatenation(x)->right), "fg");
    // The rope has the shape ((abcde, run), fg). Comparing pointers shows that the appended rope
    // itself is linked in, not a copy of its 40 characters.
    EXPECT_EQ(CORD_as_concatenation(CORD_as_concatenation(x)->left)->right, run);
}
