// The JSON text of a table value: "[" and "]" around a header row and the
// rows as arrays (array form), the rows as objects named by the columns
// (object form), or the rows alone with one-cell rows as bare strings
// (compact form).
#include "classes/data/vtable.h"

#include "core/json_options.h"
#include "core/table.h"

namespace {

// Builds the text of one table: punctuation as-is, every name and cell with
// the JSON language forced.
class Table_json_writer {
public:
    Table_json_writer(const Table& table, const Json_options& options)
        : table_(table), indent_(options.indent), result_(*new String()) {}

    const String& write(Json_options::Table_format format) {
        punctuation("[");
        switch (format) {
            case Json_options::TABLE_ARRAY: write_array_form(); break;
            case Json_options::TABLE_COMPACT: write_rows(&Table_json_writer::compact_row); break;
            default: write_rows(&Table_json_writer::object_row); break;
        }
        punctuation("]");
        return result_;
    }

private:
    const Table& table_;
    const char* indent_;
    String& result_;

    void punctuation(const char* text) { result_.append_cstr(text, L_AS_IS); }
    void json_text(const String& text) { text.append_into(result_, L_JSON, true); }
    void quoted(const String* text) {
        punctuation("\"");
        if (text)
            json_text(*text);
        punctuation("\"");
    }

    void line_start() {
        punctuation("\n");
        if (indent_) {
            punctuation("\t");
            punctuation(indent_);
        }
    }
    void closing_line() {
        punctuation("\n");
        if (indent_)
            punctuation(indent_);
    }

    // Cells in double quotes between brackets; no cells reads as one empty
    // string, the same text as a row whose one cell is empty.
    void array_of(const Table_row* cells) {
        punctuation("[");
        size_t count = cells ? cells->count() : 0;
        if (count == 0)
            punctuation("\"\"");
        for (size_t i = 0; i < count; ++i) {
            if (i)
                punctuation(",");
            quoted(cells->get(i));
        }
        punctuation("]");
    }

    void write_array_form() {
        line_start();
        if (table_.columns())
            array_of(table_.columns());
        else
            punctuation("null");
        for (const Table_row* row : table_) {
            punctuation(",");
            line_start();
            array_of(row);
        }
        closing_line();
    }

    void write_rows(void (Table_json_writer::*row_writer)(const Table_row&)) {
        if (table_.count() == 0)
            return;
        bool first = true;
        for (const Table_row* row : table_) {
            if (!first)
                punctuation(",");
            first = false;
            line_start();
            (this->*row_writer)(*row);
        }
        closing_line();
    }

    // Cells named by the columns in order; cells past the last column (all
    // cells of a nameless table) are named by their index.
    void object_row(const Table_row& row) {
        const Table_columns* columns = table_.columns();
        size_t named = columns ? columns->count() : 0;
        punctuation("{");
        for (size_t i = 0; i < row.count(); ++i) {
            if (i)
                punctuation(",");
            if (i < named) {
                quoted(columns->get(i));
            } else {
                char digits[24];
                size_t length = format_decimal(static_cast<long long>(i), digits);
                punctuation("\"");
                result_.append_cstr_copy(digits, length, L_AS_IS);
                punctuation("\"");
            }
            punctuation(":");
            quoted(row.get(i));
        }
        punctuation("}");
    }

    void compact_row(const Table_row& row) {
        if (row.count() == 1) {
            quoted(row.get(0));
            return;
        }
        array_of(&row);
    }
};

}  // namespace

const String& VTable::to_json(const Json_options& options) {
    return Table_json_writer(table(), options).write(options.table_format);
}
