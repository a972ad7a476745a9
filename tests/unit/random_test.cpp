// Random bytes and version-4 UUIDs.
#include "core/random.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(Random, UuidsHaveVersion4AndVariant1) {
    for (int i = 0; i < 200; i++) {
        Uuid uuid = zv_random_uuid();
        EXPECT_EQ(uuid.time_hi_and_version >> 12, 4);
        EXPECT_EQ(uuid.clock_seq >> 14, 2);  // first hex digit 8, 9, A or B
    }
}

TEST(Random, FillsTheWholeBufferAndNothingMore) {
    unsigned char buffer[70];
    memset(buffer, 0, sizeof buffer);
    zv_random_bytes(buffer, 64);
    int nonzero = 0;
    for (int i = 0; i < 64; i++)
        nonzero += buffer[i] != 0;
    EXPECT_GT(nonzero, 32);
    for (int i = 64; i < 70; i++)
        EXPECT_EQ(buffer[i], 0);
    zv_random_bytes(buffer, 0);  // a request for nothing is harmless
}
