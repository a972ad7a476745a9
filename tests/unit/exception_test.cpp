// Exception: construction, the 1023-byte cut of the comment, copies.
#include "core/exception.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(Exception, NullFormatGivesNullComment) {
    Exception e("zorvel.runtime", nullptr, nullptr);
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(e.comment(), nullptr);
    EXPECT_EQ(e.source(), nullptr);
}

TEST(Exception, CommentIsFormattedAndCutAt1023Bytes) {
    // A null type stays null while the comment is still formatted.
    Exception short_one(nullptr, nullptr, "is '%s', it does not have numerical (int) value", "x");
    EXPECT_EQ(short_one.type(), nullptr);
    EXPECT_STREQ(short_one.comment(), "is 'x', it does not have numerical (int) value");

    std::string long_text(5000, 'a');
    Exception cut("t", nullptr, "%s!", long_text.c_str());
    // The full text would be 5001 characters. The cut keeps the first 1023 unchanged and adds no
    // mark, so the final "!" is lost.
    EXPECT_EQ(strlen(cut.comment()), 1023u);
    EXPECT_EQ(std::string(cut.comment()), long_text.substr(0, 1023));
}

TEST(Exception, CopiesShareTheTexts) {
    Exception original("file.missing", nullptr, "file '%s' not found", "a.z");
    Exception copy(original);
    Exception assigned;
    assigned = original;
    // These are char pointers, so EXPECT_EQ compares addresses: equal text in a separate buffer
    // would fail. The copy constructor and assignment to an existing object are both covered.
    for (const Exception* e : {&copy, &assigned}) {
        EXPECT_EQ(e->type(), original.type());
        EXPECT_EQ(e->comment(), original.comment());
        EXPECT_EQ(e->source(), original.source());
    }
}
