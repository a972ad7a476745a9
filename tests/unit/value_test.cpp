// Values: conversions, defaults and their messages, the script hash with its
// lock and default value, the console, file values.
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "classes/web/vfile.h"
#include "core/json_options.h"
#include "core/vbool.h"
#include "core/vconsole.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "thrown_exception.h"

namespace {

// The String is allocated and not deleted here, so a hash or value may keep a reference to it
// after the statement ends.
String& text(const char* t, Language language = L_CLEAN) { return *new String(t, language); }
VString& vstring(const char* t) { return *new VString(text(t)); }
std::string flat(const String& s) { return s.flatten(); }

}  // namespace

TEST(Value, ScalarConversions) {
    EXPECT_EQ(vstring("  12  ").to_int(), 12);
    EXPECT_EQ(vstring("").to_int(), 0);
    EXPECT_DOUBLE_EQ(vstring("").to_double(), 0);
    EXPECT_FALSE(vstring("").defined());
    EXPECT_FALSE(vstring("").to_bool());
    // Truth follows the numeric value, not the presence of text: "0.0" is false although it is not
    // empty, while "nan" is true.
    EXPECT_FALSE(vstring("0.0").to_bool());
    EXPECT_TRUE(vstring("nan").to_bool());
    EXPECT_EQ(VDouble(-2.7).to_int(), -2);
    // 3e10 is outside the range of a 32-bit int; it and the NaN below both give the lowest int,
    // -2147483648.
    EXPECT_EQ(VDouble(3e10).to_int(), -2147483648);
    EXPECT_EQ(VDouble(0.0 / 0.0).to_int(), -2147483648);
    EXPECT_TRUE(VBool(true).to_bool());
    EXPECT_EQ(shared_vvoid().to_int(), 0);
}

TEST(Value, DoubleText) {
    // Fractions keep six significant digits, as 1/3 shows, but whole numbers are written out in
    // full: plain %g would turn 123456789 into 1.23457e+08. Small numbers do take the exponent
    // form, 1e-05.
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {1.0 / 3, "0.333333"}, {123456789.0, "123456789"}, {1e20, "100000000000000000000"},
                 {3.0, "3"}, {1e-5, "1e-05"}, {-0.25, "-0.25"}, {std::nan(""), "nan"}};
    for (const auto& c : cases)
        EXPECT_EQ(flat(*VDouble(c.value).to_string()), c.text) << c.value;
    EXPECT_EQ(flat(*VDouble(1e50).to_string()).size(), 39u);
}

TEST(Value, DefaultsRefuseWithTheTypeName) {
    VHash hash;
    VBool yes(true);
    const struct {
        std::function<void()> call;
        const char* comment;
    } cases[] = {
        {[&] { yes.string_or_throw(); }, "is 'bool', it has no string representation"},
        {[&] { VConsole().to_int(); }, "is 'console', it does not have numerical (int) value"},
        {[&] { VConsole().to_double(); }, "is 'console', it does not have numerical (double) value"},
        {[&] { VConsole().to_bool(); }, "is 'console', it does not have logical value"},
        {[&] { VConsole().to_expr_operand(false); }, "is 'console', can not be used in expression"},
        {[&] { yes.to_vfile(L_AS_IS, nullptr); }, "is 'bool', it does not have file value"},
        {[&] { VConsole().to_json(Json_options()); }, "Unsupported value's type (console)"},
        {[&] { yes.write_element(text("x"), &yes, false); }, "element can not be stored to bool"},
    };
    for (const auto& c : cases) {
        Exception e = thrown_exception(c.call);
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_STREQ(e.comment(), c.comment);
    }
    // A string does have an int conversion, so bad content fails with its own type, number.format,
    // and not with the zorvel.runtime of a conversion the type lacks.
    Exception e = thrown_exception([] { vstring("abc").to_int(); });
    EXPECT_STREQ(e.type(), "number.format");
    EXPECT_STREQ(e.comment(), "invalid number (int)");
    Json_options skip;
    skip.skip_unknown = true;
    EXPECT_EQ(flat(VConsole().to_json(skip)), "null");
}

TEST(Value, TypesAndOperands) {
    EXPECT_EQ(shared_vvoid().as_type("string"), nullptr);
    EXPECT_TRUE(shared_vvoid().holds_string());
    VString& s = vstring("5");
    // With true the string is its own operand, the same object; with false it is turned into a
    // number, here a double even though "5" is whole.
    EXPECT_EQ(&s.to_expr_operand(true), &s);
    EXPECT_STREQ(s.to_expr_operand(false).type_name(), "double");
    EXPECT_EQ(&VBool(true).to_expr_operand(false), &VBool::get(true));
    EXPECT_EQ(flat(VInt(5).to_json(Json_options())), "5");
    EXPECT_EQ(flat(shared_vvoid().to_json(Json_options())), "null");
    EXPECT_EQ(flat(VBool(false).to_json(Json_options())), "false");
}

TEST(Value, JsonOfStringEscapesOnOutput) {
    const String& json = vstring("a\"b").to_json(Json_options());
    // The inner quote is still bare: flatten gives the stored bytes, and the escaping is left to
    // output, which goes by the language of each piece.
    EXPECT_EQ(flat(json), "\"a\"b\"");
    const String::Langs& langs = json.langs();
    EXPECT_TRUE(langs.is_rope());
}

