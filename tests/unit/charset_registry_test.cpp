// The charset registry (the built-in UTF-8 charset, lookups, loading once,
// failed loads, the limit of ten loaded charsets), the charset of a
// Content-Type value, and the request's Charset_context.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "tests/unit/charset_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Exercises the process-wide charset registry: load_charset adds a charset under a name, get finds
// it by its exact name or throws, and the UTF-8 charset is there without any load.
// charset_from_content_type builds on this by cutting the name out of a header value, upper-casing
// it and looking it up. The tests share the charset from test_cyrillic_charset, since each loaded
// charset uses up a libxml2 slot, and the test that exhausts the slots does so in a child process.
std::string text_of_chars(String::Chars chars) { return chars.flatten(); }

}  // namespace

TEST(CharsetRegistry, Utf8IsBuiltInWithPcreDefaultTables) {
    Charset& utf8 = Charset_registry::get(test_chars("UTF-8"));
    EXPECT_EQ(&utf8, &Charset_registry::utf8());
    EXPECT_TRUE(utf8.is_utf8());
    EXPECT_STREQ(utf8.name_cstr(), "UTF-8");
    EXPECT_EQ(text_of_chars(utf8.name_string().chars()), "UTF-8");
    EXPECT_EQ(utf8.lower('A'), 'a');
    EXPECT_EQ(utf8.flip('a'), 'A');
    // The built-in charset has case tables but no code points per byte, so even an ASCII letter
    // gives 0.
    EXPECT_EQ(utf8.to_unicode('A'), 0u);
    ASSERT_NE(utf8.xml_handler(), nullptr);

    Charset_context context;
    // A new context starts with all three pointers on the one registry object, never null.
    EXPECT_EQ(context.source, &utf8);
    EXPECT_EQ(context.client, &utf8);
    EXPECT_EQ(context.mail, &utf8);
}

