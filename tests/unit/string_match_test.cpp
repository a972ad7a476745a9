// String::match with a scripted expression: the cells of each row, what the
// row function is told, the columns of the table, the global scan and where
// it stops, empty matches at line breaks, and the count-only table.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/compiled_regex.h"
#include "core/string.h"
#include "core/table.h"
#include "string_test_support.h"

namespace {

// An expression whose runs give prepared answers in order: the pairs count
// and the offsets of each run. It records the start offsets it was run at.
class Scripted_regex : public Compiled_regex {
public:
    struct Answer {
        int pairs;  // -1: no match
        std::vector<int> offsets;
    };

    Scripted_regex(int flags, std::vector<Answer> answers) : flags_(flags), answers_(std::move(answers)) {}

    int match_flags() const override { return flags_; }
    int exec(const char*, size_t, int* ovector, int ovector_size, size_t start_offset) override {
        starts.push_back(start_offset);
        if (next_ >= answers_.size())
            return -1;
        const Answer& answer = answers_[next_++];
        for (size_t i = 0; i < answer.offsets.size() && static_cast<int>(i) < ovector_size; ++i)
            ovector[i] = answer.offsets[i];
        return answer.pairs;
    }

    std::vector<size_t> starts;

private:
    int flags_;
    std::vector<Answer> answers_;
    size_t next_ = 0;
};

// What the row function saw: one line per call.
struct Seen {
    std::vector<std::string> calls;
    std::vector<Table_row*> rows;
};

std::string cells_of(const Table_row& row) {
    std::string text;
    for (const String* cell : row)
        text += "<" + text_of(*cell) + ">";
    return text;
}

void note_row(Table& table, Table_row* row, size_t previous_end, size_t begin, size_t end, size_t length,
              void* data) {
    Seen& seen = *static_cast<Seen*>(data);
    std::string line = std::to_string(previous_end) + " " + std::to_string(begin) + "-" + std::to_string(end) +
                       " of " + std::to_string(length);
    if (row) {
        line += " " + cells_of(*row);
        seen.rows.push_back(row);
        table.push(row);
    } else {
        line += " end";
    }
    seen.calls.push_back(line);
}

const int global = Compiled_regex::MATCH_GLOBAL;
const int parts = Compiled_regex::MATCH_PARTS;

}  // namespace

TEST(StringMatch, GlobalRowsWithPartsAndGroups) {
    String& text = *new String("a12b345", L_CLEAN);
    Scripted_regex regex(global | parts, {{2, {1, 3, 1, 2}}, {2, {4, 7, 5, 7}}});
    Seen seen;
    int count = 0;
    Table* table = text.match(regex, note_row, &seen, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(regex.starts, (std::vector<size_t>{0, 3, 7}));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"0 1-3 of 7 <a><12><b345><1>", "3 4-7 of 7 <a12b><345><><45>",
                                                    "0 0-7 of 7 end"}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count(), 2u);
    ASSERT_NE(table->columns(), nullptr);
    ASSERT_EQ(table->columns()->count(), 103u);
    EXPECT_EQ(text_of(*table->columns()->get(0)), "prematch");
    EXPECT_EQ(text_of(*table->columns()->get(1)), "match");
    EXPECT_EQ(text_of(*table->columns()->get(2)), "postmatch");
    EXPECT_EQ(text_of(*table->columns()->get(3)), "1");
    EXPECT_EQ(text_of(*table->columns()->get(102)), "100");
    EXPECT_EQ(letters_of(*table->columns()->get(102)), "000");
    EXPECT_EQ(table->column_index(*new String("7", L_CLEAN), false), 9);
}

TEST(StringMatch, EachCallStartsFromAnEmptyTable) {
    String& text = *new String("ab", L_CLEAN);
    int count = 0;
    Seen seen;
    Scripted_regex first(0, {{1, {0, 1}}});
    Table* one = text.match(first, note_row, &seen, count);
    Scripted_regex second(0, {{1, {1, 2}}});
    Table* other = text.match(second, note_row, &seen, count);
    EXPECT_EQ(count, 2);
    EXPECT_NE(one, other);
    EXPECT_EQ(one->count(), 1u);
    EXPECT_EQ(other->count(), 1u);
}

