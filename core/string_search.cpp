// Searching in a String by bytes, with the language limit that lets callers
// accept only occurrences in trusted text, and splitting at a delimiter.
#include "core/string.h"

#include "core/array.h"

namespace {

// State of the language test over one occurrence.
struct Occurrence_check {
    size_t remaining;  // characters of the occurrence not yet seen
    Language limit;
};

enum { RUN_TOO_HIGH = 1, OCCURRENCE_COVERED = 2 };

// The letter's language without the optimize bit, so that a letter is judged
// the same whatever collapsing it carries.
inline unsigned char limit_class(unsigned char letter) { return letter & ~optimize_bit; }

int check_run(char letter, size_t count, void* data) {
    auto* check = static_cast<Occurrence_check*>(data);
    if (limit_class(static_cast<unsigned char>(letter)) > check->limit)
        return RUN_TOO_HIGH;
    if (count >= check->remaining)
        return OCCURRENCE_COVERED;
    check->remaining -= count;
    return 0;
}

// Whether the count characters from index of a string with these languages
// all have letters within limit.
bool within_limit(const String::Langs& langs, size_t index, size_t count, Language limit) {
    if (!langs.is_rope())
        return limit_class(langs.letter()) <= limit;
    Occurrence_check check = {count, limit};
    return CORD_block_iter(langs.rope(), index, check_run, &check) != RUN_TOO_HIGH;
}

}  // namespace

ptrdiff_t String::pos(size_t start, Language limit, const Chars& substring) const {
    if (substring.is_empty())
        return -1;
    size_t length = byte_length();
    size_t substring_length = substring.length();
    for (;;) {
        size_t found = CORD_str(body(), start, substring.body(), length);
        if (found == CORD_NOT_FOUND)
            return -1;
        if (limit == 0 || within_limit(langs_, found, substring_length, limit))
            return static_cast<ptrdiff_t>(found);
        // Occurrences overlapping the rejected one are not looked at.
        start = found + substring_length;
    }
}

namespace {

// Splits text from position on at the accepted occurrences of delimiter, the
// piece after an occurrence starting step bytes after its start. Once
// max_pieces are made the search stops, the rest stays unsplit and position
// stays where the last piece ended.
void split_pieces(const String& text, Array<const String*>& result, size_t& position,
                  const String::Chars& delimiter, size_t step, Language limit, int max_pieces) {
    // Every search would walk the rope from its root again: flat text is
    // searched at the C library's speed.
    text.flatten();
    size_t length = text.byte_length();
    while (max_pieces != 0) {
        ptrdiff_t found = text.pos(position, limit, delimiter);
        if (found < 0)
            break;
        result.push(&text.mid(position, found));
        position = found + step;
        if (max_pieces > 0)
            max_pieces--;
    }
    if (max_pieces != 0 && position < length) {
        result.push(&text.mid(position, length));
        position = length;
    }
}

}  // namespace

void String::split_by_string(Array<const String*>& result, size_t& position, const Chars& delimiter, Language limit,
                             int max_pieces) const {
    if (delimiter.is_empty() || is_empty()) {
        result.push(this);
        position += byte_length();
        return;
    }
    split_pieces(*this, result, position, delimiter, delimiter.length(), limit, max_pieces);
}

void String::split_by_cstr(Array<const String*>& result, size_t& position, const char* delimiter, Language limit,
                           int max_pieces) const {
    if (!delimiter || !*delimiter || is_empty()) {
        result.push(this);
        position += byte_length();
        return;
    }
    // The shared one-character text of the delimiter.
    split_pieces(*this, result, position, Chars(CORD_repeat_char(*delimiter, 1)), 1, limit, max_pieces);
}
