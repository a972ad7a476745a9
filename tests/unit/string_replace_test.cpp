// Dictionary building and String::replace: row order decides between
// entries, rows without a replacement delete, the languages of kept text and
// of replacements, and the refusal of an empty from text.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/dictionary.h"
#include "core/string.h"
#include "string_test_support.h"
#include "thrown_exception.h"

namespace {

// A dictionary of (from, to) rows; a null to is a row with one cell.
Dictionary& dictionary_of(const std::vector<std::pair<const char*, const char*>>& rows) {
    auto* dictionary = new Dictionary(rows.size());
    for (const auto& row : rows)
        dictionary->add(*new String(row.first, L_CLEAN), row.second ? new String(row.second, L_CLEAN) : nullptr);
    return *dictionary;
}

}  // namespace

TEST(DictionaryReplace, Replacements) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> rows;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        // The first matching row in table order wins.
        {{{"a", "1"}, {"ab", "2"}}, "ab", "1b"},
        {{{"ab", "2"}, {"a", "1"}}, "ab aa", "2 11"},
        // A row with one cell, or an empty second cell, deletes.
        {{{"x", nullptr}, {"y", ""}}, "axbyc", "abc"},
        {{{"&", "&amp;"}, {"<", "&lt;"}}, "a<&>", "a&lt;&amp;>"},
        // A from text longer than what is left does not match.
        {{{"abc", "X"}}, "xxab", "xxab"},
        {{{"abc", "X"}}, "abcab", "Xab"},
        {{{"z", "Z"}}, "", ""},
        {{{"q", "Q"}}, "none here", "none here"},
    };
    for (const Case& c : cases) {
        Dictionary& dictionary = dictionary_of(c.rows);
        String source(c.text, L_CLEAN);
        EXPECT_EQ(text_of(source.replace(dictionary)), c.result) << c.text;
    }
}

TEST(DictionaryReplace, LanguagesOfKeptTextAndReplacements) {
    Dictionary dictionary(1);
    dictionary.add(String("-", L_CLEAN), &string_of({{"<", L_CLEAN}, {"!", L_TAINTED}}));
    String& source = string_of({{"ab-", L_CLEAN}, {"c-d", L_TAINTED}});
    String& result = source.replace(dictionary);
    EXPECT_EQ(text_of(result), "ab<!c<!d");
    EXPECT_EQ(letters_of(result), "000TT0TT");
    EXPECT_EQ(letters_of(source), "000TTT");

    String one_letter("x-y", L_TAINTED);
    String& replaced = one_letter.replace(dictionary);
    EXPECT_EQ(text_of(replaced), "x<!y");
    EXPECT_EQ(letters_of(replaced), "T0TT");
}

TEST(DictionaryReplace, FromTextsAreFlattenedAndIndexedByFirstByte) {
    String& from = string_of({{"ab", L_CLEAN}});
    from.append_cstr_copy(std::string(40, 'c').c_str(), 0, L_TAINTED);
    ASSERT_TRUE(CORD_is_node(from.body()));
    Dictionary dictionary(0);
    dictionary.add(String("x", L_CLEAN), nullptr);
    dictionary.add(from, nullptr);
    dictionary.add(String("a", L_CLEAN), nullptr);
    EXPECT_EQ(dictionary.count(), 3u);
    EXPECT_EQ(dictionary.first('x'), 1u);
    EXPECT_EQ(dictionary.first('a'), 2u);
    EXPECT_EQ(dictionary.first('b'), 0u);
    EXPECT_TRUE(CORD_is_flat(from.body()));
    EXPECT_EQ(dictionary.entry(1).from, from.body());
    EXPECT_EQ(dictionary.entry(1).from_length, 42u);
    EXPECT_EQ(std::string(dictionary.entry(1).from), "ab" + std::string(40, 'c'));
    EXPECT_EQ(dictionary.entry(1).to, nullptr);
}

TEST(DictionaryReplace, EmptyFromIsAnError) {
    Dictionary dictionary(1);
    Exception e = thrown_exception([&] { dictionary.add(String(), new String("x", L_CLEAN)); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_STREQ(e.comment(), "dictionary table 'from' column elements must not be empty");
    EXPECT_EQ(dictionary.count(), 0u);
}
