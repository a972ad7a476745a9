// Dictionary: the table of replacements that String::replace applies, built
// from the rows of a two-column table: each row's first cell is the text to
// find, its second the String to put in its place (none: the text is
// removed). Entries are tried in row order; an index by first byte leads to
// the first entry that can match, so most positions of a text are passed over
// with one lookup.
#ifndef ZORVEL_CORE_DICTIONARY_H
#define ZORVEL_CORE_DICTIONARY_H

#include <cstddef>

#include "core/array.h"
#include "core/memory.h"
#include "core/string.h"

class Dictionary : public ZV_Allocated {
public:
    struct Entry {
        const char* from;  // flat text, not empty
        size_t from_length;
        const String* to;  // null: the from text is removed
    };

    // An empty dictionary with room for rows entries.
    explicit Dictionary(size_t rows);

    // Adds the entry of one row: from is the row's first cell, flattened (and
    // kept so); to is its second cell, null when the row has none, and an
    // empty to counts as none. Raises "zorvel.runtime" "dictionary table
    // 'from' column elements must not be empty" for an empty from.
    void add(const String& from, const String* to);

    size_t count() const { return entries_.count(); }
    const Entry& entry(size_t index) const { return entries_[index]; }
    // 0 when no entry's from text starts with byte, else 1 + the index of
    // the first entry whose from text does.
    size_t first(unsigned char byte) const { return first_[byte]; }

    // The first entry, in row order from the first one starting with
    // text[0], whose from text is a prefix of the available bytes at text;
    // null when none is.
    const Entry* match_at(const char* text, size_t available) const;

private:
    Array<Entry> entries_;
    size_t first_[256];
    size_t counter_;  // entries + 1
};

#endif
