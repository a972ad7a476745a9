// Reading files: parts of a file by offset and count, the caller's buffer,
// text mode (byte-order mark, charset option, transcoding, line breaks), the
// option check, the owner check, failures with fail clear, reading a file
// that may be absent, the HTTP branch of the loader, and the file forms of
// CRC-32 and base64.
#include "core/file_access.h"

#include <cstring>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/crc32.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/linked_hash.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/request.h"
#include "tests/unit/charset_test_support.h"
#include "tests/unit/file_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Runs the file readers on files written for each test and compares the bytes, the exceptions and
// the number of open descriptors. read_binary and read_text wrap the usual calls, one with a part
// of the file, the other with options and the transcoding flag; tests of buffers, failures and
// refusals call the readers directly. The charsets member is shared by the reads of a test, so a
// change to its source affects those that follow. The owner tests extend the same fixture and run
// only as root.
class FileReadTest : public File_test {
protected:
    Charset_context charsets;

    // A count of 0 means up to the end of the file, so the defaults read all of it.
    std::string read_binary(const std::string& file, off_t offset = 0, off_t count = 0) {
        File_read_outcome outcome =
            zv_read_file(charsets, name_string(file), false, nullptr, true, nullptr, offset, count);
        EXPECT_TRUE(outcome.success);
        // The zero byte lies just past length and is not counted in it, so binary data can also be
        // used as a C string.
        EXPECT_EQ(outcome.data[outcome.length], 0) << "no NUL after the data";
        return as_std(outcome.data, outcome.length);
    }

    std::string read_text(const std::string& file, const File_options* options = nullptr, bool transcode = true) {
        File_read_outcome outcome =
            zv_read_file(charsets, name_string(file), true, options, true, nullptr, 0, 0, transcode);
        // Dropping the mark, joining line breaks and transcoding all change the length. Equality
        // with strlen shows that the reported length and the closing NUL moved along with the
        // text.
        EXPECT_TRUE(outcome.success);
        EXPECT_EQ(strlen(outcome.data), outcome.length);
        return as_std(outcome.data, outcome.length);
    }
};

// Returns a reference to a table made with new, so its address can be taken inside a call or kept
// in a row of cases after the full expression ends.
File_options& options_of(std::initializer_list<std::pair<const char*, Value*>> pairs) {
    File_options& options = *new File_options();
    for (const auto& pair : pairs)
        options.put(String::Chars(pair.first, 0), pair.second);
    return options;
}

Value* string_value(const char* text) { return new VString(name_string(text)); }

struct Part_case {
    off_t offset;
    off_t count;
    const char* expected;
};

TEST_F(FileReadTest, OffsetAndCountSelectThePartThatExists) {
    std::string file = write("twelve.txt", "0123456789AB");
    // The file has 12 bytes. From offset 10 a count of 5 finds two of them and gives AB; offsets
    // 12 and 20 give an empty result, not an error; and a count of a thousand million is cut to
    // what is there.
    const Part_case cases[] = {
        {0, 0, "0123456789AB"}, {0, 5, "01234"},  {10, 5, "AB"}, {10, 0, "AB"},
        {12, 0, ""},            {20, 3, ""},      {3, 4, "3456"}, {0, 1000000000, "0123456789AB"},
    };
    for (const Part_case& c : cases)
        EXPECT_EQ(read_binary(file, c.offset, c.count), c.expected) << "offset " << c.offset << " count " << c.count;
}

TEST_F(FileReadTest, EmptyFileGivesOneNulByte) {
    File_read_outcome outcome = zv_read_file(charsets, name_string(write("empty", "")), false, nullptr, true);
    ASSERT_TRUE(outcome.success);
    EXPECT_EQ(outcome.length, 0u);
    // An empty file still gives a buffer, so a caller can tell it from a failed read, whose data
    // is null.
    EXPECT_EQ(outcome.data[0], 0);
    EXPECT_EQ(outcome.headers, nullptr);
}

TEST_F(FileReadTest, NegativeOffsetOrCountIsRefused) {
    const String& name = name_string(write("f", "abc"));
    // Each pair has one negative member, so both halves of the check are seen on their own.
    for (std::pair<off_t, off_t> part : {std::pair<off_t, off_t>{0, -1}, {-1, 0}}) {
        // The flag for raising is false here and the exception still comes: a negative part is an
        // error of the call, not a failed read.
        Exception e = thrown_exception(
            [&] { zv_read_file(charsets, name, false, nullptr, false, nullptr, part.first, part.second); });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_STREQ(e.comment(), "offset and count must not be negative");
    }
}

