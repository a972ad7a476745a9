// VRegex: compiling with the charset's own tables (case of 8-bit letters),
// UTF-8 mode for the UTF-8 charset, the error of a run the match limits stop,
// and setting a compiled regex anew.
#include <string>

#include <gtest/gtest.h>

#include "classes/data/vregex.h"
#include "string_test_support.h"
#include "thrown_exception.h"

namespace {

// A compiled and studied regex of pattern and options in charset.
VRegex& compiled(const Charset& charset, const char* pattern, const char* options = nullptr) {
    VRegex& regex = *new VRegex();
    regex.set(charset, *new String(pattern, L_CLEAN), options ? new String(options, L_CLEAN) : nullptr);
    regex.compile();
    regex.study();
    return regex;
}

int run(VRegex& regex, const std::string& subject) {
    int ovector[30];
    return regex.exec(subject.c_str(), subject.size(), ovector, 30, 0);
}

}  // namespace

TEST(VRegex, CaselessMatchingUsesTheCharsetTables) {
    // 0xC6 and 0xE6 are one letter in two cases only in the 8-bit charset.
    const Charset& eight_bit = eight_bit_charset();
    EXPECT_EQ(run(compiled(eight_bit, "\xC6", "i"), "x\xE6"), 1);
    EXPECT_EQ(run(compiled(eight_bit, "\xC6"), "x\xE6"), -1);
    EXPECT_EQ(run(compiled(eight_bit, "^\\w$"), "\xE6"), 1);
}

TEST(VRegex, UTF8CharsetCompilesForCharacters) {
    // A dot takes the two bytes of one character.
    EXPECT_EQ(run(compiled(utf8_charset(), "^.$"), "\xD0\xB6"), 1);
    EXPECT_EQ(run(compiled(eight_bit_charset(), "^.$"), "\xD0\xB6"), -1);
}

TEST(VRegex, RunsStoppedByTheLimitsRaise) {
    VRegex& regex = compiled(utf8_charset(), "(a)*b");
    Exception e = thrown_exception([&] { run(regex, std::string(200000, 'a')); });
    EXPECT_STREQ(e.type(), "pcre.execute");
    EXPECT_STREQ(e.comment(), "execution error (-21)");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(text_of(*e.source()), "(a)*b");
    EXPECT_EQ(letters_of(*e.source()), "TTTTT");
}

TEST(VRegex, SetAgainDropsTheEarlierCode) {
    VRegex& regex = compiled(utf8_charset(), "a");
    regex.set(utf8_charset(), *new String("b", L_CLEAN), nullptr);
    EXPECT_EQ(regex.code(), nullptr);
    EXPECT_EQ(regex.study_data(), nullptr);
    regex.compile();
    regex.study();
    EXPECT_EQ(run(regex, "b"), 1);
    EXPECT_EQ(run(regex, "a"), -1);
}
