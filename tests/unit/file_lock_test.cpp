// The lock retries and the select sleep, against locks that a child process
// holds on a file of the test directory; and the slow case, a reader that
// gives up after the full 20 attempts.
#include "core/file_lock.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "tests/unit/file_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

using Clock = std::chrono::steady_clock;

class FileLockTest : public File_test {
protected:
    std::string file;
    int descriptor = -1;

    void SetUp() override {
        File_test::SetUp();
        file = write("locked.txt", "content");
        descriptor = open(file.c_str(), O_RDWR);
        ASSERT_GE(descriptor, 0);
    }

    void TearDown() override {
        if (descriptor >= 0)
            close(descriptor);
        File_test::TearDown();
    }
};

TEST(FileSelectSleep, CarriesMicrosecondsIntoSeconds) {
    // select refuses a microsecond field of a million or more outright.
    Clock::time_point start = Clock::now();
    EXPECT_EQ(zv_select_sleep(0, 1000000), 0);
    EXPECT_GE(seconds_since(start), 0.95);
}

TEST_F(FileLockTest, RetryMakesTriesCallsAndTriesMinusOneSleeps) {
    Lock_holder holder(file, LOCK_EX, 10000);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(zv_flock_retry(descriptor, 3, LOCK_SH | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    double elapsed = seconds_since(start);
    EXPECT_GE(elapsed, 0.95);
    EXPECT_LT(elapsed, 1.45);
}

TEST_F(FileLockTest, WaitingLockIsObtainedOnceTheHolderLetsGo) {
    Lock_holder holder(file, LOCK_EX, 700);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(zv_flock_exclusive_waiting(descriptor), 0);
    double elapsed = seconds_since(start);
    EXPECT_GE(elapsed, 0.45);
    EXPECT_LT(elapsed, 2.0);
    EXPECT_EQ(zv_flock_release(descriptor), 0);
}

TEST_F(FileLockTest, ReadersShareAndTheNonWaitingWriterTriesOnce) {
    Lock_holder holder(file, LOCK_SH, 10000);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(zv_flock_shared_waiting(descriptor), 0);
    EXPECT_EQ(zv_flock_release(descriptor), 0);
    EXPECT_EQ(zv_flock_exclusive_once(descriptor), -1);
    EXPECT_LT(seconds_since(start), 0.3);
}

TEST_F(FileLockTest, LockedFileUnlocksAndClosesOnRelease) {
    int duplicate = dup(descriptor);
    {
        Locked_file guard(duplicate);
        ASSERT_EQ(zv_flock_exclusive_once(duplicate), 0);
        guard.mark_locked();
    }
    EXPECT_EQ(fcntl(duplicate, F_GETFD), -1) << "the descriptor is still open";
    // Both descriptors share one open file; the lock went with the guard.
    EXPECT_EQ(zv_flock_exclusive_once(descriptor), 0);
}

// The one slow case: 20 attempts, 19 pauses of half a second.
TEST_F(FileLockTest, ReaderGivesUpAfterTwentyAttempts) {
    Lock_holder holder(file, LOCK_EX, 15000);
    const String& name = name_string(file);
    Charset_context charsets;
    int descriptors = open_descriptor_count();
    Clock::time_point start = Clock::now();
    Exception e = thrown_exception([&] { zv_read_file(charsets, name, false, nullptr, true); });
    double elapsed = seconds_since(start);
    EXPECT_STREQ(e.type(), "file.lock");
    EXPECT_EQ(std::string(e.comment()),
              "shared lock failed: Resource temporarily unavailable (11), actual filename '" + file + "'");
    EXPECT_EQ(e.source(), &name);
    EXPECT_GE(elapsed, 9.4);
    EXPECT_LT(elapsed, 10.5);
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

}  // namespace