TEST(CharsetRegistry, UnknownNameFailsWithTheNameTainted) {
    // The registry compares names exactly, so lower case is not found here. Ignoring case is the
    // work of charset_from_content_type.
    Exception e = thrown_exception([] { Charset_registry::get(test_chars("utf-8")); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_STREQ(e.comment(), "unknown charset");
    // The checks below dereference the source, so the test has to stop here if there is none.
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(text_of_chars(e.source()->chars()), "utf-8");
    EXPECT_EQ(e.source()->langs().letter(), L_TAINTED);
}

TEST(CharsetRegistry, LoadedCharsetKeepsItsNameAndTables) {
    Charset& cyrillic = test_cyrillic_charset();
    EXPECT_FALSE(cyrillic.is_utf8());
    EXPECT_STREQ(cyrillic.name_cstr(), "ZV-TEST-CYR");
    EXPECT_EQ(cyrillic.name_string().langs().letter(), L_CLEAN);
    EXPECT_EQ(cyrillic.lower(0xC0), 0xE0);
    EXPECT_EQ(cyrillic.flip(0xE0), 0xC0);
    EXPECT_EQ(cyrillic.to_unicode(0xC0), 0x410u);
    // regex_tables hands out the array inside the charset's own tables, not a copy.
    EXPECT_EQ(cyrillic.regex_tables(), cyrillic.tables().regex);
}

TEST(CharsetRegistry, ANameAlreadyRegisteredIsNotLoadedAgain) {
    // Fetching the charset first makes sure its name is registered, whichever test runs first.
    Charset& cyrillic = test_cyrillic_charset();
    // The file does not exist, so reading it would fail.
    Charset_registry::load_charset(nullptr, test_string("/no/such/file.cfg"), test_chars("ZV-TEST-CYR"));
    EXPECT_EQ(&Charset_registry::get(test_chars("ZV-TEST-CYR")), &cyrillic);
    Charset_registry::load_charset(nullptr, test_string("/no/such/file.cfg"), test_chars("UTF-8"));
    EXPECT_TRUE(Charset_registry::get(test_chars("UTF-8")).is_utf8());
}

TEST(CharsetRegistry, AFailedLoadRegistersNothing) {
    String& missing = test_string(charset_test_directory() + "/missing.cfg");
    Exception e = thrown_exception(
        [&] { Charset_registry::load_charset(nullptr, missing, test_chars("ZV-TEST-MISSING")); });
    EXPECT_STREQ(e.type(), "file.missing");
    // The name must still be unknown after the failure, so the file has to be read before anything
    // is registered.
    Exception unknown = thrown_exception([] { Charset_registry::get(test_chars("ZV-TEST-MISSING")); });
    EXPECT_STREQ(unknown.comment(), "unknown charset");
}

// Run in a child process: the ten libxml2 slots are spent for good.
TEST(CharsetRegistryDeathTest, TheEleventhLoadedCharsetFails) {
    // Takes a slot before the child starts, so at most nine are left for the loop.
    test_cyrillic_charset();
    // One file serves all the loads, because the registry tells charsets apart by name and not by
    // path.
    std::string path = write_test_file("slot.cfg", "header\n0x41\t\t\t\t\t\t\t0x41\n");
    EXPECT_EXIT(
        {
            std::string message;
            int loaded = 0;
            for (int i = 0; i < 11 && message.empty(); i++) {
                std::string name = "ZV-TEST-SLOT-" + std::to_string(i);
                try {
                    // The name is a local of this loop pass, so the registry gets a copy that
                    // outlives it.
                    Charset_registry::load_charset(nullptr, test_string(path), test_chars(safe_strdup(name.c_str())));
                    loaded++;
                } catch (const Exception& e) {
                    // Adding " typed" makes the comparison below fail if the exception has a type,
                    // so one string checks both the text and the missing type.
                    message = std::string(e.comment()) + (e.type() ? " typed" : "");
                    bool registered = true;
                    try {
                        Charset_registry::get(test_chars(safe_strdup(name.c_str())));
                    } catch (const Exception&) {
                        registered = false;
                    }
                    // Exit code 2 means a wrong message or a name registered despite the failure;
                    // code 1 means that no load failed or that ten succeeded. With one slot taken
                    // beforehand, passes 0 to 8 load and pass 9 fails.
                    if (registered || message != "already allocated 10 handlers, no space for new encoding '" + name + "'")
                        exit(2);
                }
            }
            // This process had taken at least one slot before the loop.
            exit(!message.empty() && loaded < 10 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CharsetRegistry, ContentTypeCharsetIsFoundWithoutRegardToCase) {
    // Has to be loaded before the table is walked, as the rows naming it would otherwise throw for
    // an unknown charset.
    Charset& cyrillic = test_cyrillic_charset();
    const struct {
        const char* content_type;
        // Null means that the value names no charset, which is not an error; an unknown name
        // throws instead.
        Charset* expected;
    } cases[] = {
        {nullptr, nullptr},
        {"text/html", nullptr},
        {"text/html; charset=", nullptr},
        {"text/html; charset=\"\"", nullptr},
        {"text/html; charset=utf-8", &Charset_registry::utf8()},
        {"text/html; Charset=\"zv-test-cyr\"", &cyrillic},
        {"text/html; charset='zv-test-cyr'; q=1", &cyrillic},
        {"text/html; charset=zv-test-cyr;x", &cyrillic},
        {"text/html; charset=\"zv-test-cyr; x", &cyrillic},  // unclosed quote: up to the ';'
    };
    for (const auto& c : cases)
        EXPECT_EQ(charset_from_content_type(c.content_type), c.expected) << (c.content_type ? c.content_type : "null");
}

TEST(CharsetRegistry, ContentTypeCharsetIsNotTrimmed) {
    // The name runs up to the ';', so the space before it belongs to the name and the lookup
    // fails. The source shows the name as it was looked up, already in upper case.
    Exception e = thrown_exception([] { charset_from_content_type("text/html; charset=utf-8 ; q"); });
    EXPECT_STREQ(e.comment(), "unknown charset");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(text_of_chars(e.source()->chars()), "UTF-8 ");
}

TEST(CharsetRegistry, StoreCodePointWritesUtf8OrTheCharsetsByte) {
    char buffer[16];
    const struct {
        Charset* charset;
        uint32_t code_point;
        const char* expected;
    } cases[] = {
        {&utf8_charset(), 0x416, "\xD0\x96"},
        {&utf8_charset(), 0x41, "A"},
        {&utf8_charset(), 0, "?"},
        {&test_cyrillic_charset(), 0x410, "\xC0"},
        {&test_cyrillic_charset(), 0x416, "?"},
        {&test_cyrillic_charset(), 0x1F600, "\x90"},
    };
    for (const auto& c : cases) {
        char* output = buffer;
        // The call moves output past what it wrote, so the result lies between buffer and output
        // without a terminator: two bytes for U+0416 in UTF-8, one in the 8-bit charset. Code
        // point 0 and characters the charset lacks give the replacement byte.
        c.charset->store_code_point(output, c.code_point, '?');
        EXPECT_EQ(std::string(buffer, output), c.expected) << std::hex << c.code_point;
    }
    char* output = buffer;
    test_cyrillic_charset().store_code_point(output, 0x416, '\0');
    EXPECT_EQ(output, buffer);  // a byte 0 appends nothing
}
