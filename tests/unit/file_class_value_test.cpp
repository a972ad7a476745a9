// File values as the file class leaves them: the JSON form (separators, the
// order of fields, contents only for a value with data, the cached text
// never twice), the fields that set replaces, and file dates before 1970.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/data/vdate.h"
#include "classes/web/file_natives.h"
#include "classes/web/vfile.h"
#include "core/json_options.h"
#include "core/string.h"

namespace {

// Builds file values in memory and compares their JSON text and their fields with what is
// expected. file_of gives a value whose data is set under a path with a directory part, and
// json_of renders it for one file format and indent, so that a whole text can be compared. element
// asks the value through read_element, while date_field looks into the stored fields directly. set
// comes first on each value, as the mode, the text and the dates are built on what it leaves.
std::string json_of(VFile& file, Json_options::File_format format, const char* indent = nullptr) {
    Json_options options;
    options.file_format = format;
    options.indent = indent;
    return file.to_json(options).flatten();
}

VFile& file_of(const char* bytes, size_t length) {
    VFile& file = *new VFile();
    file.set(true, bytes, length, "dir/a.txt", nullptr);
    return file;
}

Value* element(VFile& file, const char* name) { return file.read_element(*new String(name, L_CLEAN)); }

// The cast is unchecked: the field must be there and hold a VDate, as after put_file_dates.
time_t date_field(VFile& file, const char* name) {
    return static_cast<VDate*>(file.fields().get(String::Chars(name, 0)))->time();
}

}  // namespace

TEST(FileValueJson, FieldsInOrderWithoutContentsByDefault) {
    EXPECT_EQ(json_of(file_of("abc", 3), Json_options::FILE_NONE),
              "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":3\n}");
}

TEST(FileValueJson, IndentOpensEveryLineButNotTheClosingBrace) {
    EXPECT_EQ(json_of(file_of("abc", 3), Json_options::FILE_NONE, "\t"),
              "{\n\t\t\"class\":\"file\",\n\t\t\"name\":\"a.txt\",\n\t\t\"size\":3\n\t}");
}

TEST(FileValueJson, ContentsComeLastAndTheCachedTextOnlyOnce) {
    VFile& file = file_of("a\r\nb", 4);
    file.set_mode(true);
    // Asking for the text caches it, so a JSON form that copied the cached field as well as the
    // contents would show it twice, or show it beside base64. The size stays 4, the bytes of the
    // data, though the text has only 3.
    ASSERT_NE(element(file, "text"), nullptr);
    EXPECT_EQ(json_of(file, Json_options::FILE_TEXT),
              "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":4,\n\"mode\":\"text\",\n\"text\":\"a\nb\"\n}");
    EXPECT_EQ(json_of(file, Json_options::FILE_BASE64),
              "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":4,\n\"mode\":\"text\",\n\"base64\":\"YQ0KYg==\"\n}");
}

TEST(FileValueJson, EmptyDataGivesEmptyContentsAndNoDataGivesNone) {
    VFile& empty = file_of("", 0);
    EXPECT_EQ(element(empty, "text"), nullptr);
    EXPECT_EQ(json_of(empty, Json_options::FILE_TEXT),
              "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":0,\n\"text\":\"\"\n}");
    // A size of 7 is stated with null data, so no contents are written; the value above has data
    // of length 0 and gets an empty text.
    VFile& stated = *new VFile();
    stated.set(true, nullptr, 7, "s.txt", nullptr);
    EXPECT_EQ(json_of(stated, Json_options::FILE_BASE64), "{\n\"class\":\"file\",\n\"name\":\"s.txt\",\n\"size\":7\n}");
}

TEST(FileValueFields, SetWipesModeAndCachedText) {
    VFile& file = file_of("abc", 3);
    file.set_mode(false);
    ASSERT_NE(element(file, "text"), nullptr);
    file.set(false, "xy", 2, nullptr, nullptr);
    EXPECT_EQ(element(file, "mode"), nullptr);
    // Counted before the text is read again, since that read could add a cached field.
    EXPECT_EQ(file.fields().count(), 2u);
    EXPECT_STREQ(element(file, "text")->to_string()->flatten(), "xy");
    EXPECT_STREQ(element(file, "name")->to_string()->flatten(), "noname.dat");
}

TEST(FileValueFields, DatesBefore1970GiveTheEpoch) {
    VFile& file = file_of("abc", 3);
    // One day and one second before the epoch both become 0, while 1000 is kept.
    put_file_dates(file, -86400, 1000, -1);
    EXPECT_EQ(date_field(file, "adate"), 0);
    EXPECT_EQ(date_field(file, "mdate"), 1000);
    EXPECT_EQ(date_field(file, "cdate"), 0);
}
