// Helpers for the file-access tests: a fresh temporary directory per test
// (removed with everything in it afterwards), files written and read back
// with plain stdio, names as Strings, the count of open descriptors (to show
// that nothing leaks), and a child process that holds a flock on a file for
// a while.
#ifndef ZORVEL_TESTS_UNIT_FILE_TEST_SUPPORT_H
#define ZORVEL_TESTS_UNIT_FILE_TEST_SUPPORT_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/string.h"

// A test with its own directory under the test temporary directory.
class File_test : public ::testing::Test {
protected:
    std::string root;

    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "zorvel-file-XXXXXX";
        char* made = mkdtemp(&pattern[0]);
        ASSERT_NE(made, nullptr);
        root = made;
    }

    void TearDown() override {
        if (root.empty())
            return;
        nftw(root.c_str(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }

    // The path of name inside the test directory.
    std::string path(const std::string& name) const { return root + "/" + name; }

    // Writes bytes into the file name of the test directory; returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string file = path(name);
        FILE* out = fopen(file.c_str(), "wb");
        EXPECT_NE(out, nullptr) << file;
        if (out) {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        return file;
    }

    void make_dir(const std::string& name) const { ASSERT_EQ(mkdir(path(name).c_str(), 0775), 0) << name; }
};

// The whole content of a file; "<missing>" when it cannot be opened.
inline std::string content_of(const std::string& file) {
    FILE* in = fopen(file.c_str(), "rb");
    if (!in)
        return "<missing>";
    std::string bytes;
    char block[4096];
    while (size_t length = fread(block, 1, sizeof block, in))
        bytes.append(block, length);
    fclose(in);
    return bytes;
}

inline bool exists(const std::string& file) {
    struct stat info;
    return lstat(file.c_str(), &info) == 0;
}

inline mode_t mode_of(const std::string& file) {
    struct stat info;
    EXPECT_EQ(stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// A String of a copy of text in the given language.
inline String& name_string(const std::string& text, Language language = L_CLEAN) {
    return *new String(safe_strdup(text.c_str(), text.size()), text.size(), language);
}

inline std::string as_std(const char* text, size_t length) { return std::string(text, length); }

// The number of descriptors this process has open.
inline int open_descriptor_count() {
    int count = 0;
    DIR* directory = opendir("/proc/self/fd");
    if (!directory)
        return -1;
    while (readdir(directory))
        count++;
    closedir(directory);
    return count;
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A child process that opens file, takes the flock operation (LOCK_SH or
// LOCK_EX) and keeps it for hold_ms milliseconds or until the holder is
// destroyed, whichever comes first. The constructor returns once the lock
// is held.
class Lock_holder {
public:
    Lock_holder(const std::string& file, int operation, int hold_ms) {
        int locked[2];
        int release[2];
        if (pipe(locked) != 0 || pipe(release) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            // Only the parent keeps the write end, so its close wakes the child.
            close(release[1]);
            close(locked[0]);
            hold(file, operation, hold_ms, locked[1], release[0]);
        }
        close(locked[1]);
        close(release[0]);
        release_ = release[1];
        char reply = 0;
        if (read(locked[0], &reply, 1) != 1 || reply != 'L')
            ADD_FAILURE() << "the child did not get the lock on " << file;
        close(locked[0]);
    }

    ~Lock_holder() {
        if (release_ >= 0)
            close(release_);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }

    Lock_holder(const Lock_holder&) = delete;
    Lock_holder& operator=(const Lock_holder&) = delete;

private:
    pid_t child_ = -1;
    int release_ = -1;

    [[noreturn]] static void hold(const std::string& file, int operation, int hold_ms, int locked, int release) {
        int descriptor = open(file.c_str(), O_RDONLY);
        char reply = descriptor >= 0 && flock(descriptor, operation) == 0 ? 'L' : 'F';
        if (write(locked, &reply, 1) != 1)
            _exit(1);
        // Returns when the parent closes its end or the time is up.
        pollfd wait_for = {release, POLLIN, 0};
        poll(&wait_for, 1, hold_ms);
        _exit(0);
    }
};

#endif
