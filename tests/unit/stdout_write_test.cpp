// The standard-output writer passes bytes through unchanged, NULs included.
#include "core/stdout_write.h"

#include <string>

#include <gtest/gtest.h>

TEST(StdoutWrite, WritesTheBytesUnchanged) {
    testing::internal::CaptureStdout();
    stdout_write("ab\0\r\nc", 6);
    stdout_write(nullptr, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("ab\0\r\nc", 6));
}