TEST_F(FileReadTest, CallerBufferReceivesTheDataOnlyWithACount) {
    const String& name = name_string(write("f", "abcdef"));
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // Three bytes from offset 1 are bcd. The five marks left after them show that not even a
    // closing NUL goes into a caller's buffer, which therefore needs room for just the count.
    File_read_outcome outcome = zv_read_file(charsets, name, false, nullptr, true, buffer, 1, 3);
    EXPECT_EQ(outcome.data, buffer);
    EXPECT_EQ(as_std(buffer, sizeof buffer), "bcd#####") << "wrote past the count";

    // Without a count the size is unknown to the caller: a buffer of the
    // reader's own takes the data.
    memset(buffer, '#', sizeof buffer);
    outcome = zv_read_file(charsets, name, false, nullptr, true, buffer, 0, 0);
    EXPECT_NE(outcome.data, buffer);
    EXPECT_EQ(as_std(outcome.data, outcome.length), "abcdef");
    EXPECT_EQ(as_std(buffer, sizeof buffer), "########");
}

struct Text_case {
    const char* name;
    std::string bytes;
    std::string text;
};

TEST_F(FileReadTest, TextModeDropsTheByteOrderMarkAndFixesLineBreaks) {
    // The literal after the mark is split because a hexadecimal escape would otherwise take in the
    // letter a that follows. In CR CR LF the first CR stands alone and the second joins the LF, so
    // two line feeds come out. Only a whole mark at the very start is dropped.
    const Text_case cases[] = {
        {"mark and breaks", "\xEF\xBB\xBF" "a\r\nb\rc", "a\nb\nc"},
        {"mark only", "\xEF\xBB\xBF", ""},
        {"empty", "", ""},
        {"two bytes of a mark", "\xEF\xBB", "\xEF\xBB"},
        {"mark later", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"CR CR LF", "a\r\r\nb", "a\n\nb"},
        {"trailing CR", "a\r", "a\n"},
    };
    for (const Text_case& c : cases)
        EXPECT_EQ(read_text(write("t", c.bytes)), c.text) << c.name;
}

TEST_F(FileReadTest, ByteOrderMarkMakesTheFileUtf8ForTranscoding) {
    // The source charset is the one that text is converted to, so the reads below have to end in
    // the bytes of the test charset.
    charsets.source = &test_cyrillic_charset();
    std::string file = write("t", "\xEF\xBB\xBF\xD0\x90\xD0\xB1\r\n");
    // After the mark, D0 90 becomes C0 and D0 B1 becomes E1, and CR LF becomes one line feed.
    EXPECT_EQ(read_text(file), "\xC0\xE1\n");
    // The flag turns off the conversion alone; the mark is still dropped and the line break still
    // fixed.
    EXPECT_EQ(read_text(file, nullptr, false), "\xD0\x90\xD0\xB1\n") << "transcoded without the flag";
    // No mark and no option: no charset is known, the bytes stay.
    EXPECT_EQ(read_text(write("u", "\xD0\x90")), "\xD0\x90");
}

TEST_F(FileReadTest, CharsetOptionNamesTheFileCharsetInAnyCase) {
    // Called for its effect, as the result is not used: the charset has to be known by name before
    // an option can ask for it.
    test_cyrillic_charset();
    std::string file = write("t", "\xC0\xE1\r\n");
    // The source charset is left as it was made, and the text comes out as UTF-8: C0 gives D0 90
    // and E1 gives D0 B1.
    EXPECT_EQ(read_text(file, &options_of({{"charset", string_value("zv-test-cyr")}})), "\xD0\x90\xD0\xB1\n");
    // The option wins over the byte-order mark.
    std::string marked = write("m", "\xEF\xBB\xBF\xC0");
    // The mark is dropped, yet the byte C0 after it is read by the charset of the option and gives
    // D0 90. Taken as UTF-8, a lone C0 would not be valid.
    EXPECT_EQ(read_text(marked, &options_of({{"charset", string_value("ZV-TEST-CYR")}})), "\xD0\x90");
    // Outside text mode the option is allowed and not used.
    File_read_outcome outcome = zv_read_file(charsets, name_string(file), false,
                                             &options_of({{"charset", string_value("zv-test-cyr")}}), true);
    EXPECT_EQ(as_std(outcome.data, outcome.length), "\xC0\xE1\r\n");
}

TEST_F(FileReadTest, TableOptionsAreAcceptedAndIgnored) {
    std::string file = write("t", "a\tb\n");
    // Applied to this one-line text, a limit or an offset of 1 would be likely to show; the text
    // has to come back whole.
    const File_options& options = options_of({{"limit", new VInt(1)},
                                              {"offset", new VInt(1)},
                                              {"separator", string_value(",")},
                                              {"encloser", string_value("\"")}});
    EXPECT_EQ(read_text(file, &options), "a\tb\n");
}

struct Option_failure_case {
    const char* name;
    File_options* options;
    const char* comment;
};