TEST(VHashTest, ReadsKeyThenFieldsThenDefault) {
    VHash hash;
    VInt one(1), zero(0);
    hash.write_element(text("a"), &one, false);
    EXPECT_EQ(hash.read_element(text("a")), &one);
    EXPECT_EQ(hash.read_element(text("fields")), &hash);
    EXPECT_EQ(hash.read_element(text("b")), nullptr);
    hash.write_element(text("_default"), &zero, false);
    EXPECT_EQ(hash.read_element(text("b")), &zero);
    // Two writes but one element: "_default" is kept apart and does not count.
    EXPECT_EQ(hash.elements().count(), 1);
    EXPECT_EQ(hash.to_expr_operand(false).to_int(), 1);
}

TEST(VHashTest, LockedHashAllowsOnlyReplacing) {
    VHash hash;
    VInt one(1), two(2);
    hash.write_element(text("a"), &one, false);
    hash.set_locked(true);
    hash.write_element(text("a"), &two, false);
    EXPECT_EQ(hash.read_element(text("a")), &two);
    // Both writes would change the set of keys: &one goes to the absent key "new", and null goes
    // to "a", which it would delete. They fail with the same message.
    for (Value* value : {static_cast<Value*>(&one), static_cast<Value*>(nullptr)}) {
        const char* name = value ? "new" : "a";
        Exception e = thrown_exception([&] { hash.write_element(text(name), value, false); });
        EXPECT_STREQ(e.comment(), "can not insert new hash key (hash flocked)");
    }
    EXPECT_EQ(hash.elements().count(), 1);
    EXPECT_STREQ(thrown_exception([&] { hash.to_hash(); }).comment(), "can not modify hash (flocked)");
    hash.set_locked(false);
    // Writing null deletes the key once the lock is off, so the count falls from 1 to 0.
    hash.write_element(text("a"), nullptr, false);
    EXPECT_EQ(hash.elements().count(), 0);
}

TEST(VFileTest, SetNamesAndDerivedText) {
    // The name starts after the last slash or backslash, so a path ending in a slash gives an
    // empty name; null gives the fixed noname.dat.
    const struct {
        const char* name;
        const char* base;
    } names[] = {{"c:\\dir\\sub/file.txt", "file.txt"}, {"dir\\a", "a"}, {"dir/", ""}, {nullptr, "noname.dat"}};
    for (const auto& c : names) {
        VFile file;
        file.set(false, "x", 1, c.name, nullptr);
        EXPECT_EQ(flat(file.fields().get(String::Chars("name", 0))->string_or_throw()), c.base);
    }
    // Eight bytes without the terminator, with a CRLF, a lone CR and a zero byte inside. The
    // derived text turns each line end into LF and stops at the zero byte, while size stays 8.
    static const char data[] = "a\r\nb\rc\0d";
    VFile file;
    file.set(true, data, sizeof data - 1, "a.txt", nullptr);
    Value* derived = file.read_element(text("text"));
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(flat(derived->string_or_throw()), "a\nb\nc");
    // The same pointer comes back: the text is derived on the first read and then kept for later
    // ones.
    EXPECT_EQ(file.read_element(text("text")), derived);
    EXPECT_EQ(file.fields().get(String::Chars("size", 0))->to_int(), 8);
    file.set(false, "", 0, "b", nullptr);
    EXPECT_EQ(file.read_element(text("text")), nullptr);
    EXPECT_STREQ(thrown_exception([] { VFile().value_ptr(); }).comment(), "getting value of stat-ed file");
}

TEST(VFileTest, Json) {
    VFile file;
    file.set(false, "abc", 3, "a.txt", nullptr);
    // Makes the derived text exist first, so the output below shows that to_json leaves it out.
    file.read_element(text("text"));
    EXPECT_EQ(flat(file.to_json(Json_options())), "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":3\n}");
    Json_options base64;
    base64.file_format = Json_options::FILE_BASE64;
    EXPECT_EQ(flat(file.to_json(base64)),
              "{\n\"class\":\"file\",\n\"name\":\"a.txt\",\n\"size\":3,\n\"base64\":\"YWJj\"\n}");
}

TEST(VConsoleTest, ReadsLinesInPiecesAndWritesLines) {
    std::string input(2000, 'x');
    // This makes 2001 bytes with the newline. One read returns at most 1023, so the line comes in
    // two pieces, 1023 and 978, and the newline stays at the end of the second.
    input += "\n";
    FILE* saved = stdin;
    // The stream reads straight from the buffer of input, so input must stay unchanged until
    // fclose.
    stdin = fmemopen(&input[0], input.size(), "r");
    VConsole console;
    Value* first = console.read_element(text("line"));
    Value* second = console.read_element(text("line"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(flat(first->string_or_throw()).size(), 1023u);
    EXPECT_EQ(flat(second->string_or_throw()).size(), 978u);
    EXPECT_EQ(console.read_element(text("line")), nullptr);
    fclose(stdin);
    stdin = saved;
    EXPECT_STREQ(thrown_exception([&] { console.read_element(text("x")); }).comment(), "reading of invalid field");
    EXPECT_STREQ(thrown_exception([&] { console.write_element(text("x"), nullptr, false); }).comment(),
                 "writing to invalid field");
    // Reads and refused writes do not count as use; the write of a line below does.
    EXPECT_FALSE(console.was_used());
    testing::internal::CaptureStdout();
    console.write_element(text("line"), &vstring("hi"), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hi\n");
    EXPECT_TRUE(console.was_used());
}
