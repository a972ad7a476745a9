// The libxml2 bridge: the handlers registered for loaded charsets, their
// converters under libxml2's calling convention, documents read and written
// in a loaded charset, and the conversions the XML code runs through them.
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/charset.h"
#include "tests/unit/charset_test_support.h"

namespace {

// One call of a handler function: what it wrote and how much it consumed.
struct Converted {
    std::string output;
    // Input bytes taken, fewer than the input's size when the converter stopped early.
    int consumed;
};

// Both lengths work in two directions: they go in as the room and the bytes available, and come
// back as the bytes written and consumed. The room must not exceed the 64 bytes of the buffer. The
// return value must be 0 even when the converter stops early.
Converted run(int (*function)(unsigned char*, int*, const unsigned char*, int*), const std::string& input, int room) {
    unsigned char out[64];
    int outlen = room;
    int inlen = static_cast<int>(input.size());
    EXPECT_EQ(function(out, &outlen, reinterpret_cast<const unsigned char*>(input.data()), &inlen), 0);
    return Converted{std::string(reinterpret_cast<char*>(out), static_cast<size_t>(outlen)), inlen};
}

}  // namespace

TEST(CharsetXml, LoadedCharsetHasItsOwnHandlerInLibxml) {
    Charset& cyrillic = test_cyrillic_charset();
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler("ZV-TEST-CYR");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler, cyrillic.xml_handler());
    EXPECT_STREQ(handler->name, "ZV-TEST-CYR");
    EXPECT_NE(handler, xmlFindCharEncodingHandler("ZV-TEST-LAT"));
}

TEST(CharsetXml, ConvertersStopBeforeAPieceThatDoesNotFit) {
    xmlCharEncodingHandler* handler = test_cyrillic_charset().xml_handler();
    Converted input = run(handler->input, "a\xC0\xE1", 64);
    EXPECT_EQ(input.output, "a\xD0\x90\xD0\xB1");
    EXPECT_EQ(input.consumed, 3);
    // 'a' fills one of the two bytes. The letter after it needs two in UTF-8, so it is left
    // unconsumed rather than written in half.
    Converted tight = run(handler->input, "a\xC0", 2);
    EXPECT_EQ(tight.output, "a");
    EXPECT_EQ(tight.consumed, 1);

    Converted output = run(handler->output, "a\xD0\x90\xD0\x81", 64);
    EXPECT_EQ(output.output, "a\xC0&#1025;");
    EXPECT_EQ(output.consumed, 5);
    // The reference "&#1025;" takes seven bytes and there is room for six, so nothing is written
    // or consumed.
    Converted reference_too_long = run(handler->output, "\xD0\x81", 6);
    EXPECT_EQ(reference_too_long.output, "");
    EXPECT_EQ(reference_too_long.consumed, 0);
    Converted cut_off = run(handler->output, "a\xD0", 64);  // the rest comes with the next call
    EXPECT_EQ(cut_off.output, "a");
    EXPECT_EQ(cut_off.consumed, 1);
    // An overlong form is malformed rather than cut off, so it is not held back for more input:
    // each of its bytes becomes a question mark.
    Converted malformed = run(handler->output, "\xC0\xBC", 64);
    EXPECT_EQ(malformed.output, "??");
}

TEST(CharsetXml, DocumentsAreReadAndWrittenInALoadedCharset) {
    // Called for its effect: libxml2 knows the encoding named in the document only once the
    // charset's handler is registered.
    test_cyrillic_charset();
    std::string text = "<?xml version=\"1.0\" encoding=\"ZV-TEST-CYR\"?><a>\xC0\xE1</a>";
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr, 0);
    ASSERT_NE(document, nullptr);
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(document));
    // libxml2 keeps the content as UTF-8, whatever encoding the document was read in.
    EXPECT_STREQ(reinterpret_cast<char*>(content), "\xD0\x90\xD0\xB1");
    xmlFree(content);

    // U+0401 is missing from the charset, so saving has to turn it into a character reference
    // while the two letters before it become single bytes.
    xmlNodeAddContent(xmlDocGetRootElement(document), reinterpret_cast<const xmlChar*>("\xD0\x81"));
    xmlChar* saved = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document, &saved, &size, "ZV-TEST-CYR");
    ASSERT_NE(saved, nullptr);
    std::string written(reinterpret_cast<char*>(saved), static_cast<size_t>(size));
    EXPECT_NE(written.find("<a>\xC0\xE1&#1025;</a>"), std::string::npos) << written;
    xmlFree(saved);
    xmlFreeDoc(document);
}

TEST(CharsetXml, TranscodeBufAndCstrGoThroughTheHandler) {
    Charset& cyrillic = test_cyrillic_charset();
    size_t length = 0;
    // 0xE9 has no code point in this charset, so it comes out as a question mark.
    const char* utf8 = cyrillic.transcode_buf("\xC0z\xE9", 3, &length);
    EXPECT_EQ(std::string(utf8, length), "\xD0\x90z?");
    EXPECT_EQ(utf8[length], 0);
    xmlFree(const_cast<char*>(utf8));  // libxml2's own memory

    EXPECT_EQ(text_of(cyrillic.transcode_cstr("\xD0\x90\xD0\x81")), "\xC0&#1025;");
    EXPECT_EQ(text_of(cyrillic.transcode_cstr(nullptr)), "");
    // With UTF-8 as the target the text comes back unchanged, without the reference that the 8-bit
    // charset needs.
    EXPECT_EQ(text_of(utf8_charset().transcode_cstr("\xD0\x81")), "\xD0\x81");
    const char* copied = utf8_charset().transcode_buf("\xD0\x81", 2, &length);
    EXPECT_EQ(std::string(copied, length), "\xD0\x81");
}

TEST(CharsetXml, TranscodeFromXmlGivesATaintedString) {
    String& text = test_cyrillic_charset().transcode_from_xml("\xD0\x90!");
    String::Chars chars = text.chars();
    EXPECT_STREQ(chars.flatten(), "\xC0!");
    // Text that comes from XML is marked tainted, unlike a loaded charset's own name, which is
    // clean.
    EXPECT_EQ(text.langs().letter(), L_TAINTED);
    // Empty and null input both give an empty String, so callers need no null check of their own.
    EXPECT_TRUE(test_cyrillic_charset().transcode_from_xml("").is_empty());
    EXPECT_TRUE(test_cyrillic_charset().transcode_from_xml(nullptr).is_empty());
}
