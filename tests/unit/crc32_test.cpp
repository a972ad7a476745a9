// CRC-32: the check value of the standard, the empty input, chunked feeding.
#include "core/crc32.h"

#include <string>

#include <gtest/gtest.h>

TEST(Crc32, GivesTheStandardCheckValues) {
    EXPECT_EQ(zv_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(zv_crc32("a", 1), 0xE8B7BE43u);
    EXPECT_EQ(zv_crc32("", 0), 0u);
    EXPECT_EQ(zv_crc32("\xff\x00\x80", 3), zv_crc32_continue(0, "\xff\x00\x80", 3));
}

TEST(Crc32, ChunksContinueToTheCrcOfTheWhole) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    const uint32_t whole = zv_crc32(text.data(), text.size());
    EXPECT_EQ(whole, 0x414FA339u);
    for (size_t cut = 0; cut <= text.size(); cut++) {
        uint32_t crc = zv_crc32_continue(0, text.data(), cut);
        crc = zv_crc32_continue(crc, text.data() + cut, text.size() - cut);
        EXPECT_EQ(crc, whole) << "cut at " << cut;
    }
}

// Fed a byte at a time, the CRC never takes the sixteen-byte steps, so the
// two must agree on every length and alignment.
TEST(Crc32, SixteenByteStepsAgreeWithOneByteSteps) {
    std::string data(4099, '\0');
    uint32_t seed = 12345;
    for (char& c : data) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    for (size_t start = 0; start < 5; start++) {
        uint32_t bytewise = 0;
        for (size_t i = start; i < data.size(); i++)
            bytewise = zv_crc32_continue(bytewise, data.data() + i, 1);
        EXPECT_EQ(zv_crc32(data.data() + start, data.size() - start), bytewise) << "from " << start;
    }
}
