// UTF-8 decoding and encoding, the checked decoder, character counting and
// the character iterator.
#include "core/utf8.h"

#include "core/exception.h"

namespace {

// Subtracted from the shifted sum of a character's bytes, by byte count.
const uint32_t decode_offsets[7] = {0, 0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

// First-byte marks of the encoded forms, by byte count.
const unsigned char encode_marks[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

inline bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The range the second byte of a well-formed sequence must lie in; the later
// bytes are plain continuation bytes. Returns the sequence length, 0 for a
// byte that starts no well-formed sequence.
size_t well_formed_lead(unsigned char lead, unsigned char* second_low, unsigned char* second_high) {
    *second_low = 0x80;
    *second_high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80: C1
    // BF would be 0x7F.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0)
            *second_low = 0xA0;  // overlong below U+0800
        if (lead == 0xED)
            *second_high = 0x9F;  // surrogates
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            *second_low = 0x90;  // overlong below U+10000
        if (lead == 0xF4)
            *second_high = 0x8F;  // above U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

// The result is never 0, so the loops that step by it always move forward. It can reach past the
// end of the text, which each caller has to handle.
size_t utf8_char_length(unsigned char first_byte) {
    if (first_byte < 0xC0)
        return 1;
    if (first_byte < 0xE0)
        return 2;
    if (first_byte < 0xF0)
        return 3;
    if (first_byte < 0xF8)
        return 4;
    if (first_byte < 0xFC)
        return 5;
    return 6;
}

// The marker bits are summed along with the data and removed by one subtraction: C3 A9 gives
// 0x30C0 + 0xA9 = 0x3169, less 0x3080 is 0xE9. Six-byte forms overflow 32 bits while shifting, but
// unsigned wraparound keeps the result right. The length indexes the offset table, so it must not
// exceed 6.
uint32_t utf8_decode_unchecked(const unsigned char* text, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i++)
        sum = (sum << 6) + text[i];
    return sum - decode_offsets[length];
}

size_t utf8_encoded_length(uint32_t code_point) {
    // Must stay the same test as in utf8_encode, because change_case_UTF8 uses this length to
    // check for room before it encodes.
    if (code_point == 0 || code_point >= 0x80000000u)
        return 1;
    if (code_point < 0x80)
        return 1;
    if (code_point < 0x800)
        return 2;
    if (code_point < 0x10000)
        return 3;
    if (code_point < 0x200000)
        return 4;
    if (code_point < 0x4000000)
        return 5;
    return 6;
}

// Does no bounds check, so the caller must provide utf8_encoded_length bytes. Since 0 becomes "?",
// it never writes a NUL byte.
char* utf8_encode(char* output, uint32_t code_point) {
    if (code_point == 0 || code_point >= 0x80000000u) {
        *output++ = '?';
        return output;
    }
    size_t length = utf8_encoded_length(code_point);
    // Fills from the last byte back, six bits at a time, until the remainder fits beside the
    // first-byte mark: 0x20AC gives AC, then 82, then E0 | 2 = E2.
    for (size_t i = length - 1; i > 0; i--) {
        output[i] = static_cast<char>(0x80 | (code_point & 0x3F));
        code_point >>= 6;
    }
    output[0] = static_cast<char>(encode_marks[length] | code_point);
    return output + length;
}

// Reads text[0] before looking at end, so the range must not be empty. The code point is written
// only for a valid result; length is set in every case.
Utf8_sequence utf8_decode_checked(const unsigned char* text, const unsigned char* end, size_t* length,
                                  uint32_t* code_point) {
    unsigned char lead = text[0];
    if (lead < 0x80) {
        *length = 1;
        *code_point = lead;
        return Utf8_sequence::valid;
    }
    unsigned char low, high;
    size_t expected = well_formed_lead(lead, &low, &high);
    if (!expected) {
        *length = 1;
        return Utf8_sequence::invalid;
    }
    for (size_t i = 1; i < expected; i++) {
        // Bytes are judged in order, so a bad byte before the end wins over truncation: ED A0 at
        // the end of the text is invalid, while E2 82 there is incomplete with length 2.
        if (text + i >= end) {
            *length = i;
            return Utf8_sequence::incomplete;
        }
        unsigned char byte = text[i];
        bool acceptable = i == 1 ? byte >= low && byte <= high : is_continuation(byte);
        if (!acceptable) {
            *length = i;
            return Utf8_sequence::invalid;
        }
    }
    *length = expected;
    *code_point = utf8_decode_unchecked(text, expected);
    return Utf8_sequence::valid;
}

size_t utf8_count_chars(const char* text, const char* end) {
    size_t count = 0;
    while (text < end && *text) {
        text += utf8_char_length(static_cast<unsigned char>(*text));
        count++;
    }
    return count;
}

size_t utf8_prefix_bytes(const char* text, const char* end, size_t n) {
    const char* position = text;
    for (; n && position < end && *position; n--)
        position += utf8_char_length(static_cast<unsigned char>(*position));
    // A cut-off last character, such as a lone E2 in the final byte, carries the position beyond
    // the end.
    if (position > end)
        position = end;
    return static_cast<size_t>(position - text);
}

size_t utf8_byte_to_char_pos(const char* text, const char* end, size_t byte_offset) {
    if (byte_offset < static_cast<size_t>(end - text)) {
        const char* position = text;
        for (size_t index = 0; position < end && *position; index++) {
            position += utf8_char_length(static_cast<unsigned char>(*position));
            // The first character whose end lies past the offset holds it: in 61 C3 A9, offset 2
            // is not below 1 but is below 3, so the index is 1.
            if (byte_offset < static_cast<size_t>(position - text))
                return index;
        }
    }
    throw Exception(nullptr, nullptr, "Error convertion byte pos to char pos");
}

// All checks come before any field changes, so after false the fields still describe the previous
// character and further calls keep returning false. A position still before end then means a NUL
// byte or a cut-off character stopped the cursor.
bool UTF8_char_iterator::next() {
    if (position >= end || !*position)
        return false;
    unsigned char first = static_cast<unsigned char>(*position);
    size_t length = utf8_char_length(first);
    if (length > static_cast<size_t>(end - position))
        return false;
    char_length = length;
    first_byte = first;
    code_point = utf8_decode_unchecked(reinterpret_cast<const unsigned char*>(position), length);
    position += length;
    return true;
}
