// UTF-8 helpers: character lengths, counting, byte/character position
// conversion, a character iterator, encoding, a checked decoder and in-place
// case change with code-point pair tables.
//
// Two decoders live here. The reference decoder (utf8_decode_unchecked and
// everything built on it: the iterator, counting, case change, escaping)
// takes the length from the first byte alone and never checks the following
// bytes, so any byte sequence decodes to something. The checked decoder
// (utf8_decode_checked) accepts only well-formed UTF-8; it guards text on its
// way to an 8-bit charset, where a malformed sequence must not turn into a
// plain ASCII character.
#ifndef ZORVEL_CORE_UTF8_H
#define ZORVEL_CORE_UTF8_H

#include <cstddef>
#include <cstdint>

// Bytes of the character that starts with this byte (1 to 6): 1 for 0x00-0xBF
// (a stray continuation byte is a character of its own), 2 for 0xC0-0xDF, 3
// for 0xE0-0xEF, 4 for 0xF0-0xF7, 5 for 0xF8-0xFB, 6 for 0xFC-0xFF.
size_t utf8_char_length(unsigned char first_byte);

// The code point of the length bytes at text, as the reference converter
// computes it: the bytes summed with a 6-bit shift per step, minus the offset
// for that length. No byte is checked; a stray byte 0x80-0xBF gives its value.
uint32_t utf8_decode_unchecked(const unsigned char* text, size_t length);

// Bytes that utf8_encode writes for a code point: 1 below 0x80, 2 below 0x800,
// 3 below 0x10000, 4 below 0x200000, 5 below 0x4000000, 6 up to 0x7FFFFFFF;
// 1 for code point 0 and for 0x80000000 and above, which are written as "?".
size_t utf8_encoded_length(uint32_t code_point);
// Writes the code point at output and returns the position after it.
char* utf8_encode(char* output, uint32_t code_point);

// Outcome of the checked decoder.
enum class Utf8_sequence {
    valid,       // a well-formed character: length bytes, code point set
    invalid,     // malformed: skip length bytes (at least 1) as one bad piece
    incomplete,  // well-formed so far, but the text ends inside the character
};
// Decodes the character at [text, end), text < end, accepting only the forms
// of RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF. An
// invalid piece is the first byte plus the following bytes that were still
// acceptable, so decoding resumes at the first byte that broke the sequence.
Utf8_sequence utf8_decode_checked(const unsigned char* text, const unsigned char* end, size_t* length,
                                  uint32_t* code_point);

// Characters in [text, end), stepping character by character and stopping at
// the end or at a NUL byte; a last character that runs past the end counts.
size_t utf8_count_chars(const char* text, const char* end);
// Byte length of the first n characters of [text, end), stopping early at the
// end or at a NUL byte; never more than end - text.
size_t utf8_prefix_bytes(const char* text, const char* end, size_t n);
// Index (from 0) of the character holding byte_offset. Raises the untyped
// "Error convertion byte pos to char pos" for an offset at or past the end, or
// at or past a NUL byte.
size_t utf8_byte_to_char_pos(const char* text, const char* end, size_t byte_offset);

// Cursor over UTF-8 text, reading with the reference decoder.
struct UTF8_char_iterator {
    const char* position;
    const char* end;
    size_t char_length;  // bytes of the character last read; 0 before the first
    unsigned char first_byte;
    uint32_t code_point;

    UTF8_char_iterator(const char* text, const char* end_of_text)
        : position(text), end(end_of_text), char_length(0), first_byte(0), code_point(0) {}
    // Reads the next character and moves past it; false (and nothing read) at
    // the end, at a NUL byte, or when the character would run past the end.
    bool next();
};

// One entry of a case table: a code point and its other-case counterpart.
struct Case_pair {
    uint32_t from;
    uint32_t to;
};
// Lower case -> upper case, sorted by from (generated, core/utf8_case_pairs.cpp).
extern const Case_pair utf8_upper_case_pairs[];
extern const size_t utf8_upper_case_pair_count;
// Upper case -> lower case, sorted by from.
extern const Case_pair utf8_lower_case_pairs[];
extern const size_t utf8_lower_case_pair_count;

// The counterpart of code_point in a sorted pair table, or code_point itself.
uint32_t utf8_case_pair_lookup(uint32_t code_point, const Case_pair* pairs, size_t pair_count);

// Changes the case of the UTF-8 text in place with a pair table. Characters
// are decoded with the reference decoder; a character that runs past the end
// stops the change there. Raises the untyped "change_case_UTF8 error: too big
// tmpVal(0x%08X)" for a code point above 0xFFFF, and "change_case_UTF8 error:
// end pointers do not match" when a mapping changes the byte length. A NUL
// byte becomes "?". The text never grows: a character the table leaves alone
// keeps its own bytes.
void change_case_UTF8(char* text, size_t length, const Case_pair* pairs, size_t pair_count);

#endif
