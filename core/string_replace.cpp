// String::replace: one pass over the text replacing the from texts of a
// Dictionary by their to Strings. Text between replacements is copied with
// the languages it has here; a to String brings its own languages.
#include "core/string.h"

#include "core/dictionary.h"

String& String::replace(const Dictionary& dictionary) const {
    auto* result = new String();
    if (is_empty())
        return *result;
    const char* text = flatten();
    size_t length = byte_length();

    // Appends a copy of the bytes [begin, end) with their languages.
    auto append_stretch = [&](size_t begin, size_t end) {
        if (end == begin)
            return;
        size_t count = end - begin;
        result->check_fits(count);
        result->add_langs(langs_of(begin, end), count, result->byte_length());
        result->link_text(safe_strdup(text + begin, count), count);
    };

    size_t position = 0;
    size_t pending = 0;
    while (position < length) {
        const Dictionary::Entry* entry = dictionary.match_at(text + position, length - position);
        if (!entry) {
            position++;
            continue;
        }
        append_stretch(pending, position);
        if (entry->to)
            entry->to->append_into(*result, keep_appended);
        position += entry->from_length;
        pending = position;
    }
    append_stretch(pending, length);
    return *result;
}
