// Dictionary: building it row by row and finding the entry that matches at a
// position of a text.
#include "core/dictionary.h"

#include <cstring>

#include "core/exception.h"

Dictionary::Dictionary(size_t rows) : entries_(rows), first_(), counter_(1) {}

void Dictionary::add(const String& from, const String* to) {
    if (from.is_empty())
        throw Exception("zorvel.runtime", nullptr, "dictionary table 'from' column elements must not be empty");
    const char* text = from.flatten();
    if (to && to->is_empty())
        to = nullptr;
    entries_.push(Entry{text, from.byte_length(), to});
    size_t& first_entry = first_[static_cast<unsigned char>(text[0])];
    if (!first_entry)
        first_entry = counter_;
    counter_++;
}

const Dictionary::Entry* Dictionary::match_at(const char* text, size_t available) const {
    if (available == 0)
        return nullptr;
    size_t start = first(static_cast<unsigned char>(text[0]));
    if (!start)
        return nullptr;
    // Every later entry is tried too, whatever its first byte.
    for (size_t index = start - 1; index < count(); index++) {
        const Entry& candidate = entries_[index];
        if (candidate.from_length <= available && memcmp(text, candidate.from, candidate.from_length) == 0)
            return &candidate;
    }
    return nullptr;
}
