// The table text file reader and writer: fields, enclosers, skipped lines,
// the header, and the refusal of cells that would not load back.
#include "classes/data/table_text_file.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/table.h"
#include "thrown_exception.h"

namespace {

// "columns|row;row" with cells joined by "," ("-" for nameless).
std::string listing(const Table& table) {
    std::string result;
    // The "-" keeps a nameless table apart from one with an empty header: an empty text gives "-|"
    // when read as nameless and "|" otherwise.
    if (!table.columns()) {
        result = "-";
    } else {
        for (size_t i = 0; i < table.columns()->count(); ++i)
            result += (i ? "," : "") + std::string(table.columns()->get(i)->flatten());
    }
    result += "|";
    for (size_t row = 0; row < table.count(); ++row) {
        if (row)
            result += ";";
        const Table_row& cells = *table.get(row);
        // The comma is written before each cell but the first, so empty cells can be seen: a row
        // of "x" and an empty cell is listed as "x,".
        for (size_t i = 0; i < cells.count(); ++i)
            result += (i ? "," : "") + std::string(cells.get(i)->flatten());
    }
    return result;
}

// A writable copy in collected memory, as the file layer hands text over.
char* writable(const char* text) {
    char* buffer = safe_malloc_text(strlen(text) + 1);
    strcpy(buffer, text);
    return buffer;
}

// An encloser of 0 means that there is none, so quotes in the text are then ordinary characters.
std::string read(const char* text, char separator = '\t', char encloser = 0, bool nameless = false) {
    char* buffer = writable(text);
    Table_text_format format;
    format.separator = separator;
    format.encloser = encloser;
    return listing(read_table_text(buffer, format, nameless));
}

// Blank lines and lines beginning with '#' are skipped, both before the header and between rows.
// When '#' is itself the separator or the encloser, such a line is data: "#x#y" split at '#' gives
// an empty cell, "x" and "y".
TEST(TableTextFile, ReadsFieldsLinesAndHeader) {
    // Inside an enclosed cell the separator and LF are plain text, and a doubled encloser stands
    // for one. An encloser with other text after it does not close the cell, so 'e'f' reads as
    // e'f. A cell left open runs to the end of the text, and an encloser in the middle of an
    // unenclosed cell, as in q'r, is kept.
    struct Case {
        const char* text;
        char separator;
        char encloser;
        bool nameless;
        const char* expected;
    } cases[] = {
        {"a\tb\n1\t2\n", '\t', 0, false, "a,b|1,2"},
        {"a\tb\n1\t2", '\t', 0, false, "a,b|1,2"},
        {"a\tb\nx\t", '\t', 0, false, "a,b|x,"},
        {"\n# c\na\n#x\n\n1\n", '\t', 0, false, "a|1"},
        {"a#b\n#x#y\n", '#', 0, false, "a,b|,x,y"},
        {"a\n#x#\n\n#y#\n", '\t', '#', false, "a|x;y"},
        {"'a''b'\t'c\nd'\n'e'f'\t'g'", '\t', '\'', false, "a'b,c\nd|e'f,g"},
        {"'x\ty", '\t', '\'', true, "-|x\ty"},
        {"q'r\t's", '\t', '\'', true, "-|q'r,s"},
        {"", '\t', 0, false, "|"},
        {"", '\t', 0, true, "-|"},
        {"\n\n", '\t', 0, true, "-|"},
        {"a\n\t\n", '\t', 0, false, "a|,"},
    };
    // The last line needs no LF, a separator at its end still opens an empty cell, and rows may
    // have more cells than the header, as the two empty cells under the single column "a" show.
    for (const Case& c : cases)
        EXPECT_EQ(read(c.text, c.separator, c.encloser, c.nameless), c.expected) << c.text;
}

std::string write(const Table& table, char separator, char encloser, Table_text_header header) {
    std::string out;
    Table_text_format format;
    format.separator = separator;
    format.encloser = encloser;
    write_table_text(out, table, format, header);
    return out;
}

Table& table_of(const char* text, bool nameless) {
    // Unlike read, this helper always sets an encloser, so that the tests can make cells holding
    // the separator or a LF. The separator keeps its default.
    Table_text_format format;
    format.encloser = '\'';
    return read_table_text(writable(text), format, nameless);
}

TEST(TableTextFile, WritesHeaderAndRows) {
    Table& named = table_of("a\t'it''s'\n1\t'x\ty'\n", false);
    // With an encloser each name and cell is wrapped, a quote inside is doubled and the TAB is
    // written as it is, so this output equals the input apart from the added quotes.
    EXPECT_EQ(write(named, '\t', '\'', TABLE_TEXT_HEADER), "'a'\t'it''s'\n'1'\t'x\ty'\n");
    // A row shorter than the header is written with the cells it has and is not padded.
    EXPECT_EQ(write(table_of("a\tb\n1\n", false), ',', 0, TABLE_TEXT_HEADER), "a,b\n1\n");
    Table& nameless = table_of("p\tq\n", true);
    // A nameless table has its column numbers written as the header, 0 and 1 for the two cells.
    // With neither names nor rows, a fixed line is written instead.
    EXPECT_EQ(write(nameless, '\t', 0, TABLE_TEXT_HEADER), "0\t1\np\tq\n");
    EXPECT_EQ(write(nameless, '\t', 0, TABLE_TEXT_NO_HEADER), "p\tq\n");
    EXPECT_EQ(write(table_of("", true), '\t', 0, TABLE_TEXT_HEADER), "empty nameless table\n");
}

TEST(TableTextFile, RefusesCellsThatWouldNotLoadBack) {
    Table& named = table_of("a\tb\n1\t'x\ty'\n'p\nq'\n", false);
    // Without an encloser the TAB in row 0 would read back as two cells. The exception names the
    // row and column and carries the cell's text as its source.
    Exception e = thrown_exception([&] { write(named, '\t', 0, TABLE_TEXT_HEADER); });
    EXPECT_STREQ(e.comment(), "cell of row 0, column 'b' holds the separator or a line feed, which only an encloser can save");
    EXPECT_STREQ(e.source()->flatten(), "x\ty");
    // With ',' as the separator the TAB in row 0 does no harm, so the first refused cell is the
    // one with a LF in row 1.
    e = thrown_exception([&] { write(named, ',', 0, TABLE_TEXT_NO_HEADER); });
    EXPECT_STREQ(e.comment(), "cell of row 1, column 'a' holds the separator or a line feed, which only an encloser can save");
    Table& nameless = table_of("1\t'x,y'\n", true);
    // A nameless table has no column name to report, so the message gives the number 1 without
    // quotes.
    e = thrown_exception([&] { write(nameless, ',', 0, TABLE_TEXT_NO_HEADER); });
    EXPECT_STREQ(e.comment(), "cell of row 0, column 1 holds the separator or a line feed, which only an encloser can save");
    // The table has no rows, so the refusal can come from the header alone: names are checked like
    // cells.
    e = thrown_exception([&] { write(table_of("'a,b'\n", false), ',', 0, TABLE_TEXT_HEADER); });
    EXPECT_STREQ(e.comment(), "name of column 'a,b' holds the separator or a line feed, which only an encloser can save");
}

}  // namespace
