// Reading and writing the table text file. The reader cuts the text in
// place: every field ends with a NUL written over its separator or LF (an
// enclosed field is copied down over itself), and the cells point into the
// text, so loading a file allocates little beyond the cell and row records.
#include "classes/data/table_text_file.h"

#include <cstring>

#include "core/exception.h"
#include "core/string.h"
#include "core/table.h"

namespace {

// One field: its text (cut in place), its byte length and what ended it:
// the separator, LF, or NUL at the end of the text.
struct Field {
    char* text;
    size_t length;
    char end;
};

class Table_text_reader {
public:
    Table_text_reader(char* text, const Table_text_format& format)
        : cursor_(text),
          separator_(format.separator),
          encloser_(format.encloser),
          skips_comments_(format.separator != '#' && format.encloser != '#'),
          stops_{format.separator, '\n', 0} {}

    // The column names of a named table: the fields up to the first that ends
    // its line; none for an empty text.
    Table_columns* read_header() {
        Table_columns* columns = new Table_columns();
        skip_lines();
        Field field;
        while (read_field(field)) {
            if (columns->is_empty() && ends_reading(field))
                break;
            columns->push(cell(field));
            if (field.end != separator_)
                break;
        }
        return columns;
    }

    void read_rows(Table& table, size_t width) {
        skip_lines();
        Table_row* row = nullptr;
        Field field;
        while (read_field(field)) {
            if (!row && ends_reading(field))
                return;
            if (!row)
                row = new Table_row(width);
            row->push(cell(field));
            if (field.end == separator_)
                continue;
            table.push(row);
            row = nullptr;
            skip_lines();
        }
        if (row)
            table.push(row);
    }

private:
    // Null once the text has ended.
    char* cursor_;
    char separator_;
    char encloser_;
    bool skips_comments_;
    // What ends a plain field.
    const char stops_[3];

    // An empty field that ends the text ends the reading when it would begin
    // a row: this absorbs the final LF.
    static bool ends_reading(const Field& field) { return field.length == 0 && field.end == 0; }

    static const String* cell(const Field& field) {
        if (field.length == 0)
            return new String();
        return new String(field.text, field.length, L_TAINTED);
    }

    // Where a row or the header begins: empty lines, and lines starting with
    // "#" unless "#" is the separator or the encloser, are passed over.
    void skip_lines() {
        while (cursor_ && (*cursor_ == '\n' || (*cursor_ == '#' && skips_comments_))) {
            char* line_feed = strchr(cursor_, '\n');
            cursor_ = line_feed ? line_feed + 1 : nullptr;
        }
    }

    bool read_field(Field& field) {
        if (!cursor_)
            return false;
        if (encloser_ && *cursor_ == encloser_)
            read_enclosed(field);
        else
            read_plain(field);
        return true;
    }

    // Up to the first separator or LF, which becomes the NUL ending the field.
    void read_plain(Field& field) {
        char* start = cursor_;
        char* end = start + strcspn(start, stops_);
        field.text = start;
        field.length = static_cast<size_t>(end - start);
        field.end = *end;
        if (*end) {
            *end = 0;
            cursor_ = end + 1;
        } else {
            cursor_ = nullptr;
        }
    }

    // From after the opening encloser to the next encloser followed by the
    // separator, LF or the end of the text; a doubled encloser is one, an
    // encloser before anything else is data, and an unterminated field runs
    // to the end of the text.
    void read_enclosed(Field& field) {
        char* start = cursor_ + 1;
        char* read = start;
        char* write = start;
        for (;;) {
            char c = *read;
            if (c == 0) {
                finish_enclosed(field, start, write, 0, nullptr);
                return;
            }
            if (c != encloser_) {
                *write++ = c;
                ++read;
                continue;
            }
            char next = read[1];
            if (next == encloser_) {
                *write++ = encloser_;
                read += 2;
            } else if (next == '\n' || next == separator_) {
                finish_enclosed(field, start, write, next, read + 2);
                return;
            } else if (next == 0) {
                finish_enclosed(field, start, write, 0, nullptr);
                return;
            } else {
                *write++ = c;
                ++read;
            }
        }
    }

