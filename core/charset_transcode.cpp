// Transcoding between charsets: 8-bit to UTF-8, UTF-8 to 8-bit (through the
// checked decoder, so malformed input never becomes an ASCII character),
// 8-bit to 8-bit through Unicode, and the forms for string bodies, string
// arrays and hashes of bodies.
//
// Every conversion that builds a buffer runs its converter twice over the same
// input: once counting, once writing into a buffer of exactly that size.
#include "core/charset.h"

#include <cstring>

#include "core/array.h"
#include "core/hash.h"
#include "core/utf8.h"

namespace {

const size_t max_piece = 16;  // "&#4294967295;" and any UTF-8 form fit

// Writes the decimal character reference "&#N;" and returns its length.
size_t format_character_reference(char* piece, uint32_t code_point) {
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + code_point % 10);
        code_point /= 10;
    } while (code_point);
    size_t length = 0;
    piece[length++] = '&';
    piece[length++] = '#';
    while (count)
        piece[length++] = digits[--count];
    piece[length++] = ';';
    return length;
}

// Adds a piece to output (or only counts it when output is null); false when
// it does not fit into what is left of capacity.
inline bool put_piece(char* output, size_t capacity, size_t* used, const char* piece, size_t length) {
    if (!output) {
        *used += length;
        return true;
    }
    if (length > capacity - *used)
        return false;
    memcpy(output + *used, piece, length);
    *used += length;
    return true;
}

// One character of UTF-8 input for an 8-bit charset: its byte, a reference
// when the charset lacks it, "?" for a malformed sequence.
size_t piece_for_8bit(const Charset_tables& tables, Utf8_sequence sequence, uint32_t code_point, char* piece) {
    if (sequence == Utf8_sequence::invalid) {
        piece[0] = '?';
        return 1;
    }
    if (unsigned char byte = tables.byte_of(code_point)) {
        piece[0] = static_cast<char>(byte);
        return 1;
    }
    return format_character_reference(piece, code_point);
}

// Runs a converter twice: counting, then writing into a new buffer.
template <typename Convert>
Text_buffer convert_in_two_passes(Convert convert, const Charset_tables& tables, const char* buffer, size_t length) {
    const unsigned char* input = reinterpret_cast<const unsigned char*>(buffer);
    size_t consumed = 0;
    size_t size = convert(tables, input, length, nullptr, 0, &consumed);
    char* output = safe_malloc_text(size + 1);
    size_t written = convert(tables, input, length, output, size, &consumed);
    output[written] = 0;
    return Text_buffer{output, written};
}

Text_buffer transcode_8bit_to_8bit(const char* buffer, size_t length, const Charset_tables& from,
                                   const Charset_tables& to) {
    char* output = safe_malloc_text(length + 1);
    for (size_t i = 0; i < length; i++) {
        uint32_t code_point = from.to_unicode[static_cast<unsigned char>(buffer[i])];
        unsigned char byte = code_point ? to.byte_of(code_point) : 0;
        output[i] = byte ? static_cast<char>(byte) : '?';
    }
    output[length] = 0;
    return Text_buffer{output, length};
}

}  // namespace

size_t charset_to_utf8_convert(const Charset_tables& tables, const unsigned char* input, size_t length, char* output,
                               size_t capacity, size_t* consumed) {
    size_t used = 0;
    size_t i = 0;
    char piece[max_piece];
    for (; i < length; i++) {
        size_t piece_length = static_cast<size_t>(utf8_encode(piece, tables.to_unicode[input[i]]) - piece);
        if (!put_piece(output, capacity, &used, piece, piece_length))
            break;
    }
    *consumed = i;
    return used;
}

size_t charset_from_utf8_convert(const Charset_tables& tables, const unsigned char* input, size_t length,
                                 char* output, size_t capacity, size_t* consumed) {
    const unsigned char* end = input + length;
    size_t used = 0;
    size_t i = 0;
    char piece[max_piece];
    while (i < length) {
        if (input[i] < 0x80) {
            if (!put_piece(output, capacity, &used, reinterpret_cast<const char*>(input + i), 1))
                break;
            i++;
            continue;
        }
        size_t sequence_length = 0;
        uint32_t code_point = 0;
        Utf8_sequence sequence = utf8_decode_checked(input + i, end, &sequence_length, &code_point);
        if (sequence == Utf8_sequence::incomplete)
            break;
        size_t piece_length = piece_for_8bit(tables, sequence, code_point, piece);
        if (!put_piece(output, capacity, &used, piece, piece_length))
            break;
        i += sequence_length;
    }
    *consumed = i;
    return used;
}

Text_buffer Charset::transcodeToUTF8(const char* buffer, size_t length) const {
    return convert_in_two_passes(charset_to_utf8_convert, *tables_, buffer, length);
}

Text_buffer Charset::transcodeFromUTF8(const char* buffer, size_t length) const {
    return convert_in_two_passes(charset_from_utf8_convert, *tables_, buffer, length);
}

Text_buffer Charset::transcode(const char* buffer, size_t length, const Charset& from, const Charset& to) {
    if (!length)
        return Text_buffer{"", 0};
    if (&from == &to || (from.is_utf8() && to.is_utf8()))
        return Text_buffer{buffer, length};
    if (to.is_utf8())
        return from.transcodeToUTF8(buffer, length);
    if (from.is_utf8())
        return to.transcodeFromUTF8(buffer, length);
    return transcode_8bit_to_8bit(buffer, length, *from.tables_, *to.tables_);
}

String::Chars Charset::transcode_body(const String::Chars& body, const Charset& from, const Charset& to) {
    if (body.is_empty())
        return String::Chars();
    String::Chars flat = body;
    const char* text = flat.flatten();
    Text_buffer result = transcode(text, flat.length(), from, to);
    return String::Chars(result.text, result.length);
}

void transcode_hash_bodies(HashString<String::Chars>& bodies, const Charset& from, const Charset& to) {
    bodies.for_each([&](CORD, String::Chars& body) { body = Charset::transcode_body(body, from, to); });
}

String& String::transcode(const Charset& from, const Charset& to) const {
    if (is_empty())
        return *new String();
    return *new String(Charset::transcode_body(chars(), from, to), L_CLEAN);
}

void transcode_string_array(Array<const String*>& strings, const Charset& from, const Charset& to) {
    for (size_t i = 0; i < strings.count(); i++)
        strings.set(i, &strings.get(i)->transcode(from, to));
}
