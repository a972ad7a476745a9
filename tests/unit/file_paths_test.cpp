// Operations on paths, seen on disk: parent directories made, deleting and
// moving with the removal of emptied parents, and the path tests, which
// never raise.
#include "core/file_access.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "tests/unit/file_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Runs path operations on a real directory tree and then looks at what is left on disk. Deleting a
// file or moving it away goes on up through its parents and removes those that became empty, so
// the file that SetUp writes into the root is what ends that climb there. The later tests ask
// questions about paths and expect a plain answer even for a name that is refused. Names are
// passed as String objects, some marked tainted to provoke that refusal.
class FilePathsTest : public File_test {
protected:
    void SetUp() override {
        File_test::SetUp();
        // Keeps the test directory itself from becoming empty.
        write("keep", "");
    }
};

TEST_F(FilePathsTest, MakeParentDirsMakesEveryDirectoryBeforeTheLastSlash) {
    // The part after the last slash counts as a file name, so a and a/b are made and c is not.
    zv_make_parent_dirs(name_string(path("a/b/c")));
    EXPECT_TRUE(exists(path("a/b")));
    EXPECT_FALSE(exists(path("a/b/c")));
    // Existing directories are no error.
    zv_make_parent_dirs(name_string(path("a/b/c")));
    // The name is escaped before mkdir.
    zv_make_parent_dirs(name_string(path("x:y/z")));
    // The colon is escaped inside its own component; the slash after it still separates
    // directories.
    EXPECT_TRUE(exists(path("x_3Ay")));
}

TEST_F(FilePathsTest, DeleteRemovesParentsThatBecameEmpty) {
    make_dir("x");
    make_dir("x/y");
    write("x/y/z.txt", "z");
    // With z.txt gone y is empty and is removed, which in turn empties x.
    EXPECT_TRUE(zv_delete_file(name_string(path("x/y/z.txt")), true));
    EXPECT_FALSE(exists(path("x")));
    EXPECT_TRUE(exists(root));
}

TEST_F(FilePathsTest, DeleteStopsAtTheFirstParentThatIsNotEmpty) {
    make_dir("x");
    make_dir("x/y");
    // This entry keeps x from becoming empty, so the climb removes y and ends at x.
    write("x/other", "");
    write("x/y/z.txt", "z");
    EXPECT_TRUE(zv_delete_file(name_string(path("x/y/z.txt")), true));
    EXPECT_FALSE(exists(path("x/y")));
    EXPECT_TRUE(exists(path("x/other")));
}

TEST_F(FilePathsTest, DeleteWithFailClearGivesFalse) {
    EXPECT_FALSE(zv_delete_file(name_string(path("missing")), false));
    // A tainted name that climbs with /../ is refused, and with the flag false the refusal becomes
    // a plain false instead of an exception.
    EXPECT_FALSE(zv_delete_file(name_string(root + "/../keep", L_TAINTED), false));
    EXPECT_TRUE(exists(path("keep")));
}

TEST_F(FilePathsTest, MoveMakesTheTargetDirectoryAndEmptiesTheSource) {
    make_dir("from");
    write("from/f", "content");
    // Neither to nor to/deep exists yet, so both have to be made before the rename; from is left
    // empty by it and goes afterwards.
    zv_move_file(name_string(path("from/f")), name_string(path("to/deep/g")));
    EXPECT_EQ(content_of(path("to/deep/g")), "content");
    EXPECT_FALSE(exists(path("from")));
}

// Removal never reaches a path shorter than two characters, so a relative
// one-character directory stays.
TEST_F(FilePathsTest, RemovingParentsStopsBeforeShortPaths) {
    char saved[4096];
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the checks.
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    make_dir("d");
    make_dir("dd");
    // The parent d has one character and is left alone, while dd has two and is removed.
    zv_remove_empty_parents(name_string("d/f"));
    zv_remove_empty_parents(name_string("dd/f"));
    // Meets a name that ends in two slashes, and has to return without raising even if dd is
    // already gone.
    zv_remove_empty_parents(name_string("dd//"));
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(exists(path("d")));
    EXPECT_FALSE(exists(path("dd")));
}

