// Writing files, seen on disk: content replaced and cut to the new length,
// appending, parent directories made, execute bits dropped, text written in
// another charset, the lock refused, an action that raises, and a write
// that the file-size limit cuts short.
#include "core/file_access.h"

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/exception.h"
#include "tests/unit/charset_test_support.h"
#include "tests/unit/file_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Every test starts from a fresh directory made by File_test. The inherited write() plants the old
// content with plain stdio and content_of() reads the result back the same way, so the writer
// under test is judged by code that shares nothing with it.
class FileWriteTest : public File_test {
protected:
    Charset_context charsets;

    void write_file(const std::string& file, const std::string& bytes, bool append = false) {
        zv_write_file(charsets, name_string(file), bytes.data(), bytes.size(), false, append);
    }
};

// The mask can only be read by setting it, so it is zero for a moment and then put back. A file
// made by another thread between the two calls would get too wide a mode.
mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The second write passes zero bytes, which must still cut the file to length 0 rather than count
// as nothing to do.
TEST_F(FileWriteTest, NewContentReplacesLongerOldContent) {
    std::string file = write("f", "0123456789");
    write_file(file, "abc");
    EXPECT_EQ(content_of(file), "abc");
    write_file(file, "");
    EXPECT_EQ(content_of(file), "");
}

TEST_F(FileWriteTest, AppendingKeepsTheOldBytes) {
    std::string file = write("f", "0123456789");
    write_file(file, "abc", true);
    EXPECT_EQ(content_of(file), "0123456789abc");
}

// The expected modes go through the umask because the kernel applies it on creation: with a mask
// of 022 the directories end up 0755 and the file 0644.
TEST_F(FileWriteTest, NewFileGetsMode0664AndMissingParentsAreMade) {
    std::string file = path("a/b/c.txt");
    write_file(file, "x");
    EXPECT_EQ(content_of(file), "x");
    mode_t mask = current_umask();
    EXPECT_EQ(mode_of(path("a")), 0775 & ~mask);
    EXPECT_EQ(mode_of(path("a/b")), 0775 & ~mask);
    EXPECT_EQ(mode_of(file), 0664 & ~mask);
}

TEST_F(FileWriteTest, ExecuteBitsAreDropped) {
    // Each pair is the mode before and after. 04755 shows that the set-user-ID bit goes along with
    // the execute bits, 0601 that the other bits for the owner stay, and 0640 that a mode without
    // execute bits is left alone.
    const std::pair<mode_t, mode_t> cases[] = {{0755, 0644}, {04755, 0644}, {0601, 0600}, {0640, 0640}};
    for (const auto& c : cases) {
        std::string file = write("f", "old");
        ASSERT_EQ(chmod(file.c_str(), c.first), 0);
        write_file(file, "new");
        EXPECT_EQ(mode_of(file), c.second) << std::oct << c.first;
    }
}

TEST_F(FileWriteTest, TextModeWritesInTheGivenCharsetAndKeepsLineBreaks) {
    std::string file = path("t");
    // Two Cyrillic letters of two UTF-8 bytes each. Text mode turns D0 90 into the single byte C0
    // and D0 B1 into E1, while \r\n and \n pass through unchanged.
    std::string text = "\xD0\x90\r\n\xD0\xB1\n";
    zv_write_file(charsets, name_string(file), text.data(), text.size(), true, false, &test_cyrillic_charset());
    EXPECT_EQ(content_of(file), "\xC0\r\n\xE1\n");
    // Outside text mode the charset does not apply.
    zv_write_file(charsets, name_string(file), text.data(), text.size(), false, false, &test_cyrillic_charset());
    EXPECT_EQ(content_of(file), text);
}

TEST_F(FileWriteTest, LockHeldElsewhereRefusesTheNonWaitingWriter) {
    std::string file = write("f", "old");
    // The child has a shared lock, which conflicts only with an exclusive request, so a refusal
    // also shows that the writer asks for an exclusive one.
    Lock_holder holder(file, LOCK_SH, 10000);
    const String& name = name_string(file);
    auto action = [](int, void*) { ADD_FAILURE() << "the action ran without the lock"; };
    // Counted after the holder is built, because the holder keeps one pipe end open until the test
    // ends.
    int descriptors = open_descriptor_count();
    EXPECT_FALSE(zv_write_locked(name, "write", action, nullptr, false, false, false));
    // Only the last flag differs from the call above: with false the refusal comes back as a false
    // result, with true it is raised.
    Exception e = thrown_exception([&] { zv_write_locked(name, "write", action, nullptr, false, false, true); });
    EXPECT_STREQ(e.type(), "file.lock");
    EXPECT_EQ(std::string(e.comment()),
              "shared lock failed: Resource temporarily unavailable (11), actual filename '" + file + "'");
    EXPECT_EQ(e.source(), &name);
    EXPECT_EQ(content_of(file), "old");
    EXPECT_EQ(open_descriptor_count(), descriptors);
}

void write_then_fail(int descriptor, void*) {
    if (write(descriptor, "xy", 2) != 2)
        ADD_FAILURE() << "write";
    throw Exception("test.action", nullptr, "the action failed");
}

TEST_F(FileWriteTest, ActionThatRaisesStillCutsUnlocksAndCloses) {
    std::string file = write("f", "0123456789");
    int descriptors = open_descriptor_count();
    Exception e = thrown_exception(
        [&] { zv_write_locked(name_string(file), "write", write_then_fail, nullptr, false, true, true); });
    EXPECT_STREQ(e.type(), "test.action");
    // The action wrote two bytes over ten, so "xy" alone proves the cut took place although the
    // action threw.
    EXPECT_EQ(content_of(file), "xy");
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // flock belongs to the open file description, so a second open conflicts with a lock left over
    // even in the same process.
    int descriptor = open(file.c_str(), O_RDWR);
    EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0) << "the lock was left behind";
    close(descriptor);
}

// A file-size limit makes the first write short and the next one fail: the
// writer must go on after the short write and then report the failure.
// Runs in a child, so that the limit and the ignored signal stay there.
TEST_F(FileWriteTest, ShortWriteIsContinuedAndItsFailureRaised) {
    std::string file = path("limited");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        // The default action of SIGXFSZ ends the process; once it is ignored, write() fails with
        // EFBIG instead and the writer can report it.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {5, 5};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string comment = "no exception";
        try {
            zv_write_file(charsets, name_string(file), "0123456789", 10, false);
        } catch (const Exception& e) {
            comment = std::string(e.type() ? e.type() : "") + ": " + e.comment();
        }
        // The :: is needed because File_test::write hides the system call. The pipe carries the
        // outcome to the parent, where a failed check counts.
        ssize_t written = ::write(report[1], comment.data(), comment.size());
        // _exit leaves without running the exit handlers and stdio flushes copied from the parent
        // by fork.
        _exit(written == ssize_t(comment.size()) ? 0 : 1);
    }
    // With the parent's write end closed, the read below returns 0 instead of blocking if the
    // child dies before it reports.
    close(report[1]);
    char reply[256];
    ssize_t length = read(report[0], reply, sizeof reply);
    close(report[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(std::string(reply, length > 0 ? length : 0), "file.access: write failed: File too large (27)");
    EXPECT_EQ(content_of(file), "01234");
}

}  // namespace
