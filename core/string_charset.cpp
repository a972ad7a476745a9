// The String operations that depend on the charset: lengths, positions and
// substrings in characters for UTF-8 text, case change through the charset's
// tables, and percent escaping.
#include "core/string.h"

#include <algorithm>

#include "core/charset.h"
#include "core/utf8.h"

namespace {

// Counts UTF-8 characters over the pieces of a rope as over one flat text:
// a character whose bytes run on into the next piece counts once, and the
// count stops at a NUL where a character would start.
struct Character_count {
    size_t count;
    size_t owed;  // continuation bytes of the last character still to come

    // Non-zero to stop at a NUL.
    int take(char c) {
        if (owed) {
            owed--;
            return 0;
        }
        if (c == 0)
            return 1;
        count++;
        owed = utf8_char_length(static_cast<unsigned char>(c)) - 1;
        return 0;
    }

    static int character(char c, void* data) { return static_cast<Character_count*>(data)->take(c); }

    static int piece(const char* text, void* data) {
        auto* self = static_cast<Character_count*>(data);
        for (; *text; text++)
            self->take(*text);
        return 0;
    }
};

}  // namespace

size_t String::length(const Charset& charset) const {
    if (!charset.is_utf8())
        return byte_length();
    CORD text = body();
    if (!text)
        return 0;
    if (CORD_is_flat(text))
        return utf8_count_chars(text, text + byte_length());
    Character_count counter = {0, 0};
    CORD_iter5(text, 0, Character_count::character, Character_count::piece, &counter);
    return counter.count;
}

ptrdiff_t String::pos_in_charset(const Charset& charset, const Chars& substring, size_t start,
                                 Language limit) const {
    if (!charset.is_utf8())
        return pos(start, limit, substring);
    const char* text = flatten();
    const char* end = text + byte_length();
    ptrdiff_t found = pos(utf8_prefix_bytes(text, end, start), limit, substring);
    if (found < 0)
        return found;
    return static_cast<ptrdiff_t>(utf8_byte_to_char_pos(text, end, static_cast<size_t>(found)));
}

String& String::mid_in_charset(const Charset& charset, size_t begin, size_t end, size_t length) const {
    if (is_empty())
        return *new String();
    if (length == 0)
        length = this->length(charset);
    size_t first = std::min({begin, end, length});
    size_t last = std::min(length, std::max(first, end));
    if (first == last)
        return *new String();
    if (!charset.is_utf8())
        return mid(first, last);
    const char* text = flatten();
    const char* text_end = text + byte_length();
    size_t byte_begin = utf8_prefix_bytes(text, text_end, first);
    size_t byte_count = utf8_prefix_bytes(text + byte_begin, text_end, last - first);
    if (byte_count == 0)
        return *new String();
    return mid(byte_begin, byte_begin + byte_count);
}

String& String::change_case(const Charset& charset, Change_case_kind kind) const {
    auto* result = new String();
    if (is_empty())
        return *result;
    size_t length = byte_length();
    char* text = CORD_to_char_star(body(), length);
    if (charset.is_utf8()) {
        if (kind == CHANGE_CASE_UPPER)
            change_case_UTF8(text, length, utf8_upper_case_pairs, utf8_upper_case_pair_count);
        else
            change_case_UTF8(text, length, utf8_lower_case_pairs, utf8_lower_case_pair_count);
    } else {
        for (size_t i = 0; i < length; i++) {
            unsigned char c = charset.lower(static_cast<unsigned char>(text[i]));
            if (kind == CHANGE_CASE_UPPER)
                c = charset.flip(c);
            // A charset file may map a letter onto byte 0; text holds none.
            if (c)
                text[i] = static_cast<char>(c);
        }
    }
    result->body_ = Chars::with_length(text, length);
    result->langs_ = langs_;
    if (langs_.is_rope())
        CORD_protect(langs_.rope());
    return *result;
}

const String& String::escape(const Charset& charset) const {
    if (is_empty())
        return *this;
    size_t length = byte_length();
    Text_buffer escaped = Charset::escape(CORD_to_const_char_star(body(), length), length, charset);
    return *new String(escaped.text, escaped.length, L_CLEAN);
}
