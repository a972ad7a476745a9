// The table of strings: construction, row selection, the current row,
// column lookup and search.
#include "core/table.h"

#include "core/exception.h"
#include "core/number_text.h"

Table::Table(Table_columns* columns, size_t capacity)
    : Array<Table_row*>(capacity), current_(0), columns_(columns), name_index_(new HashString<int>()) {
    if (!columns)
        return;
    // Indexes are stored plus one, so column 0 is kept as 1 and column_index can take a lookup of
    // 0 as a missing name.
    for (size_t i = 0; i < columns->count(); i++)
        name_index_->put(columns->get(i)->chars(), static_cast<int>(i) + 1);
}

Table::Table(const Table& source, Table_options options)
    : Array<Table_row*>(options.limit == Table_options::all_rows ? 0 : source.chosen_count(options)),
      current_(0),
      columns_(source.columns_),
      name_index_(source.name_index_) {
    size_t count = source.chosen_count(options);
    for (size_t step = 0; step < count; step++)
        push(source.get(source.chosen_row(options, step)));
}

size_t Table::chosen_count(const Table_options& options) const {
    if (count() == 0 || options.limit == 0 || options.offset >= count())
        return 0;
    // In reverse the walk runs down from offset to row 0: of 10 rows, offset 3 leaves 4 (3, 2, 1,
    // 0), while forward it leaves 7 (3 to 9).
    size_t available = options.reverse ? options.offset + 1 : count() - options.offset;
    return options.limit == Table_options::all_rows || options.limit > available ? available : options.limit;
}

size_t Table::chosen_row(const Table_options& options, size_t step) const {
    return options.reverse ? options.offset - step : options.offset + step;
}

const String* Table::item(size_t column) const {
    if (current_ >= count())
        return nullptr;
    const Table_row* row = get(current_);
    return column < row->count() ? row->get(column) : nullptr;
}

void Table::offset(bool absolute, int delta) {
    uint64_t n = count();
    // With no rows the modulo below would divide by zero.
    if (n == 0)
        return;
    uint64_t base = absolute ? 0 : current_;
    // Adding n first keeps a small step back from going below zero: with 5 rows, current row 1 and
    // delta -3, (5 - 3 + 1) % 5 gives row 3.
    current_ = static_cast<size_t>((n + static_cast<uint64_t>(static_cast<int64_t>(delta)) + base) % n);
}

int Table::column_index(const String& name, bool complain) const {
    if (!columns_)
        return text_to_int(name.flatten(), &name);
    int index = name_index_->get(name.chars()) - 1;
    if (index < 0 && complain)
        throw Exception("zorvel.runtime", &name, "column not found");
    return index;
}

bool Table::locate(int column, const String& value, Table_options& options) {
    size_t saved = current_;
    size_t count = chosen_count(options);
    // The caller's options receive the clamped count, even when nothing is found.
    options.limit = count;
    if (column < 0) {
        return false;
    }
    for (size_t step = 0; step < count; step++) {
        current_ = chosen_row(options, step);
        const Table_row* row = get(current_);
        if (static_cast<size_t>(column) >= row->count())
            continue;
        const String* cell = row->get(static_cast<size_t>(column));
        // A null cell compares as the empty rope, so it matches an empty value; a row too short
        // for the column was skipped above and does not match.
        CORD text = cell ? cell->body() : nullptr;
        if (CORD_cmp(text, value.body()) == 0)
            return true;
    }
    current_ = saved;
    return false;
}

bool Table::locate_by_name(const String& name, const String& value, Table_options& options) {
    // In a named table an unknown name throws here, before options or the current row change.
    return locate(column_index(name, true), value, options);
}

void Table::for_each(void (*fn)(Table& table, void* argument), void* argument, Table_options& options) {
    size_t saved = current_;
    size_t count = chosen_count(options);
    options.limit = count;
    for (size_t step = 0; step < count; step++) {
        // The row is computed from step, not from current_, so fn may move the current row without
        // derailing the walk.
        current_ = chosen_row(options, step);
        fn(*this, argument);
    }
    current_ = saved;
}
