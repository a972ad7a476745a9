// Table: the name index, row selection for copies and searches, the current
// row, nameless column numbers.
#include "core/table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "thrown_exception.h"

namespace {

// Checks how a Table finds columns, copies chosen rows and keeps a current row. Small helpers
// build the tables from text and turn their cells back into strings for comparison. Copies and
// locate both take a Table_options with an offset, a limit and a direction. The current row is
// state shared by several calls: set_current, offset and a successful locate move it, and item
// reads from it.
String& text(const char* t) { return *new String(t, L_CLEAN); }

Table_columns* columns(std::initializer_list<const char*> names) {
    Table_columns* result = new Table_columns();
    for (const char* name : names)
        result->push(&text(name));
    return result;
}

// A nameless table whose rows hold one cell: "r0", "r1", ...
Table& numbered_rows(int count) {
    // Null columns make the table nameless, so column names are then read as numbers.
    Table& table = *new Table(nullptr, 3);
    for (int i = 0; i < count; i++) {
        Table_row* row = new Table_row();
        // The text is duplicated because the temporary std::string, and the buffer c_str() points
        // to, are gone at the end of the statement.
        row->push(&text(safe_strdup(("r" + std::to_string(i)).c_str())));
        table.push(row);
    }
    return table;
}

std::vector<std::string> cells(const Table& table) {
    std::vector<std::string> result;
    for (Table_row* row : table)
        result.push_back(row->get(0)->flatten());
    return result;
}

Table_options options(size_t offset, size_t limit, bool reverse) {
    Table_options o;
    o.offset = offset;
    o.limit = limit;
    o.reverse = reverse;
    return o;
}

}  // namespace

TEST(Table, LaterDuplicateColumnNameWins) {
    // "a" stands at 0 and at 2, and the name index keeps 2. Both columns remain in the list, so
    // the count is still 3.
    Table table(columns({"a", "b", "a"}), 3);
    EXPECT_EQ(table.column_index(text("a"), false), 2);
    EXPECT_EQ(table.column_index(text("b"), false), 1);
    EXPECT_EQ(table.column_index(text("c"), false), -1);
    EXPECT_EQ(table.columns()->count(), 3u);
    // With true as the second argument an unknown name throws; with false it gives -1.
    EXPECT_STREQ(thrown_exception([&] { table.column_index(text("c"), true); }).comment(), "column not found");
}

TEST(Table, NamelessColumnsAreNumbers) {
    Table& table = numbered_rows(0);
    // The number is not checked against the rows: this table has none, and 16 is still accepted.
    // Hexadecimal is understood, an empty name means 0, and other text throws.
    EXPECT_EQ(table.column_index(text("1"), true), 1);
    EXPECT_EQ(table.column_index(text("0x10"), true), 16);
    EXPECT_EQ(table.column_index(text(""), true), 0);
    EXPECT_STREQ(thrown_exception([&] { table.column_index(text("x"), true); }).type(), "number.format");
}

TEST(Table, CopiesChooseRowsByOptions) {
    const size_t all = Table_options::all_rows;
    // In reverse, the walk begins at the offset and goes down to row 0, so offset 2 gives r2, r1,
    // r0. A negative number turned into size_t is huge: as an offset it lies past the last row and
    // selects nothing, while as a limit it is cut to the 4 rows left after offset 1.
    const struct {
        Table_options o;
        std::vector<std::string> rows;
    } cases[] = {
        {options(2, all, false), {"r2", "r3", "r4"}},
        {options(2, all, true), {"r2", "r1", "r0"}},
        {options(2, 1, true), {"r2"}},
        {options(5, all, false), {}},
        {options(0, 0, false), {}},
        {options(static_cast<size_t>(-3), all, false), {}},
        {options(1, static_cast<size_t>(-1), false), {"r1", "r2", "r3", "r4"}},
    };
    Table& source = numbered_rows(5);
    for (const auto& c : cases)
        EXPECT_EQ(cells(Table(source, c.o)), c.rows);
    EXPECT_TRUE(cells(Table(numbered_rows(0), options(0, all, false))).empty());
}

TEST(Table, LocateFindsFirstInWalkingOrderOrRestoresTheRow) {
    Table& table = numbered_rows(4);
    // The same row object is pushed again, so "r1" is found at 1 and at 4, and the index tells
    // which way the search walked.
    table.push(table.get(1));  // a second "r1" at the end
    table.set_current(2);
    Table_options forward;
    EXPECT_TRUE(table.locate(0, text("r1"), forward));
    EXPECT_EQ(table.current(), 1u);
    // Offset 4 is the last row, so the backward walk meets the second "r1" at once.
    Table_options backward = options(4, Table_options::all_rows, true);
    EXPECT_TRUE(table.locate(0, text("r1"), backward));
    EXPECT_EQ(table.current(), 4u);
    // Neither column exists in these one-cell rows. That is a failed search and not an error, and
    // the current row must be 3 again afterwards.
    for (int column : {-1, 5}) {
        Table_options o;
        table.set_current(3);
        EXPECT_FALSE(table.locate(column, text("r1"), o));
        EXPECT_EQ(table.current(), 3u);
    }
}

TEST(Table, OffsetWrapsAndItemMissesShortRows) {
    Table& table = numbered_rows(4);
    // One step back from row 0 wraps to the last row, 3.
    table.offset(false, -1);
    EXPECT_EQ(table.current(), 3u);
    // With true the offset counts from row 0 and not from the current row: 6 modulo 4 is 2,
    // whereas counting from row 3 would give 1.
    table.offset(true, 6);
    EXPECT_EQ(table.current(), 2u);
    EXPECT_EQ(table.item(1), nullptr);
    EXPECT_EQ(std::string(table.item(0)->flatten()), "r2");
    Table& empty = numbered_rows(0);
    // With no rows there is nothing to wrap around, so the current row stays 0 and item gives
    // null.
    empty.offset(false, 3);
    EXPECT_EQ(empty.current(), 0u);
    EXPECT_EQ(empty.item(0), nullptr);
}
