// Helpers for the charset tests: charset description files written into a
// temporary directory, and two small 8-bit test charsets loaded once per
// process into the registry (libxml2 gives a process only ten charset slots,
// so tests share these instead of loading their own).
//
// ZV-TEST-CYR: printable ASCII; 0xC0/0xE0 and 0xC1/0xE1 are А/а and Б/б
// (U+0410/U+0430, U+0411/U+0431) with their case pairs; 0x90 is U+1F600,
// 0x91 is 0x80000000 (no character), 0x92 is U+2116 with the second code
// point U+2117; 0xE9 has no code point. It lacks U+0401 (Ё).
// ZV-TEST-LAT: printable ASCII; 0xE9 is U+00E9 (é) and 0xD0 is U+0410 (А).
#ifndef ZORVEL_TESTS_UNIT_CHARSET_TEST_SUPPORT_H
#define ZORVEL_TESTS_UNIT_CHARSET_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/memory.h"
#include "core/string.h"

// The files written so far and the process that made the directory, which
// alone removes them at exit (death-test children share the directory).
struct Charset_test_files {
    std::string directory;
    std::vector<std::string> paths;
    pid_t owner = getpid();
};

inline Charset_test_files& charset_test_files() {
    static Charset_test_files files;
    return files;
}

inline void remove_charset_test_files() {
    Charset_test_files& files = charset_test_files();
    if (getpid() != files.owner)
        return;
    for (const std::string& path : files.paths)
        unlink(path.c_str());
    rmdir(files.directory.c_str());
}

// A fresh directory for this test process's files, removed at exit.
inline const std::string& charset_test_directory() {
    Charset_test_files& files = charset_test_files();
    if (files.directory.empty()) {
        char pattern[] = "/tmp/zorvel-charset-XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        files.directory = made ? made : "/tmp";
        if (made)
            atexit(remove_charset_test_files);
    }
    return files.directory;
}

// Writes text into the file name of the test directory; returns its path.
inline std::string write_test_file(const std::string& name, const std::string& text) {
    std::string path = charset_test_directory() + "/" + name;
    charset_test_files().paths.push_back(path);
    FILE* file = fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
    return path;
}

// A clean String of a copy of text, in collected memory.
inline String& test_string(const std::string& text) {
    return *new String(safe_strdup(text.c_str(), text.size()), text.size(), L_CLEAN);
}

inline String::Chars test_chars(const char* text) { return String::Chars(text, 0); }

// Lines for the printable ASCII bytes: each its own code point, A-Z with
// their lower-case counterparts.
inline std::string printable_ascii_lines() {
    std::string lines;
    char line[64];
    for (int byte = 0x20; byte < 0x7F; byte++) {
        int lower = byte >= 'A' && byte <= 'Z' ? byte + 32 : 0;
        snprintf(line, sizeof line, "0x%02X\t\t\t\t\t\t0x%02X\t0x%04X\n", byte, lower, byte);
        lines += line;
    }
    return lines;
}

inline Charset& load_test_charset(const char* name, const std::string& body) {
    std::string path = write_test_file(std::string(name) + ".cfg", "char\tspace\tdigit\thex\tletter\tword\tlower\tunicode\n" + body);
    Charset_registry::load_charset(nullptr, test_string(path), test_chars(name));
    return Charset_registry::get(test_chars(name));
}

inline Charset& test_cyrillic_charset() {
    static Charset& charset = load_test_charset(
        "ZV-TEST-CYR", printable_ascii_lines() +
                           "0xC0\t\t\t\tx\tx\t0xE0\t0x0410\n"
                           "0xE0\t\t\t\tx\tx\t\t0x0430\n"
                           "0xC1\t\t\t\tx\tx\t0xE1\t0x0411\n"
                           "0xE1\t\t\t\tx\tx\t\t0x0431\n"
                           "0x90\t\t\t\t\t\t\t0x1F600\n"
                           "0x91\t\t\t\t\t\t\t0x80000000\n"
                           "0x92\t\t\t\t\t\t\t0x2116\t0x2117\n"
                           "0xE9\t\t\t\tx\tx\n");
    return charset;
}

inline Charset& test_latin_charset() {
    static Charset& charset = load_test_charset("ZV-TEST-LAT", printable_ascii_lines() +
                                                                   "0xE9\t\t\t\tx\tx\t\t0x00E9\n"
                                                                   "0xD0\t\t\t\tx\tx\t\t0x0410\n");
    return charset;
}

inline Charset& utf8_charset() { return Charset_registry::utf8(); }

inline std::string text_of(const Text_buffer& buffer) { return std::string(buffer.text, buffer.length); }

#endif
