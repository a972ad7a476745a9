// The memory functions' copies.
#include "core/memory.h"

#include <gtest/gtest.h>

TEST(Memory, SafeStrdupCopiesWholeTextOrPrefix) {
    EXPECT_STREQ(safe_strdup("abcdef"), "abcdef");
    EXPECT_STREQ(safe_strdup("abcdef", 3), "abc");
    EXPECT_STREQ(safe_strdup(""), "");
}
