// String::match: the scan of a text with a compiled regular expression. It
// cuts each match into a row of cells (prematch, match, postmatch and the
// groups) and hands the rows to the caller's row function, which collects
// them into a table or builds a replacement from them.
#include "core/string.h"

#include "core/compiled_regex.h"
#include "core/table.h"

namespace {

// Columns after prematch, match and postmatch: the groups 1 to 100.
const int group_columns = 100;
// Offset pairs for the whole match and each group, plus the third the
// engine uses as workspace.
const int ovector_pairs = group_columns + 1;
const int ovector_size = ovector_pairs * 3;
const size_t no_position = static_cast<size_t>(-1);

// The tables of matches start as copies of this one: the clean columns
// "prematch", "match", "postmatch", "1" to "100", and no rows. Built once.
const Table& match_template_table() {
    static const Table* made = [] {
        Table_columns& columns = *new Table_columns(3 + group_columns);
        columns.push(new String("prematch", L_CLEAN));
        columns.push(new String("match", L_CLEAN));
        columns.push(new String("postmatch", L_CLEAN));
        for (int group = 1; group <= group_columns; ++group)
            columns.push(new String(String::Chars::from_int(group), L_CLEAN));
        return new Table(&columns, 0);
    }();
    return *made;
}

// The empty cell of every row made without its leading parts.
const String& shared_empty_string() {
    static const String* made = new String();
    return *made;
}

// The cells of one match: the parts when wanted, else three empty cells,
// then one cell per group the engine reported (empty for a group that did
// not take part).
Table_row* match_row(const String& text, const int* ovector, int pairs, bool parts) {
    size_t begin = static_cast<size_t>(ovector[0]);
    size_t end = static_cast<size_t>(ovector[1]);
    // Room for the three leading cells and every group at once.
    Table_row* row = new Table_row(3 + (pairs > 1 ? pairs - 1 : 0));
    if (parts) {
        row->push(&text.mid(0, begin));
        row->push(&text.mid(begin, end));
        row->push(&text.mid(end, text.byte_length()));
    } else {
        const String& empty = shared_empty_string();
        row->push(&empty);
        row->push(&empty);
        row->push(&empty);
    }
    for (int group = 1; group < pairs; ++group) {
        int group_begin = ovector[group * 2];
        int group_end = ovector[group * 2 + 1];
        if (group_begin < 0 || group_end < 1)
            row->push(new String());
        else
            row->push(&text.mid(static_cast<size_t>(group_begin), static_cast<size_t>(group_end)));
    }
    return row;
}

}  // namespace

Table* String::match(Compiled_regex& regex, Match_row_function row_function, void* data, int& match_count) const {
    const char* text = flatten();
    size_t length = byte_length();
    Table& table = *new Table(match_template_table(), Table_options());
    int flags = regex.match_flags();
    int ovector[ovector_size];
    // Where the next run starts, where the last match ended, and where the
    // last row's match stood when it was empty (a second run from there
    // finds the same empty match again).
    size_t start = 0;
    size_t previous_end = 0;
    size_t empty_row_at = no_position;
    for (;;) {
        int pairs = regex.exec(text, length, ovector, ovector_size, start);
        if (pairs < 0)
            break;
        // 0: the vector is full, every group column has its pair.
        if (pairs == 0)
            pairs = ovector_pairs;
        size_t begin = static_cast<size_t>(ovector[0]);
        size_t end = static_cast<size_t>(ovector[1]);
        bool empty_at_start = end == start;
        if (empty_at_start && start < length && text[start] == '\n') {
            ++start;
            continue;
        }
        if (empty_at_start && empty_row_at == start)
            break;
        Table_row* row = match_row(*this, ovector, pairs, flags & Compiled_regex::MATCH_PARTS);
        ++match_count;
        row_function(table, row, previous_end, begin, end, length, data);
        previous_end = end;
        if (!(flags & Compiled_regex::MATCH_GLOBAL) || empty_at_start)
            break;
        if (begin == end)
            empty_row_at = end;
        start = end;
    }
    row_function(table, nullptr, 0, 0, previous_end, length, data);
    return flags & Compiled_regex::MATCH_COUNT ? nullptr : &table;
}