TEST_F(FileReadTest, OptionFailures) {
    std::string file = write("t", "text");
    // The second row shows that a known option does not hide an unknown one beside it. In the
    // third the key is right but its value is a hash, which cannot be turned into a charset name.
    const Option_failure_case cases[] = {
        {"unknown key", &options_of({{"foo", new VInt(1)}}), "called with invalid option"},
        {"unknown key beside a known one", &options_of({{"limit", new VInt(1)}, {"foo", new VInt(1)}}),
         "called with invalid option"},
        {"charset without text", &options_of({{"charset", new VHash()}}), "is 'hash', it has no string representation"},
        {"unknown charset", &options_of({{"charset", string_value("no-such-charset")}}), "unknown charset"},
    };
    for (const Option_failure_case& c : cases) {
        // Raising is switched off for failed reads, and bad options raise all the same.
        Exception e = thrown_exception([&] { zv_read_file(charsets, name_string(file), true, c.options, false); });
        EXPECT_STREQ(e.type(), "zorvel.runtime") << c.name;
        EXPECT_STREQ(e.comment(), c.comment) << c.name;
    }
}

// Takes the parameters that zv_read_locked hands to an action and throws instead of reading, which
// gives a failure with a type of its own that can be recognised by the caller.
void failing_action(const struct stat&, int, const String& file_name, const char*, bool, void*) {
    throw Exception("test.action", &file_name, "the action failed");
}

TEST_F(FileReadTest, FailClearGivesNoSuccessAndLeaksNothing) {
    // Taken before the first failing call and compared after the last, so a descriptor left open
    // on one of these ways out shows as a difference.
    int descriptors = open_descriptor_count();
    File_read_outcome outcome = zv_read_file(charsets, name_string(path("missing")), false, nullptr, false);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.data, nullptr);
    EXPECT_EQ(zv_read_text_file(charsets, name_string(path("missing")), false), nullptr);
    // A refused name.
    EXPECT_FALSE(zv_read_file(charsets, name_string(root + "/../x", L_TAINTED), false, nullptr, false).success);
    // An action that raises, after open and lock.
    const String& name = name_string(write("f", "abc"));
    // With the last argument false the exception of the action is turned into a false result; with
    // true, as in the next call, it passes through with its type unchanged.
    EXPECT_FALSE(zv_read_locked(name, "read", failing_action, nullptr, false, false));
    EXPECT_STREQ(thrown_exception([&] { zv_read_locked(name, "read", failing_action, nullptr, false, true); }).type(),
                 "test.action");
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // The lock went with the descriptor.
    int descriptor = open(path("f").c_str(), O_RDWR);
    // This is a separate open of the file, so the exclusive lock would be refused at once if the
    // reader still held its own.
    EXPECT_EQ(flock(descriptor, LOCK_EX | LOCK_NB), 0);
    close(descriptor);
}

TEST_F(FileReadTest, ReadingWhatMayBeAbsent) {
    EXPECT_EQ(zv_read_text_file_if_present(charsets, name_string(path("missing"))), nullptr);
    // The parent is a regular file, so the open fails with Not a directory; that counts as absent,
    // like a name that does not exist.
    EXPECT_EQ(zv_read_text_file_if_present(charsets, name_string(write("plain", "") + "/below")), nullptr);
    EXPECT_STREQ(zv_read_text_file_if_present(charsets, name_string(write("f", "a\r\nb"))), "a\nb");
    // There but not readable: a loop of links.
    ASSERT_EQ(symlink(path("loop").c_str(), path("loop").c_str()), 0);
    // A link to itself fails with error 40, which is not absence. The exception has to pass on,
    // since a null result would tell the caller that there is no such file.
    Exception e = thrown_exception([&] { zv_read_text_file_if_present(charsets, name_string(path("loop"))); });
    EXPECT_EQ(e.type(), nullptr);
    EXPECT_EQ(std::string(e.comment()),
              "read failed: Too many levels of symbolic links (40), actual filename '" + path("loop") + "'");
}

// Root reads every file, so the owner check can only be seen as root, with
// files given to another user.
class FileOwnerTest : public FileReadTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the base fixture is set up, and the body of the test
        // is then not run.
        if (geteuid() != 0)
            GTEST_SKIP() << "the owner check needs root to give files away";
        FileReadTest::SetUp();
    }
};

// Both ids have to differ from the effective ids of the run, or the foreign file would pass the
// check.
const uid_t other_user = 65534;
const gid_t other_group = 65534;

TEST_F(FileOwnerTest, FileOfTheEffectiveGroupIsRead) {
    std::string file = write("f", "shared");
    // The user differs and the group matches; one match of the two is enough.
    ASSERT_EQ(chown(file.c_str(), other_user, getegid()), 0);
    EXPECT_EQ(read_binary(file), "shared");
}

