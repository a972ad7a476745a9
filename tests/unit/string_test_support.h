// Helpers for the String tests: a String's text and per-character letters as
// std::strings, its language runs as text, building a String from runs, and
// the two charsets the charset-dependent operations are tried with.
#ifndef ZORVEL_TESTS_UNIT_STRING_TEST_SUPPORT_H
#define ZORVEL_TESTS_UNIT_STRING_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/cord/cord.h"
#include "core/string.h"

// The text of s, read piece by piece as the walkers of ropes read it (not cut
// at the stated length, so a piece extended under its owner shows).
inline std::string text_of(const String& s) {
    std::string text;
    if (s.is_empty())
        return text;
    CORD_iter5(
        s.body(), 0, [](char c, void* data) { return static_cast<std::string*>(data)->push_back(c), 0; },
        [](const char* piece, void* data) { return static_cast<std::string*>(data)->append(piece), 0; }, &text);
    EXPECT_EQ(text.size(), s.byte_length()) << "the body's pieces and its length differ";
    return text;
}

// One letter per character of s, read run by run as escaping and
// serialisation read them; the runs must cover exactly the text.
inline std::string letters_of(const String& s) {
    std::string letters;
    s.langs().for_each_run(
        s.byte_length(),
        [](char letter, size_t count, void* data) { return static_cast<std::string*>(data)->append(count, letter), 0; },
        &letters);
    EXPECT_EQ(letters.size(), s.byte_length()) << "the language runs and the text differ in length";
    return letters;
}

// A letter with the optimize bit, as a one-character string.
inline std::string optimized(char letter) { return std::string(1, static_cast<char>(letter | optimize_bit)); }

// The runs as the languages record reports them: "0x2 Tx1".
inline std::string runs_of(const String& s) {
    std::string text;
    s.langs().for_each_run(
        s.byte_length(),
        [](char letter, size_t count, void* data) {
            auto& out = *static_cast<std::string*>(data);
            if (!out.empty())
                out += ' ';
            out += letter;
            out += 'x';
            out += std::to_string(count);
            return 0;
        },
        &text);
    return text;
}

// A piece of text in one language.
struct Text_run {
    const char* text;
    Language language;
};

// A new String made by appending the runs in order.
inline String& string_of(const std::vector<Text_run>& runs) {
    auto* s = new String();
    for (const Text_run& run : runs)
        s->append_cstr(run.text, run.language);
    return *s;
}

inline const Charset& utf8_charset() { return Charset_registry::utf8(); }

// A small 8-bit charset: ASCII letters A, B and the byte pair 0xC6/0xE6
// (Cyrillic Zhe) with their lower-case counterparts, and the bytes 0xA8,
// 0xA9 and 0xC3, loaded once from a description file written for the tests.
inline const Charset& eight_bit_charset() {
    static const Charset* charset = nullptr;
    if (charset)
        return *charset;
    static const char lines[] =
        "char\twhite-space\tdigit\thex-digit\tletter\tword\tlower-case\tunicode\tsecond-unicode\n"
        "0x41\t\t\tx\tx\tx\t0x61\t0x0041\n"
        "0x42\t\t\tx\tx\tx\t0x62\t0x0042\n"
        "0x61\t\t\tx\tx\tx\t\t0x0061\n"
        "0x62\t\t\tx\tx\tx\t\t0x0062\n"
        "0xA8\t\t\t\t\t\t\t0x00A8\n"
        "0xA9\t\t\t\t\t\t\t0x00A9\n"
        "0xC3\t\t\t\tx\tx\t\t0x00C3\n"
        "0xC6\t\t\t\tx\tx\t0xE6\t0x0416\n"
        "0xE6\t\t\t\tx\tx\t\t0x0436\n";
    char directory[] = "/tmp/zorvel-string-test-XXXXXX";
    if (!mkdtemp(directory))
        ADD_FAILURE() << "no temporary directory";
    std::string path = std::string(directory) + "/test.cfg";
    FILE* file = fopen(path.c_str(), "w");
    fputs(lines, file);
    fclose(file);
    String::Chars name("ZV-STRING-TEST", 0);
    Charset_registry::load_charset(nullptr, *new String(safe_strdup(path.c_str()), L_CLEAN), name);
    remove(path.c_str());
    remove(directory);
    charset = &Charset_registry::get(name);
    return *charset;
}

#endif
