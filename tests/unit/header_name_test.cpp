// Header-name capitalisation and the case-blind prefix test.
#include "core/header_name.h"

#include <gtest/gtest.h>

TEST(HeaderName, CapitalizesWordStartsAndLowersTheRest) {
    // A letter is raised at the start and after a hyphen, underscore or space; the separators
    // themselves stay as they are.
    EXPECT_STREQ(capitalize_header_name("content-type"), "Content-Type");
    EXPECT_STREQ(capitalize_header_name("CONTENT-TYPE"), "Content-Type");
    EXPECT_STREQ(capitalize_header_name("X_FORWARDED_FOR"), "X_Forwarded_For");
    EXPECT_STREQ(capitalize_header_name("set cookie"), "Set Cookie");

    const char* capitalized = "Content-Type";
    // On char pointers EXPECT_EQ compares addresses, so this demands the same pointer back,
    // without a copy, when the name is already capitalised.
    EXPECT_EQ(capitalize_header_name(capitalized), capitalized);
    EXPECT_EQ(capitalize_header_name(nullptr), nullptr);
}

TEST(StartsWithNocase, ComparesLowerCasedPrefixes) {
    // With whole set, the text must end where the pattern ends: GETX fails against get, but passes
    // as a prefix. An empty pattern is a prefix of x, yet equals only an empty text.
    struct Case {
        const char* text;
        const char* pattern;
        bool whole;
        bool expected;
    } cases[] = {
        {"GET", "get", true, true},
        {"get", "get", true, true},
        {"GETX", "get", true, false},
        {"GETX", "get", false, true},
        {"GE", "get", false, false},
        {"MULTIPART/FORM-DATA; boundary=x", "multipart/form-data", false, true},
        {"Multipart/Form-Data", "multipart/form-data", true, true},
        {"a-b", "a_b", false, false},
        {"x", "", false, true},
        {"x", "", true, false},
        {"", "", true, true},
        {"", "a", false, false},
        {nullptr, "a", false, false},
        {"a", nullptr, false, false},
    };
    // The fallback to "null" matters because streaming a null char pointer is undefined behaviour.
    for (const Case& c : cases)
        EXPECT_EQ(starts_with_nocase(c.text, c.pattern, c.whole), c.expected)
            << (c.text ? c.text : "null") << " / " << (c.pattern ? c.pattern : "null") << " whole=" << c.whole;
}
