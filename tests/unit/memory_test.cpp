// The memory functions' copies and the small blocks of the allocation lists.
#include "core/memory.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

TEST(Memory, SafeStrdupCopiesWholeTextOrPrefix) {
    EXPECT_STREQ(safe_strdup("abcdef"), "abcdef");
    EXPECT_STREQ(safe_strdup("abcdef", 3), "abc");
    EXPECT_STREQ(safe_strdup(""), "");
}

// Small blocks come from the process's own lists: every size gets blocks
// that hold it whole, do not overlap, and come cleared when they may hold
// pointers.
TEST(Memory, SmallBlocksAreWholeSeparateAndClearedWhenPointerHolding) {
    for (size_t size = 1; size <= 400; size += 7) {
        for (bool pointer_holding : {true, false}) {
            std::vector<unsigned char*> blocks;
            for (int i = 0; i < 300; i++) {
                auto* block = static_cast<unsigned char*>(pointer_holding ? safe_malloc(size) : safe_malloc_atomic(size));
                if (pointer_holding)
                    for (size_t at = 0; at < size; at++)
                        ASSERT_EQ(block[at], 0) << size << " bytes, block " << i;
                memset(block, i & 0xFF, size);
                blocks.push_back(block);
            }
            for (size_t i = 0; i < blocks.size(); i++)
                for (size_t at = 0; at < size; at++)
                    ASSERT_EQ(blocks[i][at], i & 0xFF) << size << " bytes, block " << i << " overwritten";
        }
    }
}
