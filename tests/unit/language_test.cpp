// Language letters: the table of the names scripts use, and which letters a
// String may store.
#include <gtest/gtest.h>

#include "core/hash.h"
#include "core/language.h"
#include "core/string.h"

// An optimized name has the letter of its plain form with bit 0x80 set: 'X' is 0x58, so
// optimized-xml is 0xD8. Letters are held as int because such values do not fit a signed char.
TEST(LanguageNames, TheSixteenNamesAndTheirLetters) {
    struct Case {
        const char* name;
        int letter;
    };
    const Case cases[] = {
        {"clean", '0'},          {"as-is", 'A'},       {"optimized-as-is", 'A' | 0x80},
        {"file-spec", 'F'},      {"http-header", 'h'}, {"mail-header", 'm'},
        {"uri", 'U'},            {"sql", 'Q'},         {"js", 'J'},
        {"xml", 'X'},            {"optimized-xml", 'X' | 0x80},
        {"html", 'H'},           {"optimized-html", 'H' | 0x80},
        {"regex", 'R'},          {"zorvel-code", 'z'}, {"json", 'S'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(language_by_name(c.name), c.letter) << c.name;
        EXPECT_EQ(language_by_name(String(c.name, L_CLEAN)), c.letter) << c.name;
        EXPECT_TRUE(is_stored_language(static_cast<unsigned char>(c.letter))) << c.name;
    }
    // With the sixteen cases above all found, this count proves that the table has no further
    // name.
    EXPECT_EQ(language_names().count(), 16);
}

TEST(LanguageNames, InternalLettersAndOtherTextsHaveNoName) {
    // The result 0 means no such name and differs from the letter '0' of clean. Names match whole
    // and case by case, so "HTML" and "html " both fail.
    for (const char* name : {"tainted", "cookie", "HTML", "optimized", "", "html "})
        EXPECT_EQ(language_by_name(name), 0) << '"' << name << '"';
}

TEST(LanguageLetters, StoredLettersAndKeepAppended) {
    // Tainted and cookie letters can be stored although scripts have no name for them.
    EXPECT_TRUE(is_stored_language(L_TAINTED));
    EXPECT_TRUE(is_stored_language(L_COOKIE));
    EXPECT_TRUE(is_stored_language(L_OPTIMIZED_CLEAN));
    EXPECT_FALSE(is_stored_language(0));
    // The bit needs a letter under it; alone it is not storable.
    EXPECT_FALSE(is_stored_language(optimize_bit));
    EXPECT_FALSE(is_stored_language('q'));
    EXPECT_FALSE(is_stored_language(keep_appended));
    EXPECT_FALSE(has_optimize_bit(keep_appended));
}
