// VTable: the row count as number and truth value, the unset value, and
// element reading of the current row (columns, "fields", nameless numbers).
#include "classes/data/vtable.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json_options.h"
#include "core/table.h"
#include "core/vhash.h"
#include "thrown_exception.h"

namespace {

String& text(const char* t) { return *new String(t, L_CLEAN); }

// Nothing here ties the number of cells to the columns of a table, so rows may be shorter or
// longer than the header.
Table_row* row(std::initializer_list<const char*> cells) {
    Table_row* result = new Table_row();
    for (const char* cell : cells)
        result->push(&text(cell));
    return result;
}

// Columns a, b, a (the later a wins) and the rows (1, 2, 3) and (4).
Table& named_table() {
    Table_columns* columns = new Table_columns();
    columns->push(&text("a")).push(&text("b")).push(&text("a"));
    Table& table = *new Table(columns, 3);
    table.push(row({"1", "2", "3"}));
    table.push(row({"4"}));
    return table;
}

std::string element_text(VTable& value, const char* name) {
    Value* element = value.read_element(text(name));
    return element && element->to_string() ? element->to_string()->flatten() : "<none>";
}

std::string hash_listing(Value* value) {
    std::string result;
    // Keys arrive as cords, which need not be plain C strings, so they are converted with their
    // length. Each cell must be non-null and have a text.
    value->to_hash()->for_each([&](CORD key, Value* cell) {
        result += std::string(CORD_to_const_char_star(key, CORD_len(key))) + "=" + cell->to_string()->flatten() + ";";
    });
    return result;
}

TEST(VTable, IsItsRowCountAsNumberAndTruth) {
    VTable value(named_table());
    EXPECT_STREQ(value.type_name(), "table");
    EXPECT_EQ(value.to_int(), 2);
    EXPECT_EQ(value.to_double(), 2.0);
    EXPECT_TRUE(value.to_bool());
    EXPECT_TRUE(value.defined());
    EXPECT_EQ(value.to_expr_operand(false).to_int(), 2);
    VTable empty(*new Table(nullptr, 3));
    EXPECT_FALSE(empty.to_bool());
    EXPECT_FALSE(empty.defined());
}

TEST(VTable, UnsetValueRefusesEveryUse) {
    VTable unset;
    EXPECT_EQ(unset.to_table(), nullptr);
    // The plus turns each lambda into a plain function pointer; the list needs one common type for
    // auto.
    for (auto use : {+[](VTable& v) { v.to_int(); }, +[](VTable& v) { v.to_bool(); },
                     +[](VTable& v) { v.defined(); }, +[](VTable& v) { v.to_double(); },
                     +[](VTable& v) { v.to_expr_operand(false); }}) {
        Exception e = thrown_exception([&] { use(unset); });
        EXPECT_STREQ(e.comment(), "getting unset vtable value");
    }
    // Reading an element of an unset value fails too, but as a missing column and not with the
    // message above.
    Exception e = thrown_exception([&] { unset.read_element(text("a")); });
    EXPECT_STREQ(e.comment(), "column not found");
}

TEST(VTable, ColumnsOfTheCurrentRow) {
    Table& table = named_table();
    VTable value(table);
    // The name a leads to the last of its two columns, index 2, hence 3 and not 1.
    EXPECT_EQ(element_text(value, "a"), "3");
    EXPECT_EQ(element_text(value, "b"), "2");
    table.set_current(1);
    // Row (4) has a single cell. Both names point past it, to index 2 and index 1, and read as
    // empty; the 4 itself is not reached by either name.
    EXPECT_EQ(element_text(value, "a"), "");
    EXPECT_EQ(element_text(value, "b"), "");
    Exception e = thrown_exception([&] { value.read_element(text("c")); });
    EXPECT_STREQ(e.comment(), "column not found");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_STREQ(e.source()->flatten(), "c");
}

TEST(VTable, FieldsHashOfTheCurrentRow) {
    Table& table = named_table();
    VTable value(table);
    // The doubled name gives one key, in the place of the first a but with the cell of the last.
    EXPECT_EQ(hash_listing(value.read_element(text("fields"))), "a=3;b=2;");
    table.set_current(1);
    EXPECT_EQ(hash_listing(value.read_element(text("fields"))), "a=;b=;");
    VTable empty(*new Table(named_table().columns(), 3));
    EXPECT_EQ(hash_listing(empty.read_element(text("fields"))), "");
    EXPECT_EQ(element_text(empty, "a"), "");
}

TEST(VTable, NamelessTableReadsColumnNumbers) {
    Table& table = *new Table(nullptr, 3);
    table.push(row({"x", "y"}));
    VTable value(table);
    // Names are parsed as column numbers from 0, so "1" is the second cell, and hex such as "0x0"
    // is accepted. A number past the row reads as empty, while "x" is no number and throws.
    EXPECT_EQ(element_text(value, "1"), "y");
    EXPECT_EQ(element_text(value, "0x0"), "x");
    EXPECT_EQ(element_text(value, "5"), "");
    EXPECT_EQ(hash_listing(value.read_element(text("fields"))), "0=x;1=y;");
    Exception e = thrown_exception([&] { value.read_element(text("x")); });
    EXPECT_STREQ(e.type(), "number.format");
}

// The JSON text of a table as plain bytes, with the languages of its pieces:
// "A" for as-is punctuation, "S" for JSON names and cells.
std::string json_of(Table& table, Json_options::Table_format format, const char* indent = nullptr) {
    Json_options options;
    options.table_format = format;
    options.indent = indent;
    return VTable(table).to_json(options).flatten();
}

// Two columns, and rows with as many cells, one too many, one too few and none, to show how each
// format treats them.
Table& json_table() {
    Table_columns* columns = new Table_columns();
    columns->push(&text("a")).push(&text("b"));
    Table& table = *new Table(columns, 3);
    table.push(row({"1", "x\"y"}));
    table.push(row({"2", "3", "extra"}));
    table.push(row({"only"}));
    table.push(row({}));
    return table;
}

TEST(VTable, JsonForms) {
    Table& table = json_table();
    EXPECT_EQ(json_of(table, Json_options::TABLE_ARRAY),
              "[\n[\"a\",\"b\"],\n[\"1\",\"x\"y\"],\n[\"2\",\"3\",\"extra\"],\n[\"only\"],\n[\"\"]\n]");
    // Cells are paired with names: the third cell has none and takes its index, "2", as key, and
    // missing cells are left out.
    EXPECT_EQ(json_of(table, Json_options::TABLE_OBJECT),
              "[\n{\"a\":\"1\",\"b\":\"x\"y\"},\n{\"a\":\"2\",\"b\":\"3\",\"2\":\"extra\"},\n{\"a\":\"only\"},\n{}\n]");
    // This form has no header, and a row of one cell loses its brackets.
    EXPECT_EQ(json_of(table, Json_options::TABLE_COMPACT),
              "[\n[\"1\",\"x\"y\"],\n[\"2\",\"3\",\"extra\"],\n\"only\",\n[\"\"]\n]");
    // The closing bracket gets the given indent, one tab, and the rows get one tab more.
    EXPECT_EQ(json_of(table, Json_options::TABLE_COMPACT, "\t"),
              "[\n\t\t[\"1\",\"x\"y\"],\n\t\t[\"2\",\"3\",\"extra\"],\n\t\t\"only\",\n\t\t[\"\"]\n\t]");
}

TEST(VTable, JsonOfEmptyAndNamelessTables) {
    Table_columns* columns = new Table_columns();
    columns->push(&text("a")).push(&text("b"));
    Table& empty = *new Table(columns, 3);
    EXPECT_EQ(json_of(empty, Json_options::TABLE_ARRAY), "[\n[\"a\",\"b\"]\n]");
    EXPECT_EQ(json_of(empty, Json_options::TABLE_OBJECT), "[]");
    EXPECT_EQ(json_of(empty, Json_options::TABLE_COMPACT), "[]");
    // A header without names is written like a row without cells, [""]; a table without a header
    // gives null in that place, as below.
    EXPECT_EQ(json_of(*new Table(new Table_columns(), 3), Json_options::TABLE_ARRAY), "[\n[\"\"]\n]");
    Table& nameless = *new Table(nullptr, 3);
    nameless.push(row({"p", "q"}));
    EXPECT_EQ(json_of(nameless, Json_options::TABLE_ARRAY), "[\nnull,\n[\"p\",\"q\"]\n]");
    EXPECT_EQ(json_of(nameless, Json_options::TABLE_OBJECT), "[\n{\"0\":\"p\",\"1\":\"q\"}\n]");
    Exception e = thrown_exception([] { VTable().to_json(Json_options()); });
    EXPECT_STREQ(e.comment(), "getting unset vtable value");
}

TEST(VTable, JsonCellsAreInTheJsonLanguage) {
    Table& table = json_table();
    const String& json = VTable(table).to_json(Json_options());
    std::string letters;
    // One letter is added per byte, so positions in letters match byte positions in the JSON;
    // returning 0 lets the walk go on to the next run.
    json.langs().for_each_run(json.byte_length(), [](char letter, size_t count, void* data) {
        static_cast<std::string*>(data)->append(count, letter);
        return 0;
    }, &letters);
    // "[" LF "{" quote: as-is; then the name a in JSON.
    EXPECT_EQ(letters.substr(0, 5), "AAAAS");
}

}  // namespace
