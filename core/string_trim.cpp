// Trimming: removing the characters of a set from the start, the end or both
// ends of a text. Bytes are compared one by one, unless the charset is UTF-8
// and the set holds multi-byte characters; then whole characters are.
#include "core/string.h"

#include <cstring>

#include "core/charset.h"

namespace {

const char default_trim_chars[] = " \t\n";

// The byte range [begin, end) that remains of a text.
struct Kept_range {
    size_t begin;
    size_t end;
};

bool holds_high_byte(const char* chars) {
    for (; *chars; chars++)
        if (static_cast<unsigned char>(*chars) >= 0x80)
            return true;
    return false;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool trims_byte(const char* chars, char c) { return c != 0 && strchr(chars, c); }

// Byte mode, walking the rope with a cursor from either end.
Kept_range kept_bytes(CORD body, size_t length, String::Trim_kind kind, const char* chars) {
    Kept_range kept = {0, length};
    CORD_pos cursor;
    if (kind != String::TRIM_END) {
        for (CORD_set_pos(cursor, body, 0); CORD_pos_valid(cursor) && trims_byte(chars, CORD_pos_fetch(cursor));
             CORD_next(cursor))
            kept.begin++;
        if (kept.begin == length)
            return {length, length};
    }
    if (kind != String::TRIM_START) {
        for (CORD_set_pos(cursor, body, length - 1);
             kept.end > kept.begin && trims_byte(chars, CORD_pos_fetch(cursor)); CORD_prev(cursor))
            kept.end--;
    }
    return kept;
}

// Whether the n bytes at character occur in chars.
bool trims_character(const char* chars, size_t chars_length, const char* character, size_t n) {
    return memmem(chars, chars_length, character, n) != nullptr;
}

// Multi-byte mode on flat text: a character is a byte and the continuation
// bytes after it.
Kept_range kept_characters(const char* text, size_t length, String::Trim_kind kind, const char* chars) {
    size_t chars_length = strlen(chars);
    Kept_range kept = {0, length};
    if (kind != String::TRIM_END) {
        while (kept.begin < length) {
            size_t next = kept.begin + 1;
            while (next < length && is_continuation_byte(text[next]))
                next++;
            if (!trims_character(chars, chars_length, text + kept.begin, next - kept.begin))
                break;
            kept.begin = next;
        }
        if (kept.begin == length)
            return kept;
    }
    if (kind != String::TRIM_START) {
        while (kept.end > kept.begin) {
            size_t start = kept.end - 1;
            while (start > kept.begin && is_continuation_byte(text[start]))
                start--;
            if (!trims_character(chars, chars_length, text + start, kept.end - start))
                break;
            kept.end = start;
        }
    }
    return kept;
}

}  // namespace

String::Chars String::Chars::trim(Trim_kind kind, const char* chars, const Charset& charset, size_t* start,
                                  size_t* length) {
    size_t total = this->length();
    Kept_range kept = {0, total};
    if (total) {
        if (!chars)
            chars = default_trim_chars;
        if (holds_high_byte(chars) && charset.is_utf8())
            kept = kept_characters(flatten(), total, kind, chars);
        else
            kept = kept_bytes(body_, total, kind, chars);
    }
    if (start)
        *start = kept.begin;
    if (length)
        *length = kept.end - kept.begin;
    if (kept.begin == 0 && kept.end == total)
        return *this;
    if (kept.begin == kept.end)
        return Chars();
    return Chars(CORD_substr(body_, kept.begin, kept.end - kept.begin, total));
}

const String& String::trim(Trim_kind kind, const char* chars, const Charset& charset) const {
    if (is_empty())
        return *this;
    size_t start = 0;
    size_t count = 0;
    Chars rest = body_.trim(kind, chars, charset, &start, &count);
    if (start == 0 && count == byte_length())
        return *this;
    auto* result = new String();
    if (count == 0)
        return *result;
    CORD_protect(rest.body());
    result->body_ = rest;
    result->langs_ = langs_of(start, start + count);
    return *result;
}