TEST_F(FileOwnerTest, FileOfTheEffectiveUserIsRead) {
    std::string file = write("f", "mine");
    // The other way round: the user matches and the group is foreign.
    ASSERT_EQ(chown(file.c_str(), geteuid(), other_group), 0);
    EXPECT_EQ(read_binary(file), "mine");
}

TEST_F(FileOwnerTest, FileOfAnotherUserAndGroupIsRefused) {
    std::string file = write("f", "foreign");
    ASSERT_EQ(chown(file.c_str(), other_user, other_group), 0);
    const String& name = name_string(file);
    int descriptors = open_descriptor_count();
    Exception e = thrown_exception([&] { zv_read_file(charsets, name, false, nullptr, true); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(e.source(), &name);
    char expected[1024];
    // The ids are put in at run time, as the effective ones depend on who runs the test. The casts
    // match them to %d, since uid_t and gid_t are not plain int.
    snprintf(expected, sizeof expected,
             "zorvel is in safe mode: reading files of foreign group and user disabled [recompile zorvel with "
             "--disable-safe-mode configure option], actual filename '%s', fuid(%d)!=euid(%d) or fgid(%d)!=egid(%d)",
             file.c_str(), int(other_user), int(geteuid()), int(other_group), int(getegid()));
    EXPECT_STREQ(e.comment(), expected);
    // The owner is checked with the file already open, so the quiet refusal must close it as well;
    // the count on the next line covers both refused reads.
    EXPECT_FALSE(zv_read_file(charsets, name, false, nullptr, false).success);
    EXPECT_EQ(open_descriptor_count(), descriptors);
    // Present but unreadable is an error, not an absent file.
    Exception present = thrown_exception([&] { zv_read_text_file_if_present(charsets, name); });
    EXPECT_STREQ(present.type(), "zorvel.runtime");
    // The other readers check the owner too.
    EXPECT_STREQ(thrown_exception([&] { zv_crc32(name); }).type(), "zorvel.runtime");
}

TEST_F(FileReadTest, LoaderSendsHttpNamesToTheClient) {
    Request& request = *new Request();
    const String& url = name_string("http://localhost/x");
    // An offset of 1 is refused before the client is asked, and the exception names no source,
    // although the caller gave a name.
    Exception refused =
        thrown_exception([&] { zv_load_file(request, charsets, url, false, nullptr, true, nullptr, 1, 0); });
    EXPECT_STREQ(refused.type(), "zorvel.runtime");
    EXPECT_STREQ(refused.comment(), "offset and load options are not supported for HTTP:// file load");
    EXPECT_EQ(refused.source(), nullptr);
    // Without offset or count the client is asked; its error passes on.
    Exception fetched = thrown_exception([&] { zv_load_text_file(request, charsets, url, true); });
    EXPECT_STREQ(fetched.type(), "http.connect");
    // The prefix is compared exactly: any other name is a file.
    Exception file =
        thrown_exception([&] { zv_load_text_file(request, charsets, name_string("HTTP://localhost/x"), true); });
    EXPECT_STREQ(file.type(), "file.missing");
    std::string local = write("f", "a\r\n");
    // A local name goes through the same loader in text mode, so its CR LF becomes a line feed.
    EXPECT_STREQ(zv_load_text_file(request, charsets, name_string(local), true), "a\n");
}

TEST_F(FileReadTest, Crc32OfFiles) {
    // This is the well-known check value of CRC-32 for the nine digits.
    EXPECT_EQ(zv_crc32(name_string(write("check", "123456789"))), 0xCBF43926u);
    EXPECT_EQ(zv_crc32(name_string(write("empty", ""))), 0u);
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, zero and those
    // above 127 included.
    std::string big(10000, '\0');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 7);
    EXPECT_EQ(zv_crc32(name_string(write("big", big))), zv_crc32(big.data(), big.size()));
}

TEST_F(FileReadTest, Base64OfFiles) {
    EXPECT_STREQ(zv_base64_encode(name_string(write("man", "Man"))), "TWFu");
    // An empty file gives null, not an empty string, so callers have to test for it.
    EXPECT_EQ(zv_base64_encode(name_string(write("empty", ""))), nullptr);
    // Across the 4096-byte blocks, with line feeds, as the one-call encoder.
    std::string big(10001, '\0');
    // 4096 is 3 * 1365 + 1, so a block ends inside a group of three bytes and the rest has to be
    // carried into the next block. The 10001 bytes leave two over at the end, which brings in the
    // padding as well.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char(i * 13 + 1);
    EXPECT_STREQ(zv_base64_encode(name_string(write("big", big))), zv_base64_encode(big.data(), big.size()));
}

}  // namespace
