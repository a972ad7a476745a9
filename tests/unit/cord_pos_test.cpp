// Ropes: cursors walking forward and back across flat, computed and
// substring leaves, their readable windows, and character access by index.
#include "core/cord/cord.h"

#include <string>

#include <gtest/gtest.h>

namespace {

char text_at(size_t i, void* data) { return static_cast<const char*>(data)[i]; }

// A rope of the five leaf kinds a cursor meets, with its text.
struct Mixed_rope {
    CORD rope;
    std::string text;
};

Mixed_rope mixed_rope() {
    static char computed[71];
    static char long_flat[401];
    for (int i = 0; i < 70; i++)
        computed[i] = char('A' + i % 26);
    for (int i = 0; i < 400; i++)
        long_flat[i] = char('a' + i % 26);
    Mixed_rope m;
    CORD flat = "abcdefghij";
    CORD function = CORD_from_fn(text_at, computed, 70);
    CORD substring = CORD_substr(long_flat, 7, 320, 400);
    CORD run = CORD_repeat_char('q', 33);
    m.rope = CORD_cat(CORD_cat(flat, function), CORD_cat(CORD_cat(substring, "XYZ"), run));
    m.text = std::string(flat) + std::string(computed, 70) + std::string(long_flat + 7, 320) + "XYZ" +
             std::string(33, 'q');
    return m;
}

// A rope of depth 47 whose leaves are runs of different letters.
Mixed_rope deep_rope() {
    Mixed_rope m{nullptr, ""};
    for (int i = 0; i < 48; i++) {
        char c = char('a' + i % 26);
        m.rope = CORD_cat(m.rope, CORD_repeat_char(c, 32 + i));
        m.text += std::string(32 + i, c);
    }
    return m;
}

} // namespace

TEST(CordPos, WalksEveryLeafKindBothWays) {
    for (const Mixed_rope& m : {mixed_rope(), deep_rope()}) {
        ASSERT_EQ(CORD_len(m.rope), m.text.size());
        CORD_pos cur;
        CORD_set_pos(cur, m.rope, 0);
        for (size_t i = 0; i < m.text.size(); i++) {
            ASSERT_TRUE(CORD_pos_valid(cur)) << i;
            ASSERT_EQ(CORD_pos_to_index(cur), i);
            ASSERT_EQ(CORD_pos_fetch(cur), m.text[i]) << i;
            CORD_next(cur);
        }
        EXPECT_FALSE(CORD_pos_valid(cur));

        CORD_set_pos(cur, m.rope, m.text.size() - 1);
        for (size_t i = m.text.size(); i-- > 0;) {
            ASSERT_TRUE(CORD_pos_valid(cur)) << i;
            ASSERT_EQ(CORD_pos_fetch(cur), m.text[i]) << i;
            CORD_prev(cur);
        }
        EXPECT_FALSE(CORD_pos_valid(cur));
        EXPECT_EQ(CORD_pos_to_cord(cur), m.rope);
    }
}

TEST(CordPos, TurnsAroundAtLeafBoundaries) {
    Mixed_rope m = mixed_rope();
    // Flat to computed (10), computed to substring (80), substring to flat
    // (400), flat to run (403), and inside the computed leaf.
    for (size_t at : {9u, 10u, 42u, 43u, 79u, 80u, 399u, 400u, 402u, 403u}) {
        CORD_pos cur;
        CORD_set_pos(cur, m.rope, at);
        const int moves[] = {+1, +1, -1, -1, -1, +1, -1};
        size_t expected = at;
        for (int move : moves) {
            if (move > 0)
                CORD_next(cur);
            else
                CORD_prev(cur);
            expected += move;
            ASSERT_TRUE(CORD_pos_valid(cur)) << "from " << at;
            ASSERT_EQ(CORD_pos_to_index(cur), expected);
            ASSERT_EQ(CORD_pos_fetch(cur), m.text[expected]) << "from " << at;
        }
    }
}

TEST(CordPos, WindowsOfFlatAndComputedLeaves) {
    Mixed_rope m = mixed_rope();
    CORD_pos cur;
    CORD_set_pos(cur, m.rope, 3);
    EXPECT_EQ(CORD_pos_chars_left(cur), 7);
    EXPECT_EQ(*CORD_pos_cur_char_addr(cur), 'd');
    CORD_pos_advance(cur, 7);
    EXPECT_EQ(CORD_pos_to_index(cur), 10u);

    // A computed leaf has no window until the cursor moves inside it; then
    // up to 32 characters are buffered, fewer at the leaf's end.
    EXPECT_LE(CORD_pos_chars_left(cur), 0);
    CORD_next(cur);
    EXPECT_EQ(CORD_pos_chars_left(cur), 32);
    EXPECT_EQ(*CORD_pos_cur_char_addr(cur), 'B');
    CORD_prev(cur);
    EXPECT_LE(CORD_pos_chars_left(cur), 0) << "the buffer lies ahead of the position";
    EXPECT_EQ(CORD_pos_fetch(cur), 'A');

    CORD_set_pos(cur, m.rope, 75);
    CORD_next(cur);
    EXPECT_EQ(CORD_pos_chars_left(cur), 4);
}

TEST(CordPos, InvalidCursors) {
    CORD_pos cur;
    CORD_set_pos(cur, nullptr, 0);
    EXPECT_FALSE(CORD_pos_valid(cur));
    CORD_set_pos(cur, "abc", 3);
    EXPECT_FALSE(CORD_pos_valid(cur));
    CORD_set_pos(cur, mixed_rope().rope, 436);
    EXPECT_FALSE(CORD_pos_valid(cur));
    EXPECT_DEATH(CORD_pos_fetch(cur), "CORD_pos_fetch: bad leaf");
}

TEST(CordPos, FetchByIndex) {
    Mixed_rope m = mixed_rope();
    for (size_t i : {0u, 9u, 10u, 79u, 80u, 399u, 400u, 402u, 403u, 435u})
        EXPECT_EQ(CORD_fetch(m.rope, i), m.text[i]) << i;
    EXPECT_DEATH(CORD_fetch(m.rope, m.text.size()), "bad index\\?");
    EXPECT_DEATH(CORD_fetch("abc", 3), "bad index\\?");
    EXPECT_DEATH(CORD_fetch(nullptr, 0), "bad index\\?");
}