TEST(StringMatch, WithoutGlobalOnlyTheFirstMatch) {
    String& text = *new String("aaa", L_CLEAN);
    Scripted_regex regex(0, {{1, {0, 1}}, {1, {1, 2}}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(regex.starts, (std::vector<size_t>{0}));
    EXPECT_EQ(seen.calls.back(), "0 0-1 of 3 end");
}

TEST(StringMatch, CellsWithoutPartsAndGroupsThatDidNotTakePart) {
    String& text = *new String("xyz", L_CLEAN);
    // Group 1 unset, group 2 empty at 0, group 3 "y".
    Scripted_regex regex(0, {{4, {0, 2, -1, -1, 0, 0, 1, 2}}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    ASSERT_EQ(seen.rows.size(), 1u);
    const Table_row& row = *seen.rows[0];
    EXPECT_EQ(cells_of(row), "<><><><><><y>");
    // The three leading cells are one shared empty String.
    EXPECT_EQ(row.get(0), row.get(1));
    EXPECT_EQ(row.get(1), row.get(2));
    EXPECT_TRUE(row.get(0)->is_empty());
}

TEST(StringMatch, AFullVectorGivesAllHundredGroups) {
    String& text = *new String("abc", L_CLEAN);
    std::vector<int> offsets{0, 1};
    for (int group = 1; group <= 100; ++group) {
        offsets.push_back(0);
        offsets.push_back(1);
    }
    Scripted_regex regex(0, {{0, offsets}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    ASSERT_EQ(seen.rows.size(), 1u);
    EXPECT_EQ(seen.rows[0]->count(), 103u);
    EXPECT_EQ(text_of(*seen.rows[0]->get(102)), "a");
}

TEST(StringMatch, CellsKeepTheirLanguages) {
    String& text = string_of({{"ab", L_CLEAN}, {"cd", L_TAINTED}});
    Scripted_regex regex(parts, {{2, {1, 3, 2, 3}}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    const Table_row& row = *seen.rows[0];
    EXPECT_EQ(letters_of(*row.get(0)), "0");
    EXPECT_EQ(letters_of(*row.get(1)), "0T");
    EXPECT_EQ(letters_of(*row.get(2)), "T");
    EXPECT_EQ(letters_of(*row.get(3)), "T");
}

TEST(StringMatch, CountOnlyGivesNoTable) {
    String& text = *new String("aa", L_CLEAN);
    Scripted_regex regex(global | Compiled_regex::MATCH_COUNT, {{1, {0, 1}}, {1, {1, 2}}});
    Seen seen;
    int count = 0;
    EXPECT_EQ(text.match(regex, note_row, &seen, count), nullptr);
    EXPECT_EQ(count, 2);
}

TEST(StringMatch, AnEmptyMatchAtTheStartEndsTheScan) {
    String& text = *new String("abc", L_CLEAN);
    Scripted_regex regex(global, {{1, {0, 0}}, {1, {1, 1}}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(regex.starts, (std::vector<size_t>{0}));
}

// An empty match at a line break is passed over, and the text before the
// next match still starts where the last match ended, so that a
// replacement keeps the line break. An empty match the scan already made a
// row for, found again from its own position, is not a second match.
TEST(StringMatch, EmptyMatchesAtLineBreaksAndFoundTwice) {
    String& text = *new String("a\nb", L_CLEAN);
    Scripted_regex regex(global, {{1, {1, 1}}, {1, {1, 1}}, {1, {3, 3}}, {1, {3, 3}}});
    Seen seen;
    int count = 0;
    text.match(regex, note_row, &seen, count);
    EXPECT_EQ(regex.starts, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"0 1-1 of 3 <><><>", "1 3-3 of 3 <><><>", "0 0-3 of 3 end"}));
}

TEST(StringMatch, NoMatchStillEndsWithTheFinalCall) {
    String text;
    Scripted_regex regex(global, {});
    Seen seen;
    int count = 0;
    Table* table = text.match(regex, note_row, &seen, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"0 0-0 of 0 end"}));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count(), 0u);
}
