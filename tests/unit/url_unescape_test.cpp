// Percent-escape decoding: plain and JavaScript mode, "%u" escapes through
// UTF-8 and an 8-bit charset, surrogate pairs, broken and unfinished escapes.
#include "core/url_unescape.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/unit/charset_test_support.h"

namespace {

std::string unescaped(const std::string& text, const Charset* charset, bool js_mode) {
    size_t length = 0;
    char* result = unescape_chars(text.data(), text.size(), charset, js_mode, &length);
    EXPECT_EQ(result[length], 0);
    return std::string(result, length);
}

struct Unescape_case {
    const char* text;
    std::string expected;
};

}  // namespace

TEST(UrlUnescape, DecodesFormText) {
    const Unescape_case cases[] = {
        {"a%20b+c", "a b c"},
        {"%41%4a%4A", "AJJ"},
        {"%z", "z"},                     // no escape: the opener is dropped
        {"%4z", ""},                     // broken after the first digit: all dropped
        {"100%", "100"},                 // unfinished at the end
        {"%4", ""},
        {"%%41", "A"},                   // an opener starts a new escape
        {"%4%41", "A"},
        {"%u0416", "u0416"},             // no "%u" escapes without a charset
        {"\\x41", "\\x41"},              // the backslash opens nothing here
        {"%00x", std::string("\0x", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescaped(c.text, nullptr, false), c.expected) << c.text;
}

TEST(UrlUnescape, JavaScriptModeOpensWithBackslashAndKeepsPlus) {
    const Unescape_case cases[] = {
        {"a+b", "a+b"},
        {"\\x41", "x41"},
        {"\\41%42", "AB"},
        {"\\u0416", "\xD0\x96"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unescaped(c.text, &utf8_charset(), true), c.expected) << c.text;
}

TEST(UrlUnescape, UnicodeEscapesGoThroughTheCharset) {
    const Unescape_case utf8_cases[] = {
        {"%u0416", "\xD0\x96"},
        {"%U0416", "U0416"},              // only a lower-case 'u' starts the escape
        {"%u04", ""},
        {"%u04g6x", "6x"},                // the breaking byte is dropped with the escape
        {"%uD83D%uDE00", "\xF0\x9F\x98\x80"},
        {"%uD83D\\uDE00", "?\\uDE00"},     // a backslash opens nothing outside JS mode
        {"%uD83Dx", "?x"},                // lone surrogates
        {"%uDE00", "?"},
        {"%uD83D%uD83D%uDE00", "?\xF0\x9F\x98\x80"},
        {"%u0000", "?"},
    };
    for (const auto& c : utf8_cases)
        EXPECT_EQ(unescaped(c.text, &utf8_charset(), false), c.expected) << c.text;

    const Unescape_case eight_bit_cases[] = {
        {"%u0410%u0416", "\xC0?"},        // the charset lacks U+0416
        {"%uD83D%uDE00", "\x90"},
        {"%E9", "\xE9"},
    };
    for (const auto& c : eight_bit_cases)
        EXPECT_EQ(unescaped(c.text, &test_cyrillic_charset(), false), c.expected) << c.text;
}

TEST(UrlUnescape, NeverReadsPastTheLength) {
    std::string text = "%41%4";
    size_t length = 0;
    char* result = unescape_chars(text.data(), 4, nullptr, false, &length);
    EXPECT_EQ(std::string(result, length), "A");
}
