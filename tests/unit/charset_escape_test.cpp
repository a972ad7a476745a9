// Percent escaping (Charset::escape) and JSON string escaping
// (Charset::escape_JSON) of UTF-8 and 8-bit text.
#include <string>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "tests/unit/charset_test_support.h"

namespace {

struct Escape_case {
    std::string text;
    const char* expected;
};

std::string percent(const std::string& text, const Charset& charset) {
    return text_of(Charset::escape(text.data(), text.size(), charset));
}

std::string json(const std::string& text, const Charset& charset) {
    return text_of(Charset::escape_JSON(text.data(), text.size(), charset));
}

}  // namespace

TEST(CharsetEscape, PercentEscapesUtf8Text) {
    const Escape_case cases[] = {
        {"a b/\xC3\xA9", "a%20b/%u00E9"},
        {"AZaz09*@-_+./", "AZaz09*@-_+./"},
        {"%&=?\"<\x7F", "%25%26%3D%3F%22%3C%7F"},
        {"\xD0\x81", "%u0401"},
        {"\xF0\x9F\x98\x80", "%uD83D%uDE00"},     // above the BMP: a surrogate pair
        {"\xF4\x8F\xBF\xBF", "%uDBFF%uDFFF"},
        {"\x85", "%85"},                           // a stray byte is a one-byte character
        {"\xC0\xBC", "%u003C"},                    // every multi-byte form is a code point
        {"\xFD\xBF\xBF\xBF\xBF\xBF", "%u7FFFFFFF"},
        {std::string("a\0b", 3), "a"},             // the walk ends at a NUL
        {"ab\xE2\x82", "ab"},                      // and at a character cut off by the end
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent(c.text, utf8_charset()), c.expected) << c.text;
}

TEST(CharsetEscape, PercentEscapesEightBitTextByCodePoint) {
    const Escape_case cases[] = {
        {"a b", "a%20b"},
        {"\xC0\xE1", "%u0410%u0431"},
        {"\xE9", "%E9"},                           // a byte without a code point
        {"\x90", "%uD83D%uDE00"},
        {"\x91", "?"},                             // 0x80000000 and above
        {std::string("x\0y", 3), "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent(c.text, test_cyrillic_charset()), c.expected) << c.text;
}

TEST(CharsetEscape, JsonEscapesUtf8Text) {
    const Escape_case cases[] = {
        {"a/b", "a\\/b"},
        {"\t", "\\t"},
        {"\b\f\n\r\"\\", "\\b\\f\\n\\r\\\"\\\\"},
        {"\x01\x1F", "\\u0001\\u001F"},
        {"<'>\x7F", "<'>\x7F"},
        {"\xC3\xA9", "\\u00E9"},
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
        {"\x85", "\x85"},                         // a stray byte is copied
        {std::string("a\0b", 3), "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json(c.text, utf8_charset()), c.expected) << c.text;
}

TEST(CharsetEscape, JsonEscapesEightBitTextByCodePoint) {
    const Escape_case cases[] = {
        {"\xC0\"", "\\u0410\\\""},
        {"\xE9", "\xE9"},                         // no code point: the byte itself
        {"\x90", "\\uD83D\\uDE00"},
        {"\x91", "?"},
        {"\x02/", "\\u0002\\/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json(c.text, test_cyrillic_charset()), c.expected) << c.text;
}