    void finish_enclosed(Field& field, char* start, char* write, char end, char* rest) {
        *write = 0;
        field.text = start;
        field.length = static_cast<size_t>(write - start);
        field.end = end;
        cursor_ = rest;
    }
};

class Table_text_writer {
public:
    Table_text_writer(std::string& out, const Table_text_format& format)
        : out_(out), format_(format), breaks_{format.separator, '\n', 0} {}

    void write_header(const Table& table) {
        if (const Table_columns* columns = table.columns()) {
            for (size_t i = 0; i < columns->count(); ++i) {
                if (i)
                    out_ += format_.separator;
                write_cell(columns->get(i), header_row, i, table);
            }
            out_ += '\n';
            return;
        }
        size_t width = table.count() ? table.get(0)->count() : 0;
        if (width == 0) {
            out_ += "empty nameless table\n";
            return;
        }
        for (size_t i = 0; i < width; ++i) {
            if (i)
                out_ += format_.separator;
            char digits[24];
            size_t length = format_decimal(static_cast<long long>(i), digits);
            write_bytes(digits, length);
        }
        out_ += '\n';
    }

    void write_rows(const Table& table) {
        for (size_t row = 0; row < table.count(); ++row) {
            const Table_row& cells = *table.get(row);
            for (size_t i = 0; i < cells.count(); ++i) {
                if (i)
                    out_ += format_.separator;
                write_cell(cells.get(i), row, i, table);
            }
            out_ += '\n';
        }
    }

private:
    std::string& out_;
    const Table_text_format& format_;
    // What a cell written without an encloser must not hold.
    const char breaks_[3];

    // The bytes, enclosed with every encloser doubled when there is one.
    void write_bytes(const char* text, size_t length) {
        if (!format_.encloser) {
            out_.append(text, length);
            return;
        }
        out_ += format_.encloser;
        for (const char* end = text + length; text < end;) {
            const char* found = static_cast<const char*>(memchr(text, format_.encloser, end - text));
            if (!found) {
                out_.append(text, end - text);
                break;
            }
            out_.append(text, found + 1 - text);
            out_ += format_.encloser;
            text = found + 1;
        }
        out_ += format_.encloser;
    }

    // A header cell's row in the refusal's message.
    static const size_t header_row = static_cast<size_t>(-1);

    void write_cell(const String* cell, size_t row, size_t column, const Table& table) {
        if (!cell || cell->is_empty()) {
            write_bytes("", 0);
            return;
        }
        const char* text = cell->flatten();
        size_t length = cell->byte_length();
        // Cell bodies hold no NUL, so the flat text ends at its length.
        if (!format_.encloser && strcspn(text, breaks_) != length)
            refuse(*cell, row, column, table);
        write_bytes(text, length);
    }

    // The column by its name where it has one, else by its number.
    [[noreturn]] static void refuse(const String& cell, size_t row, size_t column, const Table& table) {
        const char* problem = "holds the separator or a line feed, which only an encloser can save";
        std::string name = std::to_string(column);
        const Table_columns* columns = table.columns();
        if (columns && column < columns->count())
            name = "'" + std::string(columns->get(column)->flatten()) + "'";
        if (row == header_row)
            throw Exception("zorvel.runtime", &cell, "name of column %s %s", name.c_str(), problem);
        throw Exception("zorvel.runtime", &cell, "cell of row %u, column %s %s", static_cast<unsigned>(row),
                        name.c_str(), problem);
    }
};

// An upper bound of the rows, so that the row array is allocated once.
size_t line_count(const char* text) {
    size_t count = 1;
    for (const char* found = text; (found = strchr(found, '\n')); ++found)
        ++count;
    return count;
}

}  // namespace

Table& read_table_text(char* text, const Table_text_format& format, bool nameless) {
    size_t capacity = line_count(text);
    Table_text_reader reader(text, format);
    Table_columns* columns = nameless ? nullptr : reader.read_header();
    Table& table = *new Table(columns, capacity);
    reader.read_rows(table, columns ? columns->count() : 0);
    return table;
}

void write_table_text(std::string& out, const Table& table, const Table_text_format& format,
                      Table_text_header header) {
    Table_text_writer writer(out, format);
    if (header == TABLE_TEXT_HEADER)
        writer.write_header(table);
    writer.write_rows(table);
}