struct Path_case {
    std::string name;
    bool exists;
    // True for a regular file that can be read; a directory exists but gives false here.
    bool readable;
    bool directory;
};

TEST_F(FilePathsTest, PathTests) {
    write("file", "x");
    make_dir("dir");
    // Slashes at the end do not stop dir from being found as a directory. A name made of slashes
    // alone exists but is not counted as one, and the empty name is not found at all.
    const Path_case cases[] = {
        {path("file"), true, true, false},   {path("dir"), true, false, true},     {path("dir/"), true, false, true},
        {path("dir//"), true, false, true},  {path("missing"), false, false, false}, {"/", true, false, false},
        {"//", true, false, false},          {"", false, false, false},
    };
    for (const Path_case& c : cases) {
        const String& name = name_string(c.name);
        EXPECT_EQ(zv_path_exists(name), c.exists) << c.name;
        EXPECT_EQ(zv_file_readable(name), c.readable) << c.name;
        EXPECT_EQ(zv_dir_exists(name), c.directory) << c.name;
    }
    // A name the file layer refuses is not found, and nothing raises.
    const String& refused = name_string(root + "/../" + root.substr(root.rfind('/') + 1) + "/file", L_TAINTED);
    // The path leads back to the file made above, so false for existing and readable comes from
    // the refusal, not from absence.
    EXPECT_FALSE(zv_path_exists(refused));
    EXPECT_FALSE(zv_file_readable(refused));
    EXPECT_FALSE(zv_dir_exists(refused));
    EXPECT_FALSE(zv_file_executable(refused));
}

TEST_F(FilePathsTest, ExecutableTest) {
    std::string script = write("script", "#!/bin/sh\n");
    std::string plain = write("plain", "");
    // The modes are set outright, so the umask has no say. Even root may execute a file only if
    // one of its execute bits is set, so 0644 gives false for every user.
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    ASSERT_EQ(chmod(plain.c_str(), 0644), 0);
    EXPECT_TRUE(zv_file_executable(name_string(script)));
    EXPECT_FALSE(zv_file_executable(name_string(plain)));
}

TEST_F(FilePathsTest, FileInDirJoinsWithAnAsIsSlash) {
    write("found", "");
    const String* joined = zv_file_in_dir(name_string(root), name_string("found", L_TAINTED));
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined->flatten(), path("found").c_str());
    // One letter for the directory, as-is for the slash, the name's own.
    std::string letters;
    // The callback gets one letter for each run of bytes that share it. Its comma expression
    // appends the letter and then returns 0, which lets the walk go on to the next run.
    joined->langs().for_each_run(
        joined->byte_length(),
        [](char letter, size_t, void* data) { return static_cast<std::string*>(data)->push_back(letter), 0; },
        &letters);
    EXPECT_EQ(letters, "0AT");
    EXPECT_EQ(zv_file_in_dir(name_string(root), name_string("missing")), nullptr);
}

TEST_F(FilePathsTest, StatFileGivesSizeAndTimes) {
    std::string file = write("f", "12345");
    off_t size = 0;
    time_t accessed = 0, modified = 0, changed = 0;
    ASSERT_TRUE(zv_stat_file(name_string(file), size, accessed, modified, changed, true));
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(size, 5);
    // The expected times come from a direct stat of the same file, so a mix-up of the three
    // outputs shows wherever the times differ.
    EXPECT_EQ(accessed, info.st_atime);
    EXPECT_EQ(modified, info.st_mtime);
    EXPECT_EQ(changed, info.st_ctime);
    EXPECT_FALSE(zv_stat_file(name_string(path("missing")), size, accessed, modified, changed, false));
}

}  // namespace
