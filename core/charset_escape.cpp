// The two escapings that depend on the charset of the text: percent escapes
// ("%XX" for single bytes, "%uXXXX" for characters from U+0080) and JSON
// string escapes ("\uXXXX" for characters from U+0080). Characters above
// U+FFFF are written as UTF-16 surrogate pairs in both, so that readers of
// four-digit escapes get them back whole. An 8-bit text is walked byte by
// byte, a UTF-8 text character by character; both walks end at a NUL byte.
//
// Each escaping runs its walk twice: counting, then writing into a buffer of
// exactly the counted size.
#include "core/charset.h"

#include <cstring>

#include "core/utf8.h"

namespace {

const size_t max_piece = 24;  // two "\uXXXX" escapes, or one of 8 digits

const char hex_digits[] = "0123456789ABCDEF";

// Upper-case hexadecimal of value with at least min_digits digits.
size_t format_hex(char* out, uint32_t value, size_t min_digits) {
    char reversed[8];
    size_t count = 0;
    do {
        reversed[count++] = hex_digits[value & 0xF];
        value >>= 4;
    } while (value);
    while (count < min_digits)
        reversed[count++] = '0';
    for (size_t i = 0; i < count; i++)
        out[i] = reversed[count - 1 - i];
    return count;
}

bool is_surrogate_pair_range(uint32_t code_point) { return code_point >= 0x10000 && code_point <= 0x10FFFF; }

// "prefix" and the code point in four or more hexadecimal digits; a
// surrogate pair of two such escapes above U+FFFF.
size_t format_code_point_escape(char* piece, const char* prefix, uint32_t code_point) {
    size_t prefix_length = strlen(prefix);
    size_t length = 0;
    if (is_surrogate_pair_range(code_point)) {
        uint32_t offset = code_point - 0x10000;
        memcpy(piece, prefix, prefix_length);
        length = prefix_length;
        length += format_hex(piece + length, 0xD800 + (offset >> 10), 4);
        code_point = 0xDC00 + (offset & 0x3FF);
    }
    memcpy(piece + length, prefix, prefix_length);
    length += prefix_length;
    length += format_hex(piece + length, code_point, 4);
    return length;
}

// The percent form of a byte with no code point from U+0080 up: letters,
// digits and "*@-_+./" stay, the rest is "%XX".
size_t percent_byte_piece(char* piece, unsigned char byte) {
    bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                (byte && strchr("*@-_+./", byte));
    if (kept) {
        piece[0] = static_cast<char>(byte);
        return 1;
    }
    piece[0] = '%';
    return 1 + format_hex(piece + 1, byte, 2);
}

// The JSON form of a byte with no code point from U+0080 up.
size_t json_byte_piece(char* piece, unsigned char byte) {
    const char* escape = nullptr;
    switch (byte) {
    case '\b': escape = "\\b"; break;
    case '\t': escape = "\\t"; break;
    case '\n': escape = "\\n"; break;
    case '\f': escape = "\\f"; break;
    case '\r': escape = "\\r"; break;
    case '"': escape = "\\\""; break;
    case '/': escape = "\\/"; break;
    case '\\': escape = "\\\\"; break;
    default: break;
    }
    if (escape) {
        memcpy(piece, escape, 2);
        return 2;
    }
    if (byte < 0x20)
        return format_code_point_escape(piece, "\\u", byte);
    piece[0] = static_cast<char>(byte);
    return 1;
}

// How one escaping writes a code point from U+0080 and a plain byte.
struct Escape_style {
    const char* prefix;
    size_t (*byte_piece)(char* piece, unsigned char byte);
};
const Escape_style percent_style = {"%u", percent_byte_piece};
const Escape_style json_style = {"\\u", json_byte_piece};

// The piece of one byte of an 8-bit text.
size_t piece_of_8bit_byte(const Escape_style& style, const Charset& charset, unsigned char byte, char* piece) {
    uint32_t code_point = charset.to_unicode(byte);
    if (code_point >= 0x80000000u) {
        piece[0] = '?';
        return 1;
    }
    if (code_point >= 0x80)
        return format_code_point_escape(piece, style.prefix, code_point);
    return style.byte_piece(piece, byte);
}

inline void put_piece(char* output, size_t* used, const char* piece, size_t length) {
    if (output)
        memcpy(output + *used, piece, length);
    *used += length;
}

// Escapes the text into output, or only counts when output is null; returns
// the length.
size_t escape_walk(const Escape_style& style, const char* buffer, size_t length, const Charset& charset,
                   char* output) {
    size_t used = 0;
    char piece[max_piece];
    if (!charset.is_utf8()) {
        for (size_t i = 0; i < length && buffer[i]; i++) {
            size_t piece_length = piece_of_8bit_byte(style, charset, static_cast<unsigned char>(buffer[i]), piece);
            put_piece(output, &used, piece, piece_length);
        }
        return used;
    }
    UTF8_char_iterator characters(buffer, buffer + length);
    while (characters.next()) {
        size_t piece_length = characters.char_length == 1
                                  ? style.byte_piece(piece, characters.first_byte)
                                  : format_code_point_escape(piece, style.prefix, characters.code_point);
        put_piece(output, &used, piece, piece_length);
    }
    return used;
}

Text_buffer escape_in_two_passes(const Escape_style& style, const char* buffer, size_t length,
                                 const Charset& charset) {
    if (!length)
        return Text_buffer{"", 0};
    size_t size = escape_walk(style, buffer, length, charset, nullptr);
    char* output = safe_malloc_text(size + 1);
    size_t written = escape_walk(style, buffer, length, charset, output);
    output[written] = 0;
    return Text_buffer{output, written};
}

}  // namespace

Text_buffer Charset::escape(const char* buffer, size_t length, const Charset& charset) {
    return escape_in_two_passes(percent_style, buffer, length, charset);
}

Text_buffer Charset::escape_JSON(const char* buffer, size_t length, const Charset& charset) {
    return escape_in_two_passes(json_style, buffer, length, charset);
}
