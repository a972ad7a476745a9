// Table: rows of String cells with named columns or none ("nameless": columns
// are addressed by number), a current row, and row selection by
// Table_options. Rows and cells are shared between tables and never changed
// once filled; copies share the columns and the name index.
#ifndef ZORVEL_CORE_TABLE_H
#define ZORVEL_CORE_TABLE_H

#include <cstddef>

#include "core/array.h"
#include "core/hash.h"
#include "core/string.h"

typedef Array<const String*> Table_row;
typedef Array<const String*> Table_columns;

// Which rows a copy, a search or a walk takes.
struct Table_options {
    static const size_t all_rows = static_cast<size_t>(-1);
    size_t offset = 0;
    size_t limit = all_rows;
    bool reverse = false;
};

class Table : public Array<Table_row*> {
public:
    // An empty table with these columns (null: nameless) and room for
    // capacity rows.
    Table(Table_columns* columns, size_t capacity);
    // The rows of source chosen by options, sharing its columns and index.
    Table(const Table& source, Table_options options);

    Table_columns* columns() const { return columns_; }
    size_t current() const { return current_; }
    void set_current(size_t row) { current_ = row; }

    // The cell of the current row at column, or null when there is no current
    // row or the row is shorter.
    const String* item(size_t column) const;
    // Moves the current row by delta (from row 0 when absolute), wrapping.
    void offset(bool absolute, int delta);
    // A named table's column index or -1 (with complain: "column not found");
    // a nameless table reads the name as an integer.
    int column_index(const String& name, bool complain) const;
    // Makes the first chosen row whose cell at column has value's text the
    // current row and gives true; else restores the current row.
    bool locate(int column, const String& value, Table_options& options);
    bool locate_by_name(const String& name, const String& value, Table_options& options);
    // Calls fn(table, argument) with each chosen row current; restores it.
    void for_each(void (*fn)(Table& table, void* argument), void* argument, Table_options& options);

    // The number of rows the options choose, after clamping to what exists,
    // and the index of the step-th of them (step below that number), for
    // walks that stop early.
    size_t chosen_count(const Table_options& options) const;
    size_t chosen_row(const Table_options& options, size_t step) const;

private:
    size_t current_;
    Table_columns* columns_;
    HashString<int>* name_index_;
};

#endif
