// The messages of the file layer as a table: for each failure its type, its
// exact text (with the real file name, escaped) and its source (the name as
// the caller gave it, or none).
#include "core/file_access.h"

#include <functional>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/exception.h"
#include "tests/unit/file_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Makes file operations fail and compares each exception with a row of expected type, text and
// source. The test fills the fixture's vector and check() walks it once, so rows that depend on
// the file system or on the user join the same loop. The rows hold addresses and their calls
// capture by reference, so the String objects behind them must live until check() has run, and the
// disk must stay as the rows describe it.
struct Message_case {
    const char* what;
    std::function<void()> call;
    const char* type;  // null: untyped
    std::string comment;
    // Compared by address, not by text: the exception has to carry the very String the caller
    // passed. It is null where the call had no file name.
    const String* source;
};

class FileMessagesTest : public File_test {
protected:
    Charset_context charsets;
    std::vector<Message_case> cases;

    // Uses expectations that do not end the function, so one wrong row does not hide the rows
    // after it; what tells them apart in the output.
    void check() {
        for (const Message_case& c : cases) {
            Exception e = thrown_exception(c.call);
            // An untyped exception has a null type and is checked separately. Its type is streamed
            // only if that check fails, which is when it is not null.
            if (c.type)
                EXPECT_STREQ(e.type(), c.type) << c.what;
            else
                EXPECT_EQ(e.type(), nullptr) << c.what << ": " << e.type();
            // A std::string cannot be built from a null pointer, so a missing comment counts as an
            // empty one.
            EXPECT_EQ(std::string(e.comment() ? e.comment() : ""), c.comment) << c.what;
            EXPECT_EQ(e.source(), c.source) << c.what;
        }
    }

    // The last argument makes a failure raise; with false the reader would return an outcome
    // without success and there would be nothing to compare.
    void read(const String& name) { zv_read_file(charsets, name, false, nullptr, true); }
    void write_to(const String& name) { zv_write_file(charsets, name, "x", 1, false); }
};

TEST_F(FileMessagesTest, FailuresOfEveryOperation) {
    write("plain", "x");
    make_dir("dir");
    write("dir/inside", "");
    make_dir("full");
    // A rename may replace an empty directory, so this entry is what makes the move onto full fail
    // with error 39.
    write("full/inside", "");
    const String& missing = name_string(path("missing"));
    // The colon is stored as _3A, 3A being its hexadecimal code. The message therefore shows
    // a_3Ab, while the source is still the name with the colon.
    const String& escaped = name_string(path("a:b"));
    // A path that goes through a regular file fails with error 20 rather than 2. Reading reports
    // that as file.missing too, but writing leaves it untyped.
    const String& below_file = name_string(path("plain/below"));
    const String& directory = name_string(path("dir"));
    const String& full = name_string(path("full"));
    const String& plain = name_string(path("plain"));
    const std::string real_missing = "actual filename '" + path("missing") + "'";

    cases = {
        {"read of a missing file", [&] { read(missing); }, "file.missing",
         "read failed: No such file or directory (2), " + real_missing, &missing},
        {"read below a file", [&] { read(below_file); }, "file.missing",
         "read failed: Not a directory (20), actual filename '" + path("plain/below") + "'", &below_file},
        {"read reports the escaped name", [&] { read(escaped); }, "file.missing",
         "read failed: No such file or directory (2), actual filename '" + path("a_3Ab") + "'", &escaped},
        {"crc32 of a missing file", [&] { zv_crc32(missing); }, "file.missing",
         "crc32 failed: No such file or directory (2), " + real_missing, &missing},
        {"base64 of a missing file", [&] { zv_base64_encode(missing); }, "file.missing",
         "zv_base64_encode failed: No such file or directory (2), " + real_missing, &missing},
        {"block read of a closed descriptor", [&] { char byte; safe_read(-1, &byte, 1); }, "file.read",
         "read failed: Bad file descriptor (9)", nullptr},
        {"write below a file", [&] { write_to(below_file); }, nullptr,
         "write failed: Not a directory (20), actual filename '" + path("plain/below") + "'", &below_file},
        {"write onto a directory", [&] { write_to(directory); }, nullptr,
         "write failed: Is a directory (21), actual filename '" + path("dir") + "'", &directory},
        {"delete of a missing file", [&] { zv_delete_file(missing, true); }, "file.missing",
         "unlink failed: No such file or directory (2), " + real_missing, &missing},
        {"delete of a directory", [&] { zv_delete_file(directory, true); }, nullptr,
         "unlink failed: Is a directory (21), actual filename '" + path("dir") + "'", &directory},
        {"move of a missing file", [&] { zv_move_file(missing, plain); }, "file.missing",
         "rename failed: No such file or directory (2), actual filename '" + path("missing") + "' to '" +
             path("plain") + "'",
         &missing},
        {"move onto a full directory", [&] { zv_move_file(directory, full); }, nullptr,
         "rename failed: Directory not empty (39), actual filename '" + path("dir") + "' to '" + path("full") + "'",
         &directory},
        {"stat of a missing file",
         [&] {
             // The call needs somewhere to put its results; they are not looked at, because the
             // stat fails.
             off_t size;
             time_t a, m, c;
             zv_stat_file(missing, size, a, m, c, true);
         },
         "file.missing",
         "getting file size failed: No such file or directory (2), real filename '" + path("missing") + "'", &missing},
    };

    // Reading a directory: open succeeds, read does not.
    struct stat info;
    ASSERT_EQ(stat(path("dir").c_str(), &info), 0);
    // The row needs a positive size, which depends on the file system. The 4294967295 in its text
    // is -1, the result of the failed read, seen as an unsigned 32-bit number.
    if (info.st_size > 0)
        cases.push_back({"read of a directory", [&] { read(directory); }, "file.read",
                         "read failed: actually read 4294967295 bytes count not in [0.." +
                             std::to_string(info.st_size) + "] valid range",
                         &directory});

    // Permissions only hold for a user other than root.
    if (geteuid() != 0) {
        std::string closed = write("closed", "x");
        chmod(closed.c_str(), 0);
        // Creating or deleting an entry needs write permission on its directory, not on the file,
        // so 0555 makes both the new file and the delete of inside fail. Mode 0 on closed stops
        // the open itself.
        ASSERT_EQ(chmod(path("full").c_str(), 0555), 0);
        const String& closed_name = name_string(closed);
        const String& in_full = name_string(path("full/inside"));
        const String& new_in_full = name_string(path("full/new"));
        cases.push_back({"read without permission", [&] { read(closed_name); }, "file.access",
                         "read failed: Permission denied (13), actual filename '" + closed + "'", &closed_name});
        cases.push_back({"write without permission", [&] { write_to(new_in_full); }, "file.access",
                         "write failed: Permission denied (13), actual filename '" + path("full/new") + "'",
                         &new_in_full});
        cases.push_back({"delete without permission", [&] { zv_delete_file(in_full, true); }, "file.access",
                         "unlink failed: Permission denied (13), actual filename '" + path("full/inside") + "'",
                         &in_full});
    }
    check();
    // Put back only after check(), whose rows need the directory closed. Without it a user other
    // than root could not remove full/inside afterwards.
    chmod(path("full").c_str(), 0775);
}

}  // namespace
