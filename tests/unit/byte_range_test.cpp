// Range headers: the part of a file each one asks for, the refusals, the
// clipping at the file's end, and 64-bit sizes and numbers too large for 64
// bits.
#include "engine/byte_range.h"

#include <gtest/gtest.h>

namespace {

const uint64_t W = Byte_range::WHOLE, P = Byte_range::PARTIAL, N = Byte_range::NO_CONTENT,
               U = Byte_range::NOT_SATISFIABLE, M = Byte_range::NOT_IMPLEMENTED;

struct Case {
    const char* header;
    uint64_t size;
    uint64_t kind;
    uint64_t offset;
    uint64_t length;
    uint64_t last;
};

}  // namespace

TEST(ByteRange, AnswersFromTheHeader) {
    const uint64_t big = 5000000000ULL;  // beyond 32 bits
    const Case cases[] = {
        {nullptr, 1000, W, 0, 1000, 999},
        {"", 1000, W, 0, 1000, 999},
        {"bytes=0-99", 1000, P, 0, 100, 99},
        {"0-99", 1000, P, 0, 100, 99},  // the prefix is optional
        {"bytes=-100", 1000, P, 900, 100, 999},
        {"bytes=900-", 1000, P, 900, 100, 999},
        {"bytes=999-999", 1000, P, 999, 1, 999},
        {"bytes=0-9,", 1000, P, 0, 10, 9},     // a trailing ","
        {"bytes=0-9 junk", 1000, P, 0, 10, 9},  // reading stops at the space
        {"bytes=0-9,20-29", 1000, M, 0, 0, 0},
        {"bytes=-", 1000, U, 0, 0, 0},
        {"bytes=1000-", 1000, N, 0, 0, 0},      // a start at the size: nothing left
        {"bytes=1000-1200", 1000, N, 0, 0, 0},
        {"bytes=-0", 1000, N, 0, 0, 0},
        {"bytes=abc", 1000, W, 0, 1000, 999},   // no range read
        {"bytes=5", 1000, W, 0, 1000, 999},     // a start without "-"
        {"bytes=", 1000, W, 0, 1000, 999},
        // Ranges reaching outside the file: refused or clipped, never wrapped.
        {"bytes=1001-", 1000, U, 0, 0, 0},
        {"bytes=2000-3000", 1000, U, 0, 0, 0},
        {"bytes=50-10", 1000, U, 0, 0, 0},
        {"bytes=900-5000", 1000, P, 900, 100, 999},
        {"bytes=-5000", 1000, P, 0, 1000, 999},
        {"bytes=0-", 0, N, 0, 0, 0},
        {"bytes=-10", 0, N, 0, 0, 0},
        {"bytes=99999999999999999999999-", 1000, U, 0, 0, 0},
        {"bytes=0-99999999999999999999999", 1000, P, 0, 1000, 999},
        {"bytes=-99999999999999999999999", 1000, P, 0, 1000, 999},
        // Sizes and positions beyond 32 bits.
        {"bytes=4294967296-4294967305", big, P, 4294967296ULL, 10, 4294967305ULL},
        {"bytes=-10", big, P, big - 10, 10, big - 1},
        {"bytes=4999999999-", big, P, big - 1, 1, big - 1},
        {"bytes=0-", big, P, 0, big, big - 1},
    };
    for (const Case& c : cases) {
        Byte_range range = answer_byte_range(c.header, c.size);
        const char* header = c.header ? c.header : "(null)";
        ASSERT_EQ(range.kind, c.kind) << header << " size " << c.size;
        if (range.kind == Byte_range::WHOLE || range.kind == Byte_range::PARTIAL) {
            EXPECT_EQ(range.offset, c.offset) << header;
            EXPECT_EQ(range.length, c.length) << header;
            EXPECT_EQ(range.last, c.last) << header;
        }
    }
}

TEST(ByteRange, StatusTexts) {
    EXPECT_EQ(answer_byte_range(nullptr, 10).status(), nullptr);
    EXPECT_STREQ(answer_byte_range("bytes=0-1", 10).status(), "206 Partial Content");
    EXPECT_STREQ(answer_byte_range("bytes=10-", 10).status(), "204 No Content");
    EXPECT_STREQ(answer_byte_range("bytes=-", 10).status(), "416 Requested Range Not Satisfiable");
    EXPECT_STREQ(answer_byte_range("bytes=1-2,3-4", 10).status(), "501 Not Implemented");
}
