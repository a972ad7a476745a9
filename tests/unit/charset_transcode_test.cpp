// Transcoding between UTF-8 and 8-bit charsets and between two 8-bit
// charsets, for buffers, string bodies, string arrays and hashes of bodies.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/array.h"
#include "core/charset.h"
#include "core/hash.h"
#include "tests/unit/charset_test_support.h"

namespace {

std::string transcoded(const std::string& text, const Charset& from, const Charset& to) {
    return text_of(Charset::transcode(text.data(), text.size(), from, to));
}

std::string from_utf8(const std::string& text) { return transcoded(text, utf8_charset(), test_cyrillic_charset()); }
std::string to_utf8(const std::string& text) { return transcoded(text, test_cyrillic_charset(), utf8_charset()); }

}  // namespace

TEST(CharsetTranscode, Utf8To8BitMapsCopiesAndReplaces) {
    const struct {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"abc", "abc"},
        {"\xD0\x90\xD0\xB1", "\xC0\xE1"},                  // Аб
        {"\xD0\x81", "&#1025;"},                           // Ё is not in the charset
        {"\xC3\xA9!", "&#233;!"},                          // é: three digits
        {"\xEF\xBF\xBF", "&#65535;"},
        {"\xF0\x9F\x98\x80", "\x90"},                      // U+1F600 is byte 0x90 here
        {"\xF0\x9F\x98\x81", "&#128513;"},                 // other characters above the BMP
        {"\xE2\x84\x97", "\x92"},                          // a second code point of byte 0x92
        {"a\xD0", "a"},                                    // cut off at the end: dropped
        {"a\xF0\x9F\x98", "a"},
        {"\x7F\x01", "\x7F\x01"},                          // ASCII is copied, mapped or not
    };
    for (const auto& c : cases)
        EXPECT_EQ(from_utf8(c.utf8), c.expected) << c.utf8;
}

TEST(CharsetTranscode, MalformedUtf8NeverBecomesAnAsciiCharacter) {
    const struct {
        const char* utf8;
        const char* expected;
    } cases[] = {
        {"\xC0\xBC" "script>", "??script>"},      // overlong '<'
        {"\xE0\x80\xBC", "???"},
        {"\xF0\x80\x80\xBC", "????"},
        {"\xED\xA0\x80", "???"},                 // a surrogate
        {"\x85x", "?x"},                         // stray continuation byte
        {"\xD0<b", "?<b"},                       // a broken sequence keeps the real '<' after it
        {"\xFC\x80\x80\x80\x80\xBC", "??????"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(from_utf8(c.utf8), c.expected) << c.utf8;
}

TEST(CharsetTranscode, EightBitToUtf8GivesQuestionMarkForBytesWithoutACharacter) {
    EXPECT_EQ(to_utf8("A\xC0\xE1"), "A\xD0\x90\xD0\xB1");
    EXPECT_EQ(to_utf8("\xE9\xFF"), "??");         // no code point
    EXPECT_EQ(to_utf8("\x91"), "?");              // 0x80000000 is no character
    EXPECT_EQ(to_utf8("\x90"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(to_utf8(std::string("a\0b", 3)), std::string("a?b"));  // byte 0 maps to code point 0
}

TEST(CharsetTranscode, EightBitToEightBitKeepsTheLength) {
    Charset& cyrillic = test_cyrillic_charset();
    Charset& latin = test_latin_charset();
    EXPECT_EQ(transcoded("x\xC0\xE0\xE9", cyrillic, latin), "x\xD0??");
    EXPECT_EQ(transcoded("\xD0\xE9", latin, cyrillic), "\xC0?");
}

TEST(CharsetTranscode, RoundTripThroughUtf8) {
    std::string text;
    for (int byte = 0x20; byte < 0x7F; byte++)
        text += static_cast<char>(byte);
    text += "\xC0\xE0\xC1\xE1\x90\x92";
    EXPECT_EQ(from_utf8(to_utf8(text)), text);
}

TEST(CharsetTranscode, EmptyAndSameCharsetGiveTheInputItself) {
    const char* text = "\xD0\x90";
    EXPECT_EQ(Charset::transcode(text, 2, utf8_charset(), utf8_charset()).text, text);
    Charset& cyrillic = test_cyrillic_charset();
    EXPECT_EQ(Charset::transcode(text, 2, cyrillic, cyrillic).text, text);
    Text_buffer empty = Charset::transcode(text, 0, utf8_charset(), cyrillic);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_STREQ(empty.text, "");
}

TEST(CharsetTranscode, BodiesArraysAndHashesAreTranscoded) {
    Charset& cyrillic = test_cyrillic_charset();
    String::Chars body = Charset::transcode_body(test_chars("\xD0\x90z"), utf8_charset(), cyrillic);
    EXPECT_STREQ(body.flatten(), "\xC0z");
    EXPECT_TRUE(Charset::transcode_body(String::Chars(), utf8_charset(), cyrillic).is_empty());
    EXPECT_TRUE(Charset::transcode_body(test_chars("\xD0"), utf8_charset(), cyrillic).is_empty());

    Array<const String*>& strings = *new Array<const String*>();
    strings.push(new String("\xC0", L_TAINTED)).push(new String());
    transcode_string_array(strings, cyrillic, utf8_charset());
    String::Chars first = strings[0]->chars();
    EXPECT_STREQ(first.flatten(), "\xD0\x90");
    EXPECT_EQ(strings[0]->langs().letter(), L_CLEAN);
    EXPECT_TRUE(strings[1]->is_empty());

    HashString<String::Chars>& bodies = *new HashString<String::Chars>();
    bodies.put(test_chars("k"), test_chars("\xE1"));
    transcode_hash_bodies(bodies, cyrillic, utf8_charset());
    bodies.for_each([](CORD, String::Chars& value) { EXPECT_STREQ(value.flatten(), "\xD0\xB1"); });
}

TEST(CharsetTranscode, RandomBytesNeverBreakAConversion) {
    // Every conversion and escape over arbitrary bytes: no crash, the text
    // written as long as the length reported, no NUL missing at the end.
    uint32_t seed = 12345;
    Charset* charsets[] = {&utf8_charset(), &test_cyrillic_charset(), &test_latin_charset()};
    for (int round = 0; round < 300; round++) {
        std::string text;
        for (int i = 0; i < round % 40 + 1; i++) {
            seed = seed * 1103515245 + 12345;
            text += static_cast<char>(seed >> 16);
        }
        for (Charset* from : charsets) {
            for (Charset* to : charsets) {
                Text_buffer result = Charset::transcode(text.data(), text.size(), *from, *to);
                EXPECT_EQ(result.text[result.length], 0);
            }
            for (Text_buffer escaped : {Charset::escape(text.data(), text.size(), *from),
                                        Charset::escape_JSON(text.data(), text.size(), *from)})
                EXPECT_EQ(strlen(escaped.text), escaped.length);
        }
    }
}
